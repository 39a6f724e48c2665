/*
 * Checks the two-way map between a program's hex text and its digits alone. Separators are skipped
 * and letters come out upper-case. Digit indices, text positions and spans convert in both
 * directions, and out-of-range values are clamped to the ends.
 */
#include "decompiler/program_digits.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ProgramDigits, DigitsAndTextPositionsMapBothWays)
{
    // Digits at 0-3, 6-9 and 13-14.
    const ProgramDigits digits("3e0A\n EF40\r\n\tc9");
    EXPECT_EQ(digits.digits(), "3E0AEF40C9");
    EXPECT_EQ(digits.textLength(), 15u);
    struct Case {
        std::size_t digit;
        std::size_t position;
    };
    // Digit 10 is one past the last digit and maps to the text length, 15. It has no digit to map
    // back to, so the reverse check is skipped for it.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{4, 6}, Case{7, 9}, Case{8, 13}, Case{9, 14}, Case{10, 15}}) {
        EXPECT_EQ(digits.positionOfDigit(c.digit), c.position) << c.digit;
        if (c.digit < 10) {
            EXPECT_EQ(digits.digitsBefore(c.position), c.digit) << c.position;
        }
    }
    // A caret among separators sits after the digits before it.
    for (std::size_t position : {4u, 5u, 6u})
        EXPECT_EQ(digits.digitsBefore(position), 4u) << position;
    // Positions past the end clamp to the full count of 10 digits.
    EXPECT_EQ(digits.digitsBefore(100), 10u);
    // positionAfterDigits stops right after the fourth digit, at 4. It does not move past the
    // separators at 4 and 5 to where digit 4 starts, at 6.
    EXPECT_EQ(digits.positionAfterDigits(4), 4u);
    EXPECT_EQ(digits.positionAfterDigits(0), 0u);
}

TEST(ProgramDigits, SpansCoverTheirDigitsAndTheSeparatorsBetweenThemOnly)
{
    const ProgramDigits digits("00 C9\nFF\n");
    struct Case {
        std::size_t first;
        std::size_t count;
        TextSpan span;
    };
    // In 00 C9\nFF\n the digits sit at 0, 1, 3, 4, 6 and 7. A span starts on its first digit and
    // ends on its last, so {1,2} takes in the blank at 2, while {2,2} starts at 3. Counts past the
    // end are cut. An empty span, or one starting at index 6, has length 0 at the place right
    // after the preceding digit.
    for (const Case c : {Case{0, 2, {0, 2}}, Case{1, 2, {1, 3}}, Case{2, 2, {3, 2}}, Case{4, 8, {6, 2}},
                         Case{0, 6, {0, 8}}, Case{2, 0, {2, 0}}, Case{6, 2, {8, 0}}}) {
        EXPECT_EQ(digits.textSpan(c.first, c.count), c.span) << c.first << "+" << c.count;
    }
    EXPECT_EQ(digits.textSpan(DigitSpan{4, 8}), (TextSpan{6, 2})); // a failure's 8 digits, cut at the end
}

TEST(ProgramDigits, TextWithoutSeparatorsMapsOneToOne)
{
    const ProgramDigits digits("00C9");
    EXPECT_FALSE(digits.hasSeparators());
    for (std::size_t i = 0; i <= 4; ++i) {
        EXPECT_EQ(digits.digitsBefore(i), i);
        EXPECT_EQ(digits.positionOfDigit(i), i);
    }
    // digitsOf keeps only the hex digits, upper-cased, and gives an empty string for text made
    // only of separators.
    EXPECT_EQ(digitsOf(""), "");
    EXPECT_EQ(digitsOf(" \t\r\n"), "");
    EXPECT_EQ(digitsOf("ed ff"), "EDFF");
}

} // namespace
} // namespace quorvel
