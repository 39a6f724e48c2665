/*
 * Tests readRecords, which cuts quoted or bare comma-separated items into records of a fixed item
 * count, whatever the line ends are. A table of good inputs and a table of bad ones drive it, and
 * bad inputs must throw a DataFileError naming the file, line and problem. The rest covers the
 * record limit, files that cannot be opened, the parsers that place record items into CommandTable
 * and EntryTable rows, and parseSize.
 */
#include "data/item_reader.h"
#include "data/tables.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quorvel {
namespace {

using Records = std::vector<std::vector<std::string>>;

struct ReadCase {
    const char* name;
    std::string bytes;
    int fields;
    Records expected;
};

// gtest uses this to print a parameter, so a failure shows the case name instead of the raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadsRecords : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsRecords, AsTheItemStreamGivesThem)
{
    EXPECT_EQ(readRecords(GetParam().bytes, GetParam().fields, "t.txt"), GetParam().expected);
}

// A record is cut by item count, not by line. In RecordSpansLines, two lines make one six-item
// record. In SeventhItemStartsNextRecord, the item after the sixth opens the next record. An
// unquoted item ends at its first comma, so a bare ld a,xx gives two items.
INSTANTIATE_TEST_SUITE_P(
    ItemStream, ReadsRecords,
    testing::Values(
        ReadCase{"Canonical",
                 "\"b_call(yyxx)\",\"3\",\"EF\",\"XX\",\"YY\",\"\"\r\n\"ld a,xx\",\"2\",\"3E\",\"XX\",\"\",\"\"\r\n",
                 6,
                 {{"b_call(yyxx)", "3", "EF", "XX", "YY", ""}, {"ld a,xx", "2", "3E", "XX", "", ""}}},
        ReadCase{"LineFeedOnly", "\"_GetKey\",\"4972h\"\n\"_Hi\",\"0000h\"\n", 2,
                 {{"_GetKey", "4972h"}, {"_Hi", "0000h"}}},
        ReadCase{"CarriageReturnOnly", "\"a\",\"b\"\r\"c\",\"d\"\r", 2, {{"a", "b"}, {"c", "d"}}},
        ReadCase{"NoLineEndAfterLastItem", "\"a\",\"b\"\r\n\"c\",\"d\"", 2, {{"a", "b"}, {"c", "d"}}},
        ReadCase{"EmptyFile", "", 6, {}},
        ReadCase{"BlanksBeforeItemDropped", "  \"EF\",\" in \"\r\n", 2, {{"EF", " in "}}},
        ReadCase{"UnquotedItemsAndTrailingBlanks", "ld a  ,3E\r\n", 2, {{"ld a", "3E"}}},
        ReadCase{"EmptyItems", "\"x\",,\r\n", 3, {{"x", "", ""}}},
        ReadCase{"RecordSpansLines", "\"a\",\"1\"\r\n\"00\",\"\",\"\",\"\"\r\n", 6,
                 {{"a", "1", "00", "", "", ""}}},
        ReadCase{"SeventhItemStartsNextRecord",
                 "\"a\",\"1\",\"00\",\"\",\"\",\"\",\"b\"\r\n\"1\",\"01\",\"\",\"\",\"\"\r\n", 6,
                 {{"a", "1", "00", "", "", ""}, {"b", "1", "01", "", "", ""}}},
        ReadCase{"QuotesKeepCommasAndLineEnds", "\"x,y\",\"p\r\nq\"", 2, {{"x,y", "p\r\nq"}}},
        ReadCase{"TextAfterClosingQuoteDropped", "\"ab\"cd,\"x\"", 2, {{"ab", "x"}}},
        ReadCase{"UnquotedMnemonicSplitsAtItsComma", "ld a,xx,2,3E,XX,\r\n", 6,
                 {{"ld a", "xx", "2", "3E", "XX", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// line is the line number the error must report, and problem is a piece of text its problem() must
// contain.
struct FailCase {
    const char* name;
    std::string bytes;
    int fields;
    int line;
    const char* problem;
};

void PrintTo(const FailCase& c, std::ostream* out) { *out << c.name; }

class RejectsRecords : public testing::TestWithParam<FailCase> {};

TEST_P(RejectsRecords, NamingFileLineAndProblem)
{
    try {
        readRecords(GetParam().bytes, GetParam().fields, "z80new2.txt");
        FAIL() << "read should fail";
    } catch (const DataFileError& error) {
        EXPECT_EQ(error.file(), "z80new2.txt");
        EXPECT_EQ(error.line(), GetParam().line);
        EXPECT_NE(error.problem().find(GetParam().problem), std::string::npos) << error.problem();
        EXPECT_NE(std::string(error.what()).find("z80new2.txt, line "), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ItemStream, RejectsRecords,
    testing::Values(
        FailCase{"EmptyLineAfterLastRecord", "\"a\",\"b\"\r\n\r\n", 2, 3, "ends inside a record"},
        FailCase{"TooFewItems", "\"a\",\"b\",\"c\"\r\n", 2, 2, "ends inside a record"},
        FailCase{"UnclosedQuote", "\"a\",\"b\r\n\"c\",\"d\r\n", 2, 2, "never closed"},
        FailCase{"UnquotedMnemonicShiftsEveryLaterItem",
                 "ld a,xx,\"2\",\"3E\",\"XX\",\"\",\"\"\r\n\"nop\",\"1\",\"00\",\"\",\"\",\"\"\r\n", 6,
                 3, "ends inside a record"}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds count records of two items each, one CR LF line per record.
std::string manyRecords(int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += "\"n\",\"4000h\"\r\n";
    return bytes;
}

TEST(ItemStream, HoldsAtMost32767Records)
{
    EXPECT_EQ(readRecords(manyRecords(MaxRecords), 2, "entrydb.txt").size(), 32767u);
    try {
        readRecords(manyRecords(MaxRecords + 1), 2, "entrydb.txt");
        FAIL() << "a 32768th record must not load";
    } catch (const DataFileError& error) {
        EXPECT_EQ(error.line(), 32768);
        EXPECT_NE(error.problem().find("more than 32767 records"), std::string::npos);
    }
}

TEST(DataFiles, UnreadableFilesAreErrorsNamingThePath)
{
    const testing_support::TempFolder folder("quorvel-reader-test");
    // Making a directory under the table's file name forces the read to fail even though the path
    // exists.
    std::filesystem::create_directories(folder / "entrydb.txt");
    EXPECT_THROW(readCommandTable(folder / "absent.txt"), DataFileError);
    try {
        readEntryTable(folder / "entrydb.txt");
        FAIL() << "a folder is not a data file";
    } catch (const DataFileError& error) {
        EXPECT_NE(error.file().find("quorvel-reader-test"), std::string::npos);
        EXPECT_EQ(error.line(), 0);
    }
}

TEST(DataFiles, FieldsLandInRecordOrder)
{
    const CommandTable commands =
        parseCommandTable("\"ld a,xx\",\"2\",\"3E\",\"XX\",\"\",\"\"\r\n", "z80new2.txt");
    // Rows are numbered from 1, and each item goes to the field in record order.
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.row(1).Mnemonic, "ld a,xx");
    EXPECT_EQ(commands.row(1).Size, "2");
    EXPECT_EQ(commands.row(1).Byte1, "3E");
    EXPECT_EQ(commands.row(1).Byte2, "XX");
    const EntryTable entries = parseEntryTable("\"_GetKey\",\"4972h\"\r\n", "entrydb.txt");
    ASSERT_EQ(entries.count(), 1);
    EXPECT_EQ(entries.row(1).Name, "_GetKey");
    EXPECT_EQ(entries.row(1).Address, "4972h");
}

TEST(DataFiles, SizeIsReadAsADecimalNumber)
{
    EXPECT_EQ(parseSize("3"), 3.0);
    EXPECT_EQ(parseSize(" 2 "), 2.0);
    EXPECT_EQ(parseSize("1.5"), 1.5);
    EXPECT_EQ(parseSize("-1"), -1.0);
    // Text with a trailing letter, a hex prefix, an infinity or NaN, no digits, a bare exponent or
    // a value too large for a double such as 1e999 gives no value.
    for (const char* notANumber : {"", "x", "3a", "0x3", "inf", "nan", ".", "1e", "1e999"})
        EXPECT_FALSE(parseSize(notANumber).has_value()) << notANumber;
}

} // namespace
} // namespace quorvel
