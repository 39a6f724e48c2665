// Faults the fuzz targets (fuzz/) found, each with the input that found it.

#include "construct/line_editing.h"
#include "data/item_reader.h"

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

// fuzz_item_reader: a lone CR inside a quoted item ("a\rb") was not counted as
// a line end, so every error after it named a line too early.
TEST(FuzzFindings, LoneCarriageReturnInsideQuotesEndsALine)
{
    ItemReader reader("\"a\rb\"");
    EXPECT_EQ(reader.next(), "a\rb");
    EXPECT_EQ(reader.line(), 2);

    struct Case {
        const char* bytes;
        int line; // where the record that is cut short is reported
    };
    const Case cases[] = {
        {"\"nop\rx\",\"1\"\r\"halt\"", 3},
        {"\"nop\r\n\",\"1\"\r\n\"halt\"", 3}, // CR LF inside quotes is one line end
        {"\"nop\n\",\"1\"\n\"halt\"", 3},
        {"\"a\r\r\",\"1\"\r\"halt\"", 4},
    };
    for (const Case& c : cases) {
        try {
            readRecords(c.bytes, 2, "entrydb.txt");
            ADD_FAILURE() << "the last record has one item of two";
        } catch (const DataFileError& error) {
            EXPECT_EQ(error.line(), c.line) << c.bytes;
        }
    }
}

} // namespace
} // namespace quorvel
