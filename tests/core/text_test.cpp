// The rules of program text: hex digits read with the bad one and its place,
// and written as the listing and the messages write them.

#include "core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

TEST(Text, ReadingHexDigitsNamesTheBadDigitAndItsPlace)
{
    const struct {
        std::string text;
        std::size_t at;
        std::uint16_t word; // readHexWord's value when all four are digits
        std::optional<BadDigit> bad;
    } cases[] = {
        {"4540", 0, 0x4540, std::nullopt},
        {"c0de", 0, 0xC0DE, std::nullopt}, // either case
        {"xx9d95", 2, 0x9D95, std::nullopt},
        {"12G4", 0, 0, BadDigit{'G', 2}},
        {"9D 5", 0, 0, BadDigit{' ', 2}},
        {"0-12", 0, 0, BadDigit{'-', 1}},
        {"\xC3\xA9", 0, 0, BadDigit{'\xC3', 0}}, // a byte past ASCII is no digit in any locale
        {"9D9", 0, 0, BadDigit{'\0', 3}},        // cut short: the missing digit at the end
        {"12", 1, 0, BadDigit{'\0', 2}},
    };
    for (const auto& c : cases) {
        const HexRead<std::uint16_t> word = readHexWord(c.text, c.at);
        EXPECT_EQ(word.bad, c.bad) << c.text;
        if (!c.bad) {
            EXPECT_EQ(word.value, c.word) << c.text;
        }
    }
    EXPECT_EQ(readHexByte("3e").value, 0x3E);
    EXPECT_EQ(readHexByte("3E0A", 2).value, 0x0A);
    EXPECT_EQ(readHexByte("3Z").bad, (BadDigit{'Z', 1}));
    EXPECT_EQ(findBadDigit("3E0a"), std::nullopt);
    EXPECT_EQ(findBadDigit("3E0ah"), (BadDigit{'h', 4}));

    EXPECT_EQ(readHexBytes("3E0AC9").value, (std::vector<std::uint8_t>{0x3E, 0x0A, 0xC9}));
    const HexRead<std::vector<std::uint8_t>> odd = readHexBytes("3E0");
    EXPECT_EQ(odd.bad, (BadDigit{'\0', 3}));
    EXPECT_EQ(odd.value, (std::vector<std::uint8_t>{0x3E})) << "the whole bytes before the problem";
}

TEST(Text, WritingHexIsUpperCaseWithLeadingZeros)
{
    EXPECT_EQ(hexByteDigits(0x0A), "0A");
    EXPECT_EQ(hexWordDigits(0x00FF), "00FF");
    EXPECT_EQ(hexWordNotation(0x9D95), "9D95h");
    EXPECT_EQ(hexWordNotation(0x000A), "000Ah");
    const std::vector<std::uint8_t> bytes{0xEF, 0x40, 0x45, 0x00};
    EXPECT_EQ(hexDigitsOf(bytes), "EF404500");
    std::string text = "<";
    appendHexByte(text, 0x7F);
    EXPECT_EQ(text, "<7F");
    // Read back, the written digits give the same bytes.
    EXPECT_EQ(readHexBytes(hexDigitsOf(bytes)).value, bytes);
}

TEST(Text, CaseFoldsAsciiLettersOnly)
{
    EXPECT_EQ(lowerCased("LD A,(IX+0Ah) _PutS"), "ld a,(ix+0ah) _puts");
    EXPECT_EQ(upperCased("b_call(4540h)"), "B_CALL(4540H)");
    EXPECT_EQ(lowerCased("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89") << "bytes past ASCII stay as they are";
    EXPECT_TRUE(equalIgnoringCase("_GetKey", "_GETKEY"));
    EXPECT_FALSE(equalIgnoringCase("_GetKey", "_GetKeys")) << "a longer text is another";
    EXPECT_FALSE(equalIgnoringCase("sk[", "sk{")) << "only letters fold: [ and { are 20h apart too";
}

} // namespace
} // namespace quorvel
