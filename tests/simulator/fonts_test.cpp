// data/fonts.txt: the two fonts drawn for the simulator, read as built in.

#include "simulator/fonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvel::simulator {
namespace {

// Reads the file in binary mode so its line endings reach the comparison unchanged; a mismatch
// means data/fonts.txt was edited but the program still carries the text from its last build.
TEST(Fonts, TheFileIsWhatTheProgramHasBuiltIn)
{
    std::ifstream file(std::filesystem::path(QUORVEL_SOURCE_DIR) / "data" / "fonts.txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), builtInFontText()) << "rebuild: data/fonts.txt changed since the build";
}

TEST(Fonts, EveryPrintableCharacterIsDrawnInBothFonts)
{
    Fonts fonts;
    // readFonts answers with an empty string when the text parses; stopping here keeps the loop
    // from checking tables that were never filled.
    ASSERT_EQ(readFonts(builtInFontText(), fonts), "");
    // 0x20 to 0x7E are the 95 printable ASCII codes: every large glyph is five columns wide, a
    // small one may be any width above zero, and each needs its Unicode text.
    for (int code = 0x20; code <= 0x7E; ++code) {
        EXPECT_EQ(fonts.large[static_cast<std::size_t>(code)].width, 5) << std::hex << code;
        EXPECT_GT(fonts.small[static_cast<std::size_t>(code)].width, 0) << std::hex << code;
        EXPECT_FALSE(fonts.unicode[static_cast<std::size_t>(code)].empty()) << std::hex << code;
    }
    // The calculator's own codes where ASCII differs.
    EXPECT_EQ(fonts.text(0x5B), "\u03B8");
    EXPECT_EQ(fonts.text(0x1C), "\u2192");
    EXPECT_EQ(fonts.text(0xC1), "[");
    // text() gives a placeholder box rather than an empty string, so callers always get something
    // to print.
    EXPECT_EQ(fonts.text(0xF0), "\u25A1") << "a code with no glyph";
    // Space is blank; every other large ASCII glyph has ink.
    for (int y = 0; y < LargeRows; ++y)
        EXPECT_EQ(fonts.large[0x20].rows[static_cast<std::size_t>(y)], 0);
    // Each row is stored as a bit pattern, so the sum over the rows is zero only when no pixel of
    // the glyph is set.
    for (int code = 0x21; code <= 0x7E; ++code) {
        int ink = 0;
        for (int y = 0; y < LargeRows; ++y)
            ink += fonts.large[static_cast<std::size_t>(code)].rows[static_cast<std::size_t>(y)];
        EXPECT_NE(ink, 0) << std::hex << code;
    }
}

TEST(Fonts, MistakesInTheFileAreNamedWithTheirLine)
{
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"X 41 U+0041 # # # # # #", "line 1: the font is 'X', not L or S"},
        {"L 4 U+0041 ..... ..... ..... ..... ..... ..... .....", "line 1: '4' is not a character code of two hex digits"},
        {"L 41 A ..... ..... ..... ..... ..... ..... .....", "line 1: 'A' is not a Unicode character written U+XXXX"},
        {"# note\nL 41 U+0041 ..... ..... .....", "line 2: the glyph has 3 rows, not 7"},
        {"L 41 U+0041 ..... ..... ..... .... ..... ..... .....", "line 1: row 4 has 4 columns, not 5"},
        {"S 41 U+0041 #.# #x# ### #.# #.# ...", "line 1: row 2 holds 'x', not # or ."},
        {"S 41 U+0041 # # # # # .\nS 41 U+0041 # # # # # .", "line 2: code 41 is drawn twice in the small font"},
    };
    for (const auto& c : cases) {
        // A fresh Fonts for each case, so the duplicate check only sees the codes in that case's
        // own text.
        Fonts fonts;
        EXPECT_EQ(readFonts(c.text, fonts), c.problem);
    }
}

} // namespace
} // namespace quorvel::simulator
