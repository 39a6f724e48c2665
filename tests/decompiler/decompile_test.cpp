#include "decompiler/decompile.h"
#include "support/tables.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorvel {
namespace {

using testing_support::commandSet;
using testing_support::entryPointSet;
using testing_support::LoadA;
using testing_support::RomCall;

// A small instruction set with the shapes that make the walk interesting: a
// 4-byte command whose first bytes also start shorter ones, two 4-byte commands
// that cannot be told apart, and ROM calls.
const CommandSet& commands()
{
    // Each row gives a name, a length in bytes and up to four byte patterns, where XX and YY are
    // operand bytes; DD 21 34 12 fills ld ix,yyxx as ld ix,1234h, so YY is the high byte.
    static const CommandSet set = commandSet({
        {"nop", "1", "00", "", "", ""},
        {"ret", "1", "C9", "", "", ""},
        LoadA,
        {"ld b,xx", "2", "06", "XX", "", ""},
        RomCall,
        {"ld ix,yyxx", "4", "DD", "21", "XX", "YY"},
        {"ld ixh,xx", "3", "DD", "26", "XX", ""},
        {"inc ix", "2", "DD", "23", "", ""},
        {"ld ix short", "2", "DD", "21", "", ""},
        {"first (ix+xx)", "4", "FD", "CB", "XX", "06"},
        {"second (ix+xx)", "4", "FD", "CB", "XX", "06"},
        {"fd cb xx", "3", "FD", "CB", "XX", ""},
    });
    return set;
}

const EntryPointSet& entries()
{
    // Addresses are matched little-endian after EF, so EF 40 45 becomes b_call(_ClrLCDFull) and an
    // unlisted EF 34 12 stays b_call(1234h).
    static const EntryPointSet set = entryPointSet({{"_ClrLCDFull", "4540h"}, {"_GetKey", "4972h"}});
    return set;
}

// The listing as quorvel-cli prints it: line, address, command, opcode.
std::string listing(const DecompileResult& result)
{
    std::ostringstream text;
    // Addresses come from the opcodes alone, so the listing needs only the lines; addressText
    // appends the colon.
    const auto addresses = lineAddresses(result.lines);
    for (std::size_t i = 0; i < result.lines.size(); ++i)
        text << result.lines[i].LineNumber << ' ' << addressText(addresses[i]) << ' '
             << result.lines[i].AsmCommand << ' ' << result.lines[i].OpCode << '\n';
    return text.str();
}

struct Golden {
    const char* name;
    const char* program;
    const char* expected;
};

// Without this overload gtest would dump the struct's raw bytes in a failure message instead of
// the program digits.
void PrintTo(const Golden& golden, std::ostream* out) { *out << golden.program; }

class DecompilesTo : public testing::TestWithParam<Golden> {};

TEST_P(DecompilesTo, TheExpectedListing)
{
    const DecompileResult result = decompile(GetParam().program, commands(), entries());
    ASSERT_TRUE(result.succeeded()) << "stopped at byte " << result.failedByte;
    EXPECT_EQ(listing(result), GetParam().expected);
}

// DD 21 could start the 2-byte ld ix short, but the 4-byte ld ix,1234h is taken. FD CB 05 06 fits
// two 4-byte commands equally, so the walk falls to the 3-byte fd cb xx and 06 C9 becomes ld
// b,C9h. The lone trailing E is dropped.
INSTANTIATE_TEST_SUITE_P(
    Walk, DecompilesTo,
    testing::Values(
        Golden{"Empty", "", ""},
        Golden{"ClearPrintReturn", "EF4045EF72493E0AC9",
               "1 9D95: b_call(_ClrLCDFull) EF4045\n"
               "2 9D98: b_call(_GetKey) EF7249\n"
               "3 9D9B: ld a,0Ah 3E0A\n"
               "4 9D9D: ret C9\n"},
        Golden{"UnknownRomCallKeepsItsAddress", "EF3412", "1 9D95: b_call(1234h) EF3412\n"},
        Golden{"LongestCommandFirst", "DD21341200DD23",
               "1 9D95: ld ix,1234h DD213412\n2 9D99: nop 00\n3 9D9A: inc ix DD23\n"},
        Golden{"AmbiguousLengthFallsToShorter", "FDCB0506C9",
               "1 9D95: fd cb 05h FDCB05\n2 9D98: ld b,C9h 06C9\n"},
        Golden{"UnpairedLastDigitIgnored", "00C9E", "1 9D95: nop 00\n2 9D96: ret C9\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Walk, StopsAtTheFirstByteNothingExplains)
{
    // failedByte counts from 1: 00 and C9 decode and FF, the third byte, starts nothing; the lines
    // already decoded are not returned.
    const DecompileResult result = decompile("00C9FF3E01", commands(), entries());
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.failedByte, 3);
    EXPECT_TRUE(result.lines.empty());
}

TEST(Walk, NeverBacktracksIntoAcceptedBytes)
{
    // DD 26 00 is taken as ld ixh,00h; the lone DD after it starts nothing.
    const DecompileResult result = decompile("DD2600DD", commands(), entries());
    // The lone DD is byte 4; DD 26 stays ld ixh,00h rather than being taken apart again.
    EXPECT_EQ(result.failedByte, 4);
}

// Asked to, the walk hands over a byte that starts no instruction as a data
// line and goes on at the next byte; it never stops then.
TEST(Walk, ListsBytesThatStartNoInstructionAsDataWhenAsked)
{
    // The second number is the command's row in the table, 0 for data: LoadA is row 3 and ld
    // ixh,xx row 7. DD 3E starts nothing, so DD becomes a data line, and the final 3E lacks its
    // operand and is listed as data too. firstDataByte is 1, for the FF, and three bytes become
    // data.
    const std::string program = "FF3E0ADD2600DD3E";
    DecompileWalk walk(program, commands(), entries());
    walk.listUndecodableAsData();
    std::string lines;
    while (walk.next())
        lines += std::to_string(walk.line().lineNumber) + " " + std::to_string(walk.line().row) + " " +
                 std::string(walk.line().command) + " " + std::string(walk.line().opCode) + "\n";
    EXPECT_EQ(lines, "1 0 db FFh FF\n2 3 ld a,0Ah 3E0A\n3 7 ld ixh,00h DD2600\n4 0 db DDh DD\n5 0 db 3Eh 3E\n");
    EXPECT_EQ(walk.failedByte(), 0);
    EXPECT_EQ(walk.firstDataByte(), 1);
    EXPECT_EQ(walk.dataByteCount(), 3);

    DecompileWalk clean("3E0A", commands(), entries());
    clean.listUndecodableAsData();
    while (clean.skip()) {
    }
    // With no data bytes firstDataByte stays 0.
    EXPECT_EQ(clean.firstDataByte(), 0);
}

TEST(Walk, ProgramsPast32767DigitsKeepCounting)
{
    // 60000 zero digits are 30000 nops; the last starts at 9D95h + 29999 = 40341 + 29999 = 70340 =
    // 112C4h, shown with five digits.
    const std::string nops(2 * 30000, '0');
    const DecompileResult result = decompile(nops, commands(), entries());
    ASSERT_TRUE(result.succeeded());
    ASSERT_EQ(result.lines.size(), 30000u);
    EXPECT_EQ(result.lines.back().LineNumber, 30000);
    EXPECT_EQ(addressText(lineAddresses(result.lines).back()), "112C4:");

    const DecompileResult failed = decompile(nops + "FF", commands(), entries());
    // The extra FF is byte 30001, the only one in 60002 digits that nothing explains.
    EXPECT_EQ(failed.failedByte, 30001);
}

TEST(Listing, AddressesRoundHalfBytesToEven)
{
    // ABC has three digits, a byte and a half: 40341 + 1.5 = 40342.5 rounds to the even 40342, the
    // next ABC brings it to 40344, and 00 adds one byte.
    const ListingRecords records{{1, "a", "ABC"}, {2, "b", "ABC"}, {3, "c", "00"}, {4, "d", ""}};
    EXPECT_EQ(lineAddresses(records), (std::vector<std::int64_t>{40341, 40342, 40344, 40345}));
    EXPECT_EQ(nextAddress(40341, 6), 40344);
}

} // namespace
} // namespace quorvel
