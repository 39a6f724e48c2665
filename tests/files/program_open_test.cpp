// What a file opened as a program may be, as the window and quorvel-cli both
// ask it: the limit on its size, a program asked for by name, hex text
// without a whole byte, and a program larger than a calculator holds.

#include "files/program_open.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::files {
namespace {

using Refusal = OpenedProgram::Refusal;

std::string calculatorFile(std::string_view digits, std::string_view name)
{
    const WriteResult written = writeProgram(digits, name, ProgramKind::Compiled);
    EXPECT_TRUE(written.ok()) << written.problem;
    return {written.bytes.begin(), written.bytes.end()};
}

TEST(ProgramOpen, TakesWhatTheOpeningAllowsAndSaysWhyNot)
{
    const std::string prog = calculatorFile("3E01C9", "PROG");
    // One byte more than a calculator holds, as hex text.
    const std::string huge(2 * (MaxProgramBytes + 1), '0');
    const struct {
        std::string what;
        std::string bytes;
        ProgramOpening opening;
        Refusal refusal;
        std::string result; // the digits, or the start of the problem
    } cases[] = {
        {"hex text", "3e 01 c9\n", {}, Refusal::None, "3E01C9"},
        {"a named program, case ignored", prog, {HexTextRule::WholeBytes, "prog"}, Refusal::None, "3E01C9"},
        {"a name the file lacks", prog, {HexTextRule::WholeBytes, "NOPE"}, Refusal::NoProgram,
         "holds no assembly program named NOPE"},
        {"a name asked of hex text", "C9", {HexTextRule::WholeBytes, "PROG"}, Refusal::WithoutNames,
         "is hex text, one program without a name"},
        {"a name asked of a binary", "\xBB\x6D\xC9", {HexTextRule::WholeBytes, "PROG"}, Refusal::WithoutNames,
         "is an assembled program, one program without a name"},
        {"more than the limit", "3E01C9", {HexTextRule::WholeBytes, {}, 4}, Refusal::TooLarge,
         "is larger than any calculator program (more than 4 bytes)"},
        // As typed, a lone digit is left out; with nothing left it is refused as whole bytes are.
        {"a lone digit as typed", "7", {HexTextRule::AsTyped}, Refusal::NoProgram, ""},
        {"nothing as typed", "", {HexTextRule::AsTyped}, Refusal::NoProgram, ""},
        {"a program for a listing", huge, {}, Refusal::None, huge},
        {"a program to edit", huge, {HexTextRule::WholeBytes, {}, MaxFileSize, true}, Refusal::LargerThanMemory,
         "it holds 65536 bytes, more than the largest program"},
    };
    for (const auto& c : cases) {
        const OpenedProgram opened = openProgram(c.bytes, c.opening);
        EXPECT_EQ(opened.refusal, c.refusal) << c.what << ": " << opened.problem;
        if (c.refusal == Refusal::None) {
            EXPECT_EQ(opened.document.program.digits, c.result) << c.what;
        } else if (opened.refusal != Refusal::None) {
            EXPECT_TRUE(opened.problem.starts_with(c.result) && !opened.problem.empty())
                << c.what << ": " << opened.problem;
            EXPECT_TRUE(opened.document.program.digits.empty()) << c.what;
        }
    }
}

} // namespace
} // namespace quorvel::files
