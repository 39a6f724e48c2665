// The split into code and data held to the authors' own over a corpus of
// programs written as TI programmers write them (tools/corpus, built into
// tests/analysis/corpus by tools/corpus/make_corpus.py): shell headers,
// sprite and string tables, jump tables, interrupt handlers, inline data
// after calls, fills, routines nothing calls.
//
// Each program is held at exactly the bytes it splits unlike its author today
// (corpus/expected.txt), so that losing a rule fails here even where the
// program would still clear the shares below; a program that improves asks
// for its figure to be lowered. The held-out part (corpus/held_out) was
// written after the rules were last changed and is scored on its own.

#include "analysis/analysis.h"
#include "data_files/committed_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace quorvel {
namespace {

using namespace testing_support;

// The targets: the share of all bytes, and of each program's, split as the authors did.
constexpr double MinShareOfAll = 98.0;
constexpr double MinShareOfEach = 95.0;

const std::filesystem::path CorpusFolder = std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests/analysis/corpus";

struct CorpusProgram {
    std::string name;
    std::string digits;
    std::vector<bool> code; // the author's split, per byte
};

std::vector<CorpusProgram> corpus(const std::filesystem::path& folder)
{
    std::vector<CorpusProgram> programs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".hex")
            continue;
        CorpusProgram program;
        program.name = entry.path().stem().string();
        std::ifstream hex(entry.path());
        hex >> program.digits;
        program.code.assign(program.digits.size() / 2, false);
        std::filesystem::path split = entry.path();
        std::ifstream ranges(split.replace_extension(".split"));
        for (std::string line; std::getline(ranges, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string kind;
            std::uint32_t start = 0;
            std::uint32_t length = 0;
            fields >> kind >> start >> length;
            for (std::uint32_t i = start; i < start + length && i < program.code.size(); ++i)
                program.code[i] = kind == "code";
        }
        programs.push_back(std::move(program));
    }
    std::sort(programs.begin(), programs.end(),
              [](const CorpusProgram& a, const CorpusProgram& b) { return a.name < b.name; });
    return programs;
}

// corpus/expected.txt: "name bytes" per line, the bytes each program splits unlike its author.
std::map<std::string, std::size_t> expectedMisses()
{
    std::map<std::string, std::size_t> expected;
    std::ifstream file(CorpusFolder / "expected.txt");
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        std::size_t misses = 0;
        fields >> name >> misses;
        expected[name] = misses;
    }
    return expected;
}

// Scores every program of folder, prints the figures, and holds each at its
// expected misses; withTargets, also at the shares the analysis aims for.
void scoreCorpus(const std::filesystem::path& folder, const std::string& prefix, bool withTargets)
{
    const std::vector<CorpusProgram> programs = corpus(folder);
    ASSERT_FALSE(programs.empty()) << folder;
    const std::map<std::string, std::size_t> expected = expectedMisses();
    std::size_t total = 0;
    std::size_t matching = 0;
    for (const CorpusProgram& program : programs) {
        const Analysis analysis = analyse(program.digits, committedCommands());
        ASSERT_EQ(analysis.size, program.code.size());
        std::size_t same = 0;
        std::string wrong;
        for (std::uint32_t i = 0; i < analysis.size; ++i) {
            const bool code = analysis.isCode(i);
            if (code == program.code[i]) {
                ++same;
                continue;
            }
            if (wrong.size() < 400)
                wrong += " " + std::to_string(i) + (program.code[i] ? "(code)" : "(data)");
        }
        const std::string name = prefix + program.name;
        const double share = 100.0 * static_cast<double>(same) / static_cast<double>(analysis.size);
        std::printf("%-26s %5u bytes %6.2f%%\n", name.c_str(), analysis.size, share);
        if (withTargets)
            EXPECT_GE(share, MinShareOfEach) << name << ": bytes split unlike the author's:" << wrong;
        else if (share < MinShareOfEach)
            std::printf("%-26s below the %.0f%% aimed at:%s\n", name.c_str(), MinShareOfEach, wrong.c_str());
        const auto figure = expected.find(name);
        const std::size_t misses = analysis.size - same;
        if (figure == expected.end())
            ADD_FAILURE() << name << " has no line in corpus/expected.txt; today: \"" << name << " " << misses << "\"";
        else
            EXPECT_EQ(misses, figure->second) << name << ": bytes split unlike the author's:" << wrong;
        total += analysis.size;
        matching += same;
    }
    const double share = 100.0 * static_cast<double>(matching) / static_cast<double>(total);
    std::printf("%-26s %5zu bytes %6.2f%%\n", (prefix + "all").c_str(), total, share);
    if (withTargets) {
        EXPECT_GE(share, MinShareOfAll);
    }
}

TEST(CorpusSplit, MatchesTheAuthorsAsRecorded) { scoreCorpus(CorpusFolder, "", true); }

// The held-out programs show how the rules do on programs they were not made
// for: their misses are findings for the next change of the rules (which then
// takes those programs into the corpus), so they are held at their figures
// but not at the shares aimed for.
TEST(CorpusSplit, HeldOutProgramsMatchTheAuthorsAsRecorded)
{
    scoreCorpus(CorpusFolder / "held_out", "held_out/", false);
}

} // namespace
} // namespace quorvel
