/*
 * Tests the helpers that turn typed input into a command line and edit the listing. A typed
 * operand is cut to its leading digits, clamped to a decimal limit and shown as zero-padded hex.
 * The xx and yyxx placeholders are detected and filled. Typed line numbers are checked against the
 * line count, and listing records are renumbered when a line is inserted or deleted.
 */
#include "construct/command_builder.h"
#include "construct/line_editing.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(OperandBox, KeepsTheBoxToDigitsWithinTheLimit)
{
    // The limit is decimal text, and it sets the hex width: 255 gives two digits and 65535 gives
    // four, each followed by a lower-case h.
    struct Case {
        const char* typed;
        const char* limit;
        const char* box;
        const char* hex;
    };
    const Case cases[] = {
        {"300", "255", "255", "FFh"},
        {"0", "255", "0", "00h"},
        {"10", "255", "10", "0Ah"},
        {"70000", "65535", "65535", "FFFFh"},
        {"10", "65535", "10", "000Ah"},
        {"4660", "65535", "4660", "1234h"},
        {"12a5", "255", "12", "0Ch"},
        {"", "255", "0", "00h"},
        {"", "65535", "0", "0000h"},
        {"007", "255", "007", "07h"},
        {"0000300", "255", "255", "FFh"},
        {"255", "255", "255", "FFh"},
        {"256", "255", "255", "FFh"},
        {"99999999999999999999999999999999", "65535", "65535", "FFFFh"},
        {"-5", "255", "0", "00h"},
    };
    // Each case is checked three ways: the corrected box, the hex of that box, and that correcting
    // it again changes nothing. For example, "12a5" is cut at the 'a' to "12", which is 0Ch, while
    // "0000300" is 300 and so clamps to 255, FFh.
    for (const Case& c : cases) {
        const std::string box = operandBoxText(c.typed, c.limit);
        EXPECT_EQ(box, c.box) << c.typed;
        EXPECT_EQ(operandHex(box, c.limit), c.hex) << c.typed;
        EXPECT_EQ(operandBoxText(box, c.limit), box) << "a corrected box stays as it is: " << c.typed;
    }
}

TEST(CommandText, PlaceholdersAreFoundAndFilledFromTheEnd)
{
    // Placeholder tests are case-sensitive, and "yyxx" also counts as holding a byte operand
    // because it contains "xx".
    EXPECT_TRUE(hasByteOperand("ld a,xx"));
    EXPECT_FALSE(hasWordOperand("ld a,xx"));
    EXPECT_TRUE(hasByteOperand("ld hl,yyxx"));
    EXPECT_TRUE(hasWordOperand("ld hl,yyxx"));
    EXPECT_FALSE(hasByteOperand("ld a,XX"));
    EXPECT_TRUE(isRomCall("b_call(yyxx)"));
    EXPECT_FALSE(isRomCall("B_CALL(yyxx)"));
    EXPECT_FALSE(isRomCall("b_cal"));

    EXPECT_EQ(fillOperand("ld a,xx", "3Fh"), "ld a,3Fh");
    EXPECT_EQ(fillOperand("ld hl,yyxx", "1234h"), "ld hl,1234h");
    // Only the last "xx" is replaced, so two fills work from right to left, as the next line
    // shows.
    EXPECT_EQ(fillOperand("ld xx,xx", "01h"), "ld xx,01h");
    EXPECT_EQ(fillOperand("ld xx,01h", "02h"), "ld 02h,01h");
    // An empty operand still removes the placeholder, and text with no placeholder is returned as
    // it is.
    EXPECT_EQ(fillOperand("ld a,xx", ""), "ld a,");
    EXPECT_EQ(fillOperand("nop", "3Fh"), "nop");
}

// A line is decimal digits, with surrounding spaces allowed, in the range 1 to the count. Signs,
// fractions, letters and numbers past the count are refused, and a count of 0 accepts nothing.
TEST(LineNumbers, OnlyWholeNumbersInRangeAreLines)
{
    EXPECT_EQ(lineNumber("1", 3), 1);
    EXPECT_EQ(lineNumber("3", 3), 3);
    EXPECT_EQ(lineNumber(" 2 ", 3), 2);
    EXPECT_EQ(lineNumber("007", 9), 7);
    for (const char* bad : {"", " ", "0", "-1", "4", "abc", "2a", "1.5", "+2", "70000", "99999999999"})
        EXPECT_FALSE(lineNumber(bad, 3).has_value()) << bad;
    EXPECT_FALSE(lineNumber("1", 0).has_value());
}

TEST(LineEditing, InsertAndDeleteRenumber)
{
    const ListingRecords lines{{1, "a", "00"}, {2, "b", "C9"}};
    // Inserting at 1 puts the record first, and inserting at 3 after two lines appends it. In both
    // cases its number 0 is replaced and the later lines are renumbered.
    EXPECT_EQ(withLineInserted(lines, 1, {0, "x", "3E01"}),
              (ListingRecords{{1, "x", "3E01"}, {2, "a", "00"}, {3, "b", "C9"}}));
    EXPECT_EQ(withLineInserted(lines, 3, {0, "x", "3E01"}),
              (ListingRecords{{1, "a", "00"}, {2, "b", "C9"}, {3, "x", "3E01"}}));
    EXPECT_EQ(withLineDeleted(lines, 1), (ListingRecords{{1, "b", "C9"}}));
    EXPECT_EQ(withLineDeleted({{1, "a", "00"}}, 1), ListingRecords{});
    // The program text is the opcode fields joined in line order.
    EXPECT_EQ(programText(lines), "00C9");
}

} // namespace
} // namespace quorvel
