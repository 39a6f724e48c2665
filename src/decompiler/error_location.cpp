#include "decompiler/error_location.h"

#include <algorithm>

namespace quorvel {

DigitSpan failingDigits(std::int64_t failedByte, std::int64_t textLength)
{
    const std::int64_t length = std::max<std::int64_t>(textLength, 0);
    const std::int64_t start = std::clamp<std::int64_t>((failedByte - 1) * 2, 0, length);
    return {start, std::min(start + FailureDigits, length) - start};
}

} // namespace quorvel
