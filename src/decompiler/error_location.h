#pragma once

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

} // namespace quorvel
