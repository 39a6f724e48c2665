#pragma once

// The calculator's two fonts as data/fonts.txt draws them, built into the
// simulator: the large 5×7 font of the home screen and the small
// variable-width font of the pen calls, and for each character code the
// Unicode character that stands for it in text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::simulator {

struct Glyph {
    std::uint8_t width = 0;            // pixels; 0: not drawn
    std::array<std::uint8_t, 7> rows{}; // bit (width − 1 − x) is column x
    bool ink(int x, int y) const { return (rows[static_cast<std::size_t>(y)] >> (width - 1 - x)) & 1; }
};

constexpr int LargeRows = 7;
constexpr int SmallRows = 6;

struct Fonts {
    std::array<Glyph, 256> large{};
    std::array<Glyph, 256> small{};
    std::array<std::string, 256> unicode{}; // UTF-8; empty for a code no glyph names

    // A large glyph for every code: the drawn one or an empty box.
    const Glyph& largeGlyph(std::uint8_t code) const;
    // A small glyph for every code: the drawn one or an empty box 3 wide.
    const Glyph& smallGlyph(std::uint8_t code) const;
    // What --text prints for code.
    std::string_view text(std::uint8_t code) const;
};

// Reads the format of data/fonts.txt: empty with fonts filled, or the first
// problem with its line ("line 12: row 3 has 4 columns, not 5").
std::string readFonts(std::string_view text, Fonts& fonts);

// data/fonts.txt as built into the program.
std::string_view builtInFontText();
const Fonts& builtInFonts();

} // namespace quorvel::simulator
