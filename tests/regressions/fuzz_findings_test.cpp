// Faults the fuzz targets (fuzz/) found, each with the input that found it.

#include "construct/line_editing.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quorvel {
namespace {

// fuzz_line_editing: a ten-digit number above the largest 32-bit value came
// back cut to 32 bits (2147483648 as -2147483648) when highest allowed it.
TEST(FuzzFindings, LineNumberBeyond32BitsIsNoLineNumber)
{
    const std::int64_t highest = std::int64_t{1} << 40;
    EXPECT_EQ(lineNumber("2147483648", highest), std::nullopt);
    EXPECT_EQ(lineNumber("9999999999", highest), std::nullopt);
    EXPECT_EQ(lineNumber("2147483647", highest), 2147483647);
}

} // namespace
} // namespace quorvel
