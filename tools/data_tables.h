#pragma once

// Builds Quorvel's two data files: the Z80 command table (z80new2.txt), derived
// from the Z80 encoding rules, and the TI-83 Plus entry-point table
// (entrydb.txt), converted from the ROM-call list tools/ti83plus-rom-calls.csv.

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::tools {

// One command-table row: the command text with its placeholder ("xx" for an
// 8-bit operand, "yyxx" for a 16-bit one) and its 1 to 4 bytes, each two
// upper-case hex digits or "XX"/"YY" for the operand's low/high byte.
struct CommandRow {
    std::string mnemonic;
    std::vector<std::string> bytes;
};

// Every row of the command table, in file order: unprefixed, CB, ED, DD, DD CB,
// FD, FD CB, each group in opcode order.
std::vector<CommandRow> z80CommandRows();

// The rows as z80new2.txt holds them: every item quoted, byte fields past the
// size empty, CR LF after every record.
std::string commandFileText(const std::vector<CommandRow>& rows);

// entrydb.txt from the ROM-call list "name,address" (a header line first, then
// one entry a line, the address four hex digits): "name","ADDRh" with CR LF,
// in the list's order. Throws std::runtime_error naming the line of a malformed
// entry.
std::string entryFileText(std::string_view csv);

} // namespace quorvel::tools
