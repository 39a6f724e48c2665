// The programs of tools/corpus/run, each assembled and run, held to what its
// source means: NAME.expected beside NAME.z80 says how the run ends, the
// home screen's lines and pixels that must be on or off, written from the
// source before the simulator ran it.
//
//   keys Enter,Clear   keys pressed as the program asks
//   stop returned      returned | waiting | time | fault
//   text               then 8 lines, each "|" and the line (trailing blanks cut)
//   on X Y / off X Y   a pixel, from the top left

#include "simulator_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvel::simulator {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

Stop stopNamed(const std::string& name)
{
    if (name == "returned") return Stop::Returned;
    if (name == "waiting") return Stop::WaitingForKey;
    if (name == "time") return Stop::OutOfTime;
    if (name == "fault") return Stop::Fault;
    ADD_FAILURE() << "no stop '" << name << "'";
    return Stop::None;
}

TEST(Corpus, EachProgramShowsWhatItsSourceMeans)
{
    const fs::path folder = fs::path(QUORVEL_SOURCE_DIR) / "tools" / "corpus" / "run";
    int programs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".z80")
            continue;
        ++programs;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        std::istringstream expected(readFile(fs::path(entry.path()).replace_extension(".expected")));
        Simulator calculator(testTables());
        std::string problem;
        ASSERT_TRUE(calculator.load(assembled(readFile(entry.path())), problem)) << problem;
        calculator.setTimeLimit(5ull * ClockHz);
        std::optional<Stop> stop;
        std::vector<std::string> text;
        struct Pixel {
            int x, y;
            bool on;
        };
        std::vector<Pixel> pixels;
        for (std::string line; std::getline(expected, line);) {
            std::istringstream words(line);
            std::string word;
            words >> word;
            if (word.empty() || word[0] == '#')
                continue;
            if (word == "keys") {
                std::string list;
                words >> list;
                std::istringstream keys(list);
                for (std::string key; std::getline(keys, key, ',');) {
                    const std::optional<Key> k = keyNamed(key);
                    ASSERT_TRUE(k) << key;
                    calculator.queueKey(*k);
                }
            } else if (word == "stop") {
                words >> word;
                stop = stopNamed(word);
            } else if (word == "text") {
                for (int row = 0; row < TextRows && std::getline(expected, line); ++row) {
                    ASSERT_EQ(line.substr(0, 1), "|") << "text line " << row + 1;
                    text.push_back(line.substr(1));
                }
            } else if (word == "on" || word == "off") {
                Pixel p{0, 0, word == "on"};
                words >> p.x >> p.y;
                pixels.push_back(p);
            } else {
                ADD_FAILURE() << "unknown line: " << line;
            }
        }
        const Outcome outcome = calculator.run(~0ull);
        ASSERT_TRUE(stop) << "the expected file says no stop";
        EXPECT_EQ(outcome.stop, *stop) << outcome.message;
        if (!text.empty()) {
            EXPECT_EQ(calculator.homeText(), text);
        }
        const Screen screen = calculator.screen();
        for (const Pixel& p : pixels)
            EXPECT_EQ(screen.pixel(p.x, p.y), p.on) << "pixel " << p.x << "," << p.y;
        EXPECT_EQ(calculator.queuedKeys(), 0u) << "every key given was read";
    }
    EXPECT_GE(programs, 10);
}

} // namespace
} // namespace quorvel::simulator
