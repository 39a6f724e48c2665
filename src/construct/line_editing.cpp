/*
 * Parses line numbers typed into a box and builds edited copies of a listing. Insert and delete
 * copy the records, change one position and renumber, so that every LineNumber equals its 1-based
 * position. programText joins the opcodes in that order.
 */
#include "construct/line_editing.h"

#include <limits>

namespace quorvel {

namespace {

void renumber(ListingRecords& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i].LineNumber = static_cast<std::int32_t>(i + 1);
}

} // namespace

std::optional<std::int32_t> lineNumber(std::string_view text, std::int64_t highest)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // Text over ten characters is refused before the digits are added up, so value stays within
    // int64: ten digits reach at most 9999999999.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Ten digits reach past the largest line number, whatever highest allows.
    if (value < 1 || value > highest || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

ListingRecords withLineInserted(const ListingRecords& lines, std::int32_t number, ListingRecord record)
{
    ListingRecords result = lines;
    // number - 1 is the index, so number 1 puts record first and size + 1 appends it.
    result.insert(result.begin() + (number - 1), std::move(record));
    renumber(result);
    return result;
}

ListingRecords withLineDeleted(const ListingRecords& lines, std::int32_t number)
{
    ListingRecords result = lines;
    result.erase(result.begin() + (number - 1));
    renumber(result);
    return result;
}

std::string programText(const ListingRecords& lines)
{
    std::string text;
    for (const ListingRecord& line : lines)
        text += line.OpCode;
    return text;
}

} // namespace quorvel
