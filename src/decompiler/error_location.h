#pragma once

#include "core/command_set.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// The digits shown for a decoding failure: from the failing byte on, as many as
// the longest instruction has (4 bytes), cut at the end of the text.
struct DigitSpan {
    std::int64_t start = 0;   // 0-based digit offset
    std::int64_t length = 0;  // digits
};

inline constexpr std::int64_t FailureDigits = 8;

// failedByte counts from 1; a position outside the text gives an empty span at its nearer end.
DigitSpan failingDigits(std::int64_t failedByte, std::int64_t textLength);

// What went wrong at failedByte, for a tooltip or a message: "Byte 7 (ED)
// starts no instruction", or "Byte 7 (EF) b_call cut short" for a ROM call
// whose address the program ends inside.
std::string failureDescription(std::string_view programText, std::int64_t failedByte);

// Why no instruction decodes at the start of digits (upper-case hex, from the
// failing byte on: at least the longest instruction's 8 digits, or all there
// are to the program's end), found from the command table's rows:
//   "ld a,xx is cut short: 1 byte missing"   the program ends inside the only
//                                            command its last bytes can start
//   "DD starts a command that is cut short: at least 1 byte missing"
//                                            ... one of several commands
//   "ED FF is not an instruction"            the first bytes no row starts with
//   "CB 00 is more than one command"         rows that the table does not tell apart
std::string undecodableReason(const CommandSet& commands, std::string_view digits);

// The same for a tooltip or a message of the window: "Byte 7 (ED): ED FF is
// not an instruction", "Byte 12 (3E): ld a,xx is cut short: 1 byte missing".
std::string failureDescription(const CommandSet& commands, std::string_view programText, std::int64_t failedByte);

} // namespace quorvel
