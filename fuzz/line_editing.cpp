// The line-number boxes of compiler mode on anything typed, and the insert and
// delete they lead to. Input: bytes 0-7 are the highest number the box allows
// (any 64-bit value), the rest is the typed text.

#include "construct/line_editing.h"
#include "fuzz_support.h"

#include <cstring>

using namespace quorvel;
using quorvel::fuzzing::asText;

namespace {

ListingRecords listing(std::size_t count)
{
    ListingRecords lines;
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back({static_cast<std::int32_t>(i + 1), "nop", "0" + std::to_string(i % 10)});
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    std::int64_t highest = 0;
    std::memcpy(&highest, data, 8);
    const std::string_view typed = asText(data + 8, size - 8);

    const std::optional<std::int32_t> number = lineNumber(typed, highest);
    if (!number)
        return 0;
    QUORVEL_CHECK(*number >= 1 && *number <= highest);
    // The number is the one typed.
    std::string digits;
    for (char c : typed)
        if (c != ' ' && c != '\t')
            digits.push_back(c);
    QUORVEL_CHECK(std::to_string(*number) == digits.substr(std::min(digits.find_first_not_of('0'), digits.size())));

    // The windows ask for a line to insert at (1 to count + 1) or delete (1 to count).
    if (highest > 200)
        return 0;
    const std::size_t count = static_cast<std::size_t>(highest) - 1;
    const ListingRecords lines = listing(count);
    const ListingRecords inserted = withLineInserted(lines, *number, {0, "halt", "76"});
    QUORVEL_CHECK(inserted.size() == count + 1);
    QUORVEL_CHECK(inserted[static_cast<std::size_t>(*number - 1)].OpCode == "76");
    for (std::size_t i = 0; i < inserted.size(); ++i)
        QUORVEL_CHECK(inserted[i].LineNumber == static_cast<std::int32_t>(i + 1));
    QUORVEL_CHECK(programText(inserted).size() == 2 * inserted.size());

    const ListingRecords withoutIt = withLineDeleted(inserted, *number);
    QUORVEL_CHECK(withoutIt == lines);
    return 0;
}
