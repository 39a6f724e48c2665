#pragma once

#include "core/command_set.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Where TI-83 Plus assembly programs run: the first byte of userMem.
inline constexpr std::uint32_t LoadAddress = 0x9D95;

// The operand of a decoded instruction, read from the decoder's text (an
// upper-case hex number and "h"; "XXh" or "YYXXh").
struct Operand {
    enum class Kind : std::uint8_t { None, Byte, Word, Displacement, Relative };
    Kind kind = Kind::None;
    std::uint16_t value = 0;
    std::size_t position = 0; // of its first digit in the text
    std::size_t length = 0;   // digits and "h"
};

// A stretch of the program read as one thing: an instruction the flow
// reached, or a word of a jump table.
struct Unit {
    std::uint32_t offset = 0; // from the program's first byte
    std::uint8_t length = 0;
    bool tableWord = false;
    std::string text; // the decoder's text; empty for a table word
    Operand operand;
    // Comments about entries the flow could not take here.
    std::vector<std::string> notes;
};

// Which bytes of a program are code, which are data, and which addresses
// code refers to.
struct ProgramLayout {
    std::uint32_t size = 0;
    std::vector<Unit> units;           // by offset
    std::vector<std::int32_t> unitAt;  // per byte: the unit covering it, -1 for data
    // Offsets (0 to size, the end included) that code jumps to, calls, loads
    // as a 16-bit pointer or lists in a jump table.
    std::vector<std::uint32_t> references;
    // Comments for data bytes the flow reached but could not decode there.
    std::vector<std::pair<std::uint32_t, std::string>> dataNotes;
};

// Reads the operand of a decoded text (see Operand).
Operand operandOf(std::string_view text);

// Follows the flow from the first byte of programDigits (upper-case hex digits,
// a last unpaired digit ignored): fall-through, jp/jr/djnz/call targets inside
// the program, both ways of a condition; ret, reti, retn, unconditional jp/jr
// and jp (hl)/(ix)/(iy) end a path. Runs of two or more words that point at
// decodable code inside the program, where code loads a pointer or after a
// jp (hl)/(ix)/(iy), are read as jump tables and their targets followed.
// An instruction is decoded as the decompile walk does, at most once per byte:
// an entry into a decoded instruction or one that would overlap it keeps the
// first decoding and gets a note. Throws TableRowError like FindCmd.
ProgramLayout analyseFlow(std::string_view programDigits, const CommandSet& commands);

} // namespace quorvel
