#pragma once

// Builds Quorvel's data files: the Z80 command table (z80new2.txt), derived
// from the Z80 encoding rules, and the TI-83 Plus tables converted from the
// lists under tools/: entry points (entrydb.txt from ti83plus-rom-calls.csv),
// RAM addresses (ramaddrs.txt from ti83plus-ram-addresses.csv) and the OS's
// IY flags (iyflags.txt from ti83plus-iy-flags.csv).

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

// ramaddrs.txt from the RAM-address list "name,address" (header first):
// "name","ADDRh" with CR LF, in the list's order.
std::string ramFileText(std::string_view csv);
// equates.txt from the SDK-name list ("name,value_hex"): "kEnter","0005h".
std::string equatesFileText(std::string_view csv);

// includes.txt, the names of the includes the assembler knows without their
// files: "include","name","VALUEh" with CR LF, first the community's
// ti83plus.inc names the SDK list lacks (include "ti83plus", from the
// community-name list), then the shells' (ion, mirage, dcs) in the shell list's
// order. Only the lists' first columns are read.
std::string includesFileText(std::string_view communityCsv, std::string_view shellCsv);

// iyflags.txt from the IY-flag list "group,offset,flag,bit" (header first,
// offset and bit decimal, flag and bit empty for a group without named bits):
// "group","offset","flag","bit" with CR LF, in the list's order.
// Both throw std::runtime_error naming the line of a malformed entry.
std::string iyFlagFileText(std::string_view csv);

} // namespace quorvel::tools
