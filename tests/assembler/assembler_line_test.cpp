#include "assembler_support.h"
#include "construct/assembler_line.h"
#include "data_files/committed_tables.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing_support::committedCommands;
using testing_support::committedEntryPoints;

// Compiler mode's command box: a line that is no command of the list but a
// whole instruction in assembler form becomes that instruction, shown as the
// listing shows it.
TEST(CompilerModeAssemblerLine, AWholeInstructionIsBuiltAndShownAsTheListingShowsIt)
{
    struct Case {
        const char* typed;
        std::uint32_t address;
        const char* command; // nullptr: not one instruction
        const char* opCode;  // or, for those, a part of the problem said
    };
    const Case cases[] = {
        {"ld a,0FFh", 0x9D95, "ld a,FFh", "3EFF"},
        {"LD A,$FF", 0x9D95, "ld a,FFh", "3EFF"},
        {"jp 9DA0h", 0x9D95, "jp 9DA0h", "C3A09D"},
        {"bcall(_PutS)", 0x9D95, "b_call(_PutS)", "EF0A45"},
        {"b_call(_ClrLCDFull)", 0x9D95, "b_call(_ClrLCDFull)", "EF4045"},
        {"jr $-4", 0x9D95, "jr FAh", "18FA"},
        {"jr 9D95h", 0x9D99, "jr FAh", "18FA"},
        {"ld (ix+5),kEnter", 0x9D95, "ld (ix+05h),05H", "DD360505"},
        {"set textInverse,(iy+textFlags)", 0x9D95, "set 3,(iy+05h)", "FDCB05DE"},
        {"ld (ix-4),-1", 0x9D95, "ld (ix+FCh),0FFH", "DD36FCFF"},
        {"ld (iy+5),-2", 0x9D95, "ld (iy+05h),0FEH", "FD3605FE"},
        {"db 1,2", 0x9D95, nullptr, "more than one instruction"}, {"org 100h", 0x9D95, nullptr, "no bytes"}, {".fill 2", 0x9D95, nullptr, "a directive, not an instruction"},
        {"ld a,300", 0x9D95, nullptr, "does not fit in a byte"},
        {"ld (ix+1),300", 0x9D95, nullptr, "not 300"},
        {"jr 0A000h", 0x9D95, nullptr, "a relative jump reaches"},
        {"jp nowhere", 0x9D95, nullptr, "'nowhere' is not defined"},
        {"ld (de),5", 0x9D95, nullptr, "is not an instruction of the command table"},
        {"nonsense", 0x9D95, nullptr, "is not an instruction, directive or macro"},
        {"ld a,1 \\ ld b,2", 0x9D95, nullptr, "more than one instruction"},
        {"", 0x9D95, nullptr, "no bytes"},
    };
    for (const Case& c : cases) {
        const PreparedCommand prepared =
            prepareAssemblerLine(c.typed, c.address, committedCommands(), committedEntryPoints(), assembler::testEquates());
        if (!c.command) {
            EXPECT_EQ(prepared.opCode, "") << c.typed;
            EXPECT_EQ(prepared.command, c.typed);
            EXPECT_NE(prepared.problem.find(c.opCode), std::string::npos) << c.typed << ": " << prepared.problem;
            // What Add To's tooltip says instead of "No command of the table has this text".
            EXPECT_NE(notReadyReason(prepared).find(prepared.problem), std::string::npos) << c.typed;
            continue;
        }
        EXPECT_EQ(prepared.problem, "") << c.typed;
        EXPECT_EQ(prepared.command, c.command) << c.typed;
        EXPECT_EQ(prepared.opCode, c.opCode) << c.typed;
    }
}

} // namespace
} // namespace quorvel
