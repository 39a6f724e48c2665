/*
 * Tests the Comdec routines. Digit text is converted exactly between any two bases from 2 to 36, a
 * single character is located in the digit alphabet, text is trimmed to its leading digits while
 * the caret is kept in range, and a path is checked for a visible ordinary file. Conversions are
 * compared with exact digits, including numbers past 64 bits and a 20000-digit round trip.
 * FileExists is probed inside a temporary folder that holds a file, a hidden file and a subfolder.
 */
#include "core/comdec.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quorvel::Comdec {
namespace {

struct Conversion {
    std::string number;
    std::int16_t from;
    std::int16_t to;
    std::string expected;
};

// Output is upper-case with no leading zeros, and empty input gives "0". For example, "zz" in base
// 36 is 35×36+35 = 1295.
TEST(ConvertBase, RewritesNumbersBetweenBases)
{
    const Conversion cases[] = {
        {"255", 10, 16, "FF"},     {"65535", 10, 16, "FFFF"}, {"40341", 10, 16, "9D95"},
        {"10", 10, 16, "A"},       {"0", 10, 16, "0"},        {"", 10, 16, "0"},
        {"007", 10, 16, "7"},      {"ff", 16, 10, "255"},     {"FF", 16, 10, "255"},
        {"zz", 36, 10, "1295"},    {"101", 2, 36, "5"},       {"35", 10, 36, "Z"},
        // Beyond 64 bits, where a double would lose digits, it stays exact.
        {"18446744073709551616", 10, 16, "10000000000000000"},
        {"340282366920938463463374607431768211455", 10, 16, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
        {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 16, 10, "340282366920938463463374607431768211455"},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(ConvertBase(c.number, c.from, c.to), c.expected)
            << c.number << " from " << c.from << " to " << c.to;
}

// An empty result means refusal: a digit outside the base (such as "2" in base 2), a sign, a
// space, a byte past ASCII, or either base outside 2 to 36.
TEST(ConvertBase, GivesEmptyTextForWhatIsNoNumberOfItsBase)
{
    const Conversion cases[] = {
        {"12a", 10, 16, ""}, {"-5", 10, 16, ""}, {"1 2", 10, 16, ""}, {"G", 16, 10, ""},
        {"2", 2, 10, ""},    {"10", 1, 16, ""},  {"10", 10, 37, ""},  {"10", 0, 16, ""},
        {"10", -10, 16, ""}, {"10", 10, 1, ""},  {"\xff", 10, 16, ""},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(ConvertBase(c.number, c.from, c.to), c.expected)
            << c.number << " from " << c.from << " to " << c.to;
}

TEST(ConvertBase, HugeNumbersFinish)
{
    // Converting twenty thousand nines to hex and back must return the same text, which checks
    // both that the conversion stays exact and that it finishes.
    const std::string nines(20000, '9');
    const std::string hex = ConvertBase(nines, 10, 16);
    EXPECT_EQ(ConvertBase(hex, 16, 10), nines);
}

TEST(CharPosition, FindsOneCharacterCaseSensitively)
{
    // Positions count from 1, with 0 for not found. Here "0" is at 1 and "C" at 13. The lookup is
    // case-sensitive, and text longer than one character also gives 0.
    EXPECT_EQ(CharPosition("C", DigitAlphabet), 13);
    EXPECT_EQ(CharPosition("0", DigitAlphabet), 1);
    EXPECT_EQ(CharPosition("c", DigitAlphabet), 0);
    EXPECT_EQ(CharPosition("", DigitAlphabet), 0);
    EXPECT_EQ(CharPosition("CD", DigitAlphabet), 0);
}

TEST(DigitsOnly, CutsAtTheFirstNonDigit)
{
    struct Case {
        std::string text;
        std::string expected;
        std::size_t caretBefore;
        std::size_t caretAfter;
        bool changed;
    };
    // Text is cut at the first non-digit, and the caret is pulled back to the new length. The
    // return value says whether the text changed: "12a34" with the caret at 5 becomes "12" with
    // the caret at 2, while unchanged "1234" keeps its caret at 1.
    const Case cases[] = {
        {"12a34", "12", 5, 2, true}, {"a12", "", 3, 0, true},   {"1234", "1234", 1, 1, false},
        {"", "", 0, 0, false},       {"7 ", "7", 2, 1, true},   {"-3", "", 2, 0, true},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::size_t caret = c.caretBefore;
        EXPECT_EQ(DigitsOnly(text, caret), c.changed) << c.text;
        EXPECT_EQ(text, c.expected) << c.text;
        EXPECT_EQ(caret, c.caretAfter) << c.text;
    }
}

TEST(FileExists, CountsOnlyVisibleOrdinaryFiles)
{
    const testing_support::TempFolder folder("quorvel-file-exists");
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "z80new2.txt") << "x";
    std::ofstream(folder / ".hidden.txt") << "x";

    // Only the plain visible file counts. A folder, a file whose name starts with a dot, an absent
    // name and an empty path all give false.
    EXPECT_TRUE(FileExists((folder / "z80new2.txt").string()));
    EXPECT_FALSE(FileExists((folder / "sub").string()));
    EXPECT_FALSE(FileExists((folder / ".hidden.txt").string()));
    EXPECT_FALSE(FileExists((folder / "absent.txt").string()));
    // Taken literally: a wildcard does not stand for the file beside it.
    EXPECT_FALSE(FileExists((folder / "z80new?.txt").string()));
    EXPECT_FALSE(FileExists((folder / "*").string()));
    EXPECT_FALSE(FileExists(""));
}

} // namespace
} // namespace quorvel::Comdec
