#pragma once

// The one set of rules for program text: upper and lower case, and hex digits
// read (with the bad digit and its place) and written.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The characters of text from the 1-based position start, at most count of
// them; positions past the end give fewer characters or none.
inline std::string_view mid(std::string_view text, std::size_t start, std::size_t count)
{
    if (start == 0 || start > text.size())
        return {};
    return text.substr(start - 1, count);
}

// The one upper-casing rule of the program: a to z become A to Z, every other
// character stays. A template so that the windows' 16-bit characters follow it too.
template <class Char>
constexpr bool isLowerAscii(Char c)
{
    return c >= Char('a') && c <= Char('z');
}

template <class Char>
constexpr Char upperAscii(Char c)
{
    return isLowerAscii(c) ? static_cast<Char>(c - (Char('a') - Char('A'))) : c;
}

// Upper case for the letters a-z only; hex digits are all the program text should hold.
inline std::string upperCased(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = upperAscii(c);
    return result;
}

// Lower case for the letters A-Z only: the assembler's words and the table's
// mnemonics compare in it.
template <class Char>
constexpr Char lowerAscii(Char c)
{
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c + (Char('a') - Char('A'))) : c;
}

inline std::string lowerCased(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = lowerAscii(c);
    return result;
}

// Whether a and b are the same text but for the case of their letters a-z:
// the assembler's names and the calculator's key names compare so.
constexpr bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// "0"-"9" and upper-case "A"-"F": the digits of operand notation ("3Fh", "4540h").
constexpr bool isUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "0"-"9", "A"-"F" and "a"-"f", whatever the locale says.
constexpr bool isHexDigit(char c) { return isUpperHexDigit(upperAscii(c)); }

// The value of a hex digit, either case; the caller has checked that it is one.
inline unsigned hexDigitValue(char c)
{
    return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// Reading hex digits. A character that is no hex digit where one must stand
// comes back as a BadDigit, which each caller words as its own message; a
// digit missing at the end of the text is the character '\0' at its end.
struct BadDigit {
    char character;
    std::size_t position; // in the text read, from 0
    bool operator==(const BadDigit&) const = default;
};

template <class Value>
struct HexRead {
    Value value{};
    std::optional<BadDigit> bad;
    bool ok() const { return !bad; }
};

// The first character of text that is no hex digit.
inline std::optional<BadDigit> findBadDigit(std::string_view text)
{
    const auto bad = std::find_if(text.begin(), text.end(), [](char c) { return !isHexDigit(c); });
    if (bad == text.end())
        return std::nullopt;
    return BadDigit{*bad, static_cast<std::size_t>(bad - text.begin())};
}

// The count digits of text from at, high digit first: "4540" is 4540h.
inline HexRead<std::uint32_t> readHexDigits(std::string_view text, std::size_t at, std::size_t count)
{
    HexRead<std::uint32_t> read;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = i < text.size() ? text[i] : '\0';
        if (!isHexDigit(c)) {
            read.bad = BadDigit{c, std::min(i, text.size())};
            return read;
        }
        read.value = read.value * 16 + hexDigitValue(c);
    }
    return read;
}

inline HexRead<std::uint8_t> readHexByte(std::string_view text, std::size_t at = 0)
{
    const HexRead<std::uint32_t> read = readHexDigits(text, at, 2);
    return {static_cast<std::uint8_t>(read.value), read.bad};
}

inline HexRead<std::uint16_t> readHexWord(std::string_view text, std::size_t at = 0)
{
    const HexRead<std::uint32_t> read = readHexDigits(text, at, 4);
    return {static_cast<std::uint16_t>(read.value), read.bad};
}

// The bytes of a program's digits, two digits a byte; a lone last digit is a
// digit missing.
inline HexRead<std::vector<std::uint8_t>> readHexBytes(std::string_view digits)
{
    HexRead<std::vector<std::uint8_t>> read;
    read.value.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const HexRead<std::uint8_t> byte = readHexByte(digits, i);
        if (!byte.ok()) {
            read.bad = byte.bad;
            return read;
        }
        read.value.push_back(byte.value);
    }
    return read;
}

// Writing hex digits: upper case, as the calculator shows them.
constexpr char hexDigitChar(unsigned value) { return "0123456789ABCDEF"[value & 0x0F]; }

inline void appendHexByte(std::string& out, std::uint8_t byte)
{
    out += hexDigitChar(byte >> 4);
    out += hexDigitChar(byte);
}

// A character of source text as messages and listings show it: control
// characters (ESC, NUL, DEL, ...) as \xNN escapes, tabs kept, everything else
// as it is, so that no terminal acts on a source's bytes.
inline void appendEscaped(std::string& out, char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
        out += "\\x";
        appendHexByte(out, byte);
    } else {
        out += c;
    }
}

// "1A"
inline std::string hexByteDigits(std::uint8_t byte) { return {hexDigitChar(byte >> 4), hexDigitChar(byte)}; }

// "1A2B"
inline std::string hexWordDigits(std::uint16_t word)
{
    return {hexDigitChar(word >> 12), hexDigitChar(word >> 8), hexDigitChar(word >> 4), hexDigitChar(word)};
}

// "1A2Bh": a word as the listing and every message write an address or a value.
inline std::string hexWordNotation(std::uint16_t word) { return hexWordDigits(word) + 'h'; }

// "3E0AC9": the digits of bytes, as the program text holds them.
inline std::string hexDigitsOf(std::span<const std::uint8_t> bytes)
{
    std::string digits;
    digits.reserve(2 * bytes.size());
    for (const std::uint8_t byte : bytes)
        appendHexByte(digits, byte);
    return digits;
}

} // namespace quorvel
