#pragma once

// Small pieces the file reader and writer share (internal to src/files).

#include "core/text.h"

#include <cstddef>
#include <cstdint>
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
            appendHexByte(text, byte);
            text += "h>";
        }
    }
    return text;
}

} // namespace quorvel::files::detail
