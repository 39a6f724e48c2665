// The committed data files are exactly what tools/make_data_files writes.

#include "data_files/committed_tables.h"
#include "data/equates.h"
#include "data/source_tables.h"
#include "data_files/z80_reference.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace testing_support;

// The first line where two texts differ, for a readable failure.
std::string firstDifference(const std::string& committed, const std::string& generated)
{
    // line counts the newlines in the shared prefix, and start is where the line holding the first
    // difference begins.
    std::size_t line = 1, start = 0;
    // If one text is a prefix of the other, the loop stops at the shorter length, and the line
    // shown is the one where the shorter text runs out.
    for (std::size_t i = 0; i < std::min(committed.size(), generated.size()); ++i) {
        if (committed[i] != generated[i])
            break;
        if (committed[i] == '\n')
            ++line, start = i + 1;
    }
    // On a last line with no newline, find gives npos. The length npos minus start is then clamped
    // by substr to the end of the text.
    const auto lineAt = [start](const std::string& text) { return text.substr(start, text.find('\n', start) - start); };
    return "line " + std::to_string(line) + ": committed \"" + lineAt(committed) + "\", generated \"" +
           lineAt(generated) + "\"";
}

TEST(GeneratedDataFiles, CommittedFilesAreWhatTheGeneratorWrites)
{
    // QUORVEL_SOURCE_DIR and QUORVEL_MAKE_DATA_FILES are macros that give the source tree and the
    // generator program.
    const std::filesystem::path source = QUORVEL_SOURCE_DIR;
    TemporaryFolder folder;
    // The generator reads the ROM call list and writes the data files into the temporary folder,
    // which keeps the committed files untouched.
    const ProcessResult run = runProcess(
        QUORVEL_MAKE_DATA_FILES, {(source / "tools" / "ti83plus-rom-calls.csv").string(), folder.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : {CommandFileName, EntryFileName, RamFileName, IyFlagFileName, EquatesFileName, IncludesFileName}) {
        const std::string committed = readBinaryFile(source / "data" / name);
        const std::string generated = readBinaryFile(folder.path() / name);
        // The files are compared as whole byte strings, so line ends count too. EXPECT_TRUE keeps
        // both files out of the message, which shows only the first differing line.
        EXPECT_TRUE(committed == generated)
            << "data/" << name << " differs from the generator's output at " << firstDifference(committed, generated)
            << "; rewrite it with: cmake --build <build> --target regenerate_data_files";
    }
}

} // namespace
} // namespace quorvel
