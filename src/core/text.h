#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

// "0"-"9" and upper-case "A"-"F": the digits of operand notation ("3Fh", "4540h").
inline bool isUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The value of a hex digit, either case; the caller has checked that it is one.
inline unsigned hexDigitValue(char c)
{
    return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// The byte written by the first two hex digits of text.
inline std::uint8_t hexByte(std::string_view text)
{
    return static_cast<std::uint8_t>(hexDigitValue(text[0]) * 16 + hexDigitValue(text[1]));
}

// Bytes as the program text writes them: two upper-case hex digits each.
inline std::string hexDigits(std::span<const std::uint8_t> bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.resize(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = Digits[bytes[i] >> 4];
        text[2 * i + 1] = Digits[bytes[i] & 15];
    }
    return text;
}

} // namespace quorvel
