#include "decompiler/error_location.h"

#include <algorithm>

namespace quorvel {

DigitSpan failingDigits(std::int64_t failedByte, std::int64_t textLength)
{
    const std::int64_t length = std::max<std::int64_t>(textLength, 0);
    const std::int64_t start = std::clamp<std::int64_t>((failedByte - 1) * 2, 0, length);
    return {start, std::min(start + FailureDigits, length) - start};
}

std::string failureDescription(std::string_view programText, std::int64_t failedByte)
{
    const DigitSpan digits = failingDigits(failedByte, static_cast<std::int64_t>(programText.size()));
    const std::string_view byte = programText.substr(static_cast<std::size_t>(digits.start),
                                                     static_cast<std::size_t>(std::min<std::int64_t>(digits.length, 2)));
    const std::int64_t wholeBytesLeft = (static_cast<std::int64_t>(programText.size()) - digits.start) / 2;
    const bool cutRomCall = byte == "EF" && wholeBytesLeft < 3;
    return "Byte " + std::to_string(failedByte) + " (" + std::string(byte) + ")" +
           (cutRomCall ? " b_call cut short" : " starts no instruction");
}

} // namespace quorvel
