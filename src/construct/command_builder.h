#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Whether a command text still waits for an operand: an 8-bit one ("xx"
// anywhere) or a 16-bit one ("yyxx"). Case counts; "yyxx" also holds "xx".
bool hasByteOperand(std::string_view command);
bool hasWordOperand(std::string_view command);

// Whether a command is the calculator's ROM call, which takes an entry point.
bool isRomCall(std::string_view command);

// The command with its last "yyxx" (or, when it has none, its last "xx")
// replaced by value; a command without placeholder comes back unchanged.
std::string fillOperand(std::string_view command, std::string_view value);

// What the "Integer #" box holds after the user typed typed: cut at the first
// non-digit, "0" when empty, and the limit when the value is above it, however
// many digits it has. Leading zeros typed by the user stay.
std::string operandBoxText(std::string_view typed, std::string_view limit);

// The box's value in hex as the operand notation wants it: upper-case digits,
// padded to 2 digits for the limit 255 and to 4 otherwise, and "h" ("0Ah", "000Ah").
std::string operandHex(std::string_view boxText, std::string_view limit);

} // namespace quorvel
