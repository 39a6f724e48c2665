#pragma once

// Small pieces the file reader and writer share (internal to src/files).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::files {

enum class ProgramKind;
struct WriteResult;

} // namespace quorvel::files

namespace quorvel::files::detail {

// The tokens of a program of kind Compiled (BB 6D and the bytes) or Hex (BB 6C
// and one token per digit), for upper-case digits.
std::vector<std::uint8_t> programTokens(std::string_view upperDigits, ProgramKind kind);

// A new file of one program of those tokens: Quorvel's header and comment, type
// 06h (protected) for Compiled and 05h for Hex, in RAM.
WriteResult newProgramFile(std::string_view name, ProgramKind kind, const std::vector<std::uint8_t>& tokens);

using Bytes = std::span<const std::uint8_t>;

// The little-endian 16-bit word at offset.
inline std::size_t word(Bytes bytes, std::size_t offset)
{
    return static_cast<std::size_t>(bytes[offset]) | (static_cast<std::size_t>(bytes[offset + 1]) << 8);
}

inline std::string hexByte(std::uint8_t byte)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    return {Digits[byte >> 4], Digits[byte & 0x0F]};
}

// "1A2Bh"
inline std::string hexWord(std::size_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04zXh", value & 0xFFFF);
    return text;
}

inline int hexValue(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "1 byte", "3 bytes"
inline std::string countText(std::size_t count, std::string_view what)
{
    return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

// Bytes shown as text, with each one that is not printable ASCII as <NNh>.
inline std::string shownBytes(Bytes bytes)
{
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (byte >= 0x20 && byte < 0x7F) {
            text.push_back(static_cast<char>(byte));
        } else {
            text += '<';
            text += hexByte(byte);
            text += "h>";
        }
    }
    return text;
}

} // namespace quorvel::files::detail
