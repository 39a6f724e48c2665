#pragma once

#include "analysis/marks.h"
#include "core/command_set.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

// What a stretch of a program is, as its author would have written it.
enum class PieceKind : std::uint8_t {
    Code,  // one instruction
    Word,  // a 16-bit word (dw), such as an entry of a table of addresses
    Text,  // printable characters, with the 0 that ends them when there is one
    Fill,  // one byte repeated: reserved space, a cleared buffer
    Bytes, // anything else (db)
};

struct Piece {
    std::uint32_t offset = 0; // from the program's first byte
    std::uint16_t length = 0; // a long stretch of data is several pieces
    std::int16_t row = 0;     // Code: the command-table row
    // Code: the operand's raw value; Word: the word; Bytes: the bytes a row
    // of a picture or sprite (12 for the screen's width, 1 or 2 for a sprite
    // 8 or 16 pixels wide), 0 for other data.
    std::uint16_t operand = 0;
    PieceKind kind = PieceKind::Bytes;
    bool zeroEnded = false; // Text: the last byte is the 0 after the characters
};

// The program headers of the usual shells, which all start with bytes the OS
// would run (a ret) followed by the shell's data, the code entry after it.
enum class Shell : std::uint8_t { None, Ion, MirageOS, DoorsCS };

// A program split into code and data.
struct Analysis {
    std::uint32_t size = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<Piece> pieces; // in order, covering every byte exactly once
    static constexpr std::uint32_t LongestPiece = 0xFFFF;
    // Offsets (0 to size, the end included) that code or a table refers to
    // inside the program: where the source needs labels.
    std::vector<std::uint32_t> references;
    // Things worth a comment, by offset (sorted): entries the flow could not take.
    std::vector<std::pair<std::uint32_t, std::string>> notes;
    Shell shell = Shell::None;
    std::uint32_t shellEntry = 0; // where the shell starts the program's code
    // Code the program installs as an interrupt handler or hook (its address
    // written into a RAM vector), by offset, sorted.
    std::vector<std::uint32_t> handlers;

    // The index of the piece holding offset (offset < size).
    std::size_t pieceAt(std::uint32_t offset) const;
    bool isCode(std::uint32_t offset) const { return pieces[pieceAt(offset)].kind == PieceKind::Code; }
};

// Splits programDigits (hex digits, either case; a last unpaired digit is
// ignored) into code and data:
// - the flow from the first byte (and from a shell header's code entry), taking
//   branches both ways and calls, ends at ret, unconditional jumps and jp (hl);
// - the user's marks are fixed: a Code mark is followed from its first byte,
//   the other kinds are data of that form;
// - addresses loaded and then pushed, jumped to through jp (hl) or stored as a
//   vector are code entries; a table read before a jp (hl) holds code entries;
// - a call to a routine that takes its return address off the stack and
//   reads through it is followed by inline data: text up to its 0, or
//   addresses inside the program (a count between them); other inline data
//   ends the flow there;
// - what the flow did not reach is read as fills (runs of 00h or FFh), text
//   (enough letters), tables of addresses inside the program, runs of jp
//   instructions (jump tables), and code where a stretch decodes cleanly,
//   jumps only to places that read as code too and ends its path; bytes after
//   a place the code reads as data stay data up to the next label;
// - data copied to a screen buffer (a picture) or handed to a routine in IX
//   with a height in B (a sprite) is bytes a row at a time (Piece::operand).
// Throws TableRowError like CommandSet::FindRow.
Analysis analyse(std::string_view programDigits, const CommandSet& commands, const Marks& marks = {});

// The address of an offset of the program once loaded (platform::LoadAddress on), wrapping past FFFFh.
std::uint16_t addressOf(std::uint32_t offset);

} // namespace quorvel
