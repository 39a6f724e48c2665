// The split into code and data held to the authors' own over a corpus of
// programs written as TI programmers write them (tools/corpus/programs, built
// into tests/analysis/corpus by tools/corpus/make_corpus.py): shell headers,
// sprite and string tables, jump tables, an interrupt handler, inline data
// after calls, fills, routines nothing calls.

#include "analysis/analysis.h"
#include "data_files/committed_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvel {
namespace {

using namespace testing_support;

struct CorpusProgram {
    std::string name;
    std::string digits;
    std::vector<bool> code; // the author's split, per byte
};

std::vector<CorpusProgram> corpus()
{
    const std::filesystem::path folder = std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests/analysis/corpus";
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

TEST(CorpusSplit, MatchesTheAuthorsOnAtLeast98PercentOfBytes)
{
    const std::vector<CorpusProgram> programs = corpus();
    ASSERT_GE(programs.size(), 8u);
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
        const double share = 100.0 * static_cast<double>(same) / static_cast<double>(analysis.size);
        std::printf("%-16s %5u bytes %6.2f%%\n", program.name.c_str(), analysis.size, share);
        EXPECT_GE(share, 95.0) << program.name << ": bytes split unlike the author's:" << wrong;
        total += analysis.size;
        matching += same;
    }
    const double share = 100.0 * static_cast<double>(matching) / static_cast<double>(total);
    std::printf("%-16s %5zu bytes %6.2f%%\n", "all", total, share);
    EXPECT_GE(share, 98.0);
}

} // namespace
} // namespace quorvel
