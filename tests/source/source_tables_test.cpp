// ramaddrs.txt and iyflags.txt: the generator's conversion of the TI-83 Plus
// lists, the readers' errors, and the names the committed files give.

#include "data_files/z80_reference.h"
#include "data_tables.h"
#include "source/source_names.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(SourceTableGenerator, ConvertsTheListsAndNamesTheLineOfABadEntry)
{
    // The header line is dropped, and each record becomes quoted items ending in CRLF. Addresses
    // become four uppercase hex digits with an "h" suffix: 89f0 gives "89F0h".
    EXPECT_EQ(tools::ramFileText("name,address\nplotSScreen,9340\r\nflags,89f0\n"),
              "\"plotSScreen\",\"9340h\"\r\n\"flags\",\"89F0h\"\r\n");
    // A group line with empty flag and bit keeps them as two empty quoted items, so every record
    // keeps four items.
    EXPECT_EQ(tools::iyFlagFileText("group,offset,flag,bit\ntextFlags,5,textInverse,3\nasm_Flag1,33,,\n"),
              "\"textFlags\",\"5\",\"textInverse\",\"3\"\r\n\"asm_Flag1\",\"33\",\"\",\"\"\r\n");

    const struct {
        bool ram;
        const char* csv;
        const char* problem;
    } bad[] = {
        {true, "h\nok,8000\nplot SScreen,9340\n", "line 3: the name is not a symbol"},
        {true, "h\nplotSScreen,934\n", "line 2: the address is not four hex digits"},
        {true, "h\nplotSScreen,9340,1\n", "line 2: expected 2 comma-separated items"},
        {false, "h\ntextFlags,128,textInverse,3\n", "line 2: the offset is not a number from 0 to 127"},
        {false, "h\ntextFlags,5,textInverse,8\n", "line 2: the bit is not a number from 0 to 7"},
        {false, "h\ntextFlags,5,,3\n", "line 2: the flag is not a symbol"},
        {false, "h\ntextFlags,5\n", "line 2: expected 4 comma-separated items"},
    };
    // Each bad list must throw a runtime_error whose message holds the line and the problem;
    // returning normally is a failure.
    for (const auto& c : bad) {
        try {
            c.ram ? tools::ramFileText(c.csv) : tools::iyFlagFileText(c.csv);
            ADD_FAILURE() << "accepted " << c.csv;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
        }
    }
}

TEST(SourceTableFiles, ReadersNameTheFileLineAndProblem)
{
    // "0000h" is a valid address; the reader checks the spelling, not the range.
    EXPECT_EQ(parseRamAddresses("\"a\",\"9340h\"\r\n\"b\",\"0000h\"\r\n", "ramaddrs.txt").size(), 2u);
    const std::vector<IyFlag> flags = parseIyFlags("\"g\",\"5\",\"f\",\"3\"\r\n\"h\",\"33\",\"\",\"\"\r\n", "iyflags.txt");
    ASSERT_EQ(flags.size(), 2u);
    // The second record has an empty flag and bit; the reader stores its bit as -1.
    EXPECT_EQ(flags[1].bit, -1);

    // The readers count lines from 1 with no header. An address must carry its "h", so "9340" is
    // refused.
    const struct {
        bool ram;
        const char* bytes;
        int line;
        const char* problem;
    } bad[] = {
        {true, "\"a\",\"9340h\"\r\n\"b\",\"9340\"\r\n", 2, "is not an address"},
        {true, "\"a\",\"93g0h\"\r\n", 1, "is not an address"},
        {true, "\"a b\",\"9340h\"\r\n", 1, "is not a symbol name"},
        {true, "\"a\",\"9340h\"\r\n\"b\"\r\n", 3, "has 1 of 2 items"},
        {false, "\"g\",\"5\",\"f\",\"3\"\r\n\"g\",\"-1\",\"f\",\"3\"\r\n", 2, "is not an offset"},
        {false, "\"g\",\"5\",\"f\",\"x\"\r\n", 1, "is not a bit"},
        {false, "\"g\",\"5\",\"\",\"3\"\r\n", 1, "is not a symbol name"},
    };
    for (const auto& c : bad) {
        try {
            // The error reports the file name passed in, and the test checks that name with the
            // line and problem separately.
            c.ram ? (void)parseRamAddresses(c.bytes, "names.txt") : (void)parseIyFlags(c.bytes, "names.txt");
            ADD_FAILURE() << "accepted " << c.bytes;
        } catch (const DataFileError& error) {
            EXPECT_EQ(error.file(), "names.txt");
            EXPECT_EQ(error.line(), c.line) << c.bytes;
            EXPECT_NE(error.problem().find(c.problem), std::string::npos) << error.problem();
        }
    }
    try {
        readRamAddresses(testing_support::TemporaryFolder().path() / "missing.txt");
        ADD_FAILURE() << "read a missing file";
    } catch (const DataFileError& error) {
        EXPECT_EQ(error.line(), 0);
    }
}

TEST(SourceTableFiles, CommittedFilesNameTheCalculatorsAddressesAndFlags)
{
    const std::vector<RamAddress> ram = readRamAddresses(executableFolder() / RamFileName);
    const std::vector<IyFlag> flags = readIyFlags(executableFolder() / IyFlagFileName);
    // These counts are those of the committed files, so changing either file means changing these
    // numbers.
    EXPECT_EQ(ram.size(), 302u);
    EXPECT_EQ(flags.size(), 112u);
    const SourceNames names(ram, flags);
    const std::pair<std::uint16_t, const char*> addresses[] = {
        {0x9340, "plotSScreen"}, {0x89F0, "flags"}, {0x844B, "curRow"}, {0x8000, "ramStart"}, {0x9D95, "userMem"}};
    for (const auto& [address, name] : addresses) {
        ASSERT_NE(names.ramName(address), nullptr) << name;
        EXPECT_EQ(names.ramName(address)->name, name);
    }
    EXPECT_EQ(names.ramName(0x0000), nullptr);
    ASSERT_NE(names.flag(5, 3), nullptr);
    EXPECT_EQ(names.flag(5, 3)->flag, "textInverse");
    EXPECT_EQ(names.flag(5, 3)->group, "textFlags");
    // Two groups at offset 18: the first names the byte, each bit names its own group.
    EXPECT_EQ(names.group(18)->group, "indicFlags");
    // Offset 127 is in the readers' range, but the committed file names no group there.
    EXPECT_EQ(names.group(127), nullptr);
}

} // namespace
} // namespace quorvel
