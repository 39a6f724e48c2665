/*
 * Parses the fonts text format into two 256-entry glyph tables and a per-code UTF-8 table, and
 * serves lookups that fall back to an empty box for a code never drawn. readFonts resets the Fonts
 * it is given, then reads line by line. It stops at the first malformed line and returns its
 * message, so an empty string means success. builtInFonts parses the built-in text once, on first
 * use, and keeps the result for the rest of the run; a problem there throws instead of returning.
 */
#include "simulator/fonts.h"

#include <charconv>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace quorvel::simulator {

namespace {

// Builds the placeholder for an undrawn code: a rectangle from row 0 to row height − 2, with the
// last row left blank as spacing. For width 5, full is 11111 and sides is 10001. Width must be 1–8
// for the shifts to fit the byte.
Glyph box(int width, int height)
{
    Glyph glyph;
    glyph.width = static_cast<std::uint8_t>(width);
    const auto full = static_cast<std::uint8_t>((1u << width) - 1);
    const auto sides = static_cast<std::uint8_t>(1u << (width - 1) | 1u);
    for (int y = 0; y < height; ++y)
        glyph.rows[static_cast<std::size_t>(y)] = y == 0 || y == height - 2 ? full : y < height - 2 ? sides : 0;
    return glyph;
}

// Encodes a code point of at most 16 bits as one to three UTF-8 bytes; readFonts only passes four
// hex digits, so longer sequences never arise. For U+25A1 this gives E2 96 A1.
void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

const Glyph& Fonts::largeGlyph(std::uint8_t code) const
{
    // Built once, on the first call, and shared by every lookup; a width of 0 in the table is what
    // marks a code as undrawn.
    static const Glyph empty = box(5, LargeRows);
    return large[code].width ? large[code] : empty;
}

const Glyph& Fonts::smallGlyph(std::uint8_t code) const
{
    static const Glyph empty = box(3, SmallRows);
    return small[code].width ? small[code] : empty;
}

std::string_view Fonts::text(std::uint8_t code) const
{
    // An undrawn code prints as U+25A1, so text never returns an empty string.
    return unicode[code].empty() ? std::string_view("\u25A1") : std::string_view(unicode[code]);
}

std::string readFonts(std::string_view text, Fonts& fonts)
{
    // The reset comes first, so on an error return fonts holds whatever the lines before the bad
    // one filled in.
    fonts = Fonts{};
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Drops the carriage return of CRLF files, which would otherwise become part of the last
        // row.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // number counts every line, blank and comment ones included, so messages name the file's
        // own line.
        const std::string where = "line " + std::to_string(number) + ": ";
        std::istringstream words(line);
        std::string font, codeText, unicodeText;
        std::vector<std::string> rows;
        // Missing fields leave their strings empty, and the checks below then reject them.
        words >> font >> codeText >> unicodeText;
        for (std::string row; words >> row;)
            rows.push_back(row);
        if (font != "L" && font != "S")
            return where + "the font is '" + font + "', not L or S";
        unsigned code = 0, unicode = 0;
        // from_chars must consume both characters, so "4G" is rejected; code is then 0–255 and
        // indexes the tables directly.
        if (codeText.size() != 2 || std::from_chars(codeText.data(), codeText.data() + 2, code, 16).ptr != codeText.data() + 2)
            return where + "'" + codeText + "' is not a character code of two hex digits";
        // Exactly four hex digits after U+, so unicode is at most FFFFh and fits appendUtf8's
        // three-byte case.
        if (!unicodeText.starts_with("U+") || unicodeText.size() != 6 ||
            std::from_chars(unicodeText.data() + 2, unicodeText.data() + 6, unicode, 16).ptr != unicodeText.data() + 6)
            return where + "'" + unicodeText + "' is not a Unicode character written U+XXXX";
        const bool large = font == "L";
        const std::size_t height = large ? LargeRows : SmallRows;
        if (rows.size() != height)
            return where + "the glyph has " + std::to_string(rows.size()) + " rows, not " + std::to_string(height);
        // Width comes from the first row, and every row is checked against it below. At most 6
        // columns in the small font and 5 in the large font keep a row within its byte.
        const std::size_t width = rows[0].size();
        if (large ? width != 5 : (width < 1 || width > 6))
            return where + "the glyph is " + std::to_string(width) + " columns wide";
        Glyph glyph;
        glyph.width = static_cast<std::uint8_t>(width);
        for (std::size_t y = 0; y < height; ++y) {
            if (rows[y].size() != width)
                return where + "row " + std::to_string(y + 1) + " has " + std::to_string(rows[y].size()) +
                       " columns, not " + std::to_string(width);
            for (const char c : rows[y]) {
                if (c != '#' && c != '.')
                    return where + "row " + std::to_string(y + 1) + " holds '" + std::string(1, c) + "', not # or .";
                // Columns shift in from the right, so the leftmost ends in bit width − 1, as
                // Glyph::ink reads it: ".#.#." becomes 01010, 0Ah.
                glyph.rows[y] = static_cast<std::uint8_t>(glyph.rows[y] << 1 | (c == '#'));
            }
        }
        Glyph& slot = large ? fonts.large[code] : fonts.small[code];
        // A nonzero width means this code already has a glyph in this font.
        if (slot.width)
            return where + "code " + codeText + " is drawn twice in the " + (large ? "large" : "small") + " font";
        slot = glyph;
        std::string utf8;
        appendUtf8(utf8, unicode);
        // A code may be drawn in both fonts, but it must name the same Unicode character in each.
        if (!fonts.unicode[code].empty() && fonts.unicode[code] != utf8)
            return where + "code " + codeText + " stands for another character in the other font";
        fonts.unicode[code] = utf8;
    }
    return {};
}

const Fonts& builtInFonts()
{
    // The lambda runs once, on the first call; later calls return the stored fonts.
    static const Fonts fonts = [] {
        Fonts read;
        const std::string problem = readFonts(builtInFontText(), read);
        if (!problem.empty())
            throw std::logic_error("data/fonts.txt: " + problem); // the tests read the same file first
        return read;
    }();
    return fonts;
}

} // namespace quorvel::simulator
