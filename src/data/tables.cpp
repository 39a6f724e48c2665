#include "data/tables.h"

#include <cctype>
#include <charconv>

namespace quorvel {

namespace {

CommandTable toCommandTable(std::vector<std::vector<std::string>> records)
{
    std::vector<CommandRecord> rows;
    rows.reserve(records.size());
    for (auto& items : records)
        rows.push_back({std::move(items[0]), std::move(items[1]), std::move(items[2]),
                        std::move(items[3]), std::move(items[4]), std::move(items[5])});
    return CommandTable(std::move(rows));
}

EntryTable toEntryTable(std::vector<std::vector<std::string>> records)
{
    std::vector<EntryPointRecord> rows;
    rows.reserve(records.size());
    for (auto& items : records)
        rows.push_back({std::move(items[0]), std::move(items[1])});
    return EntryTable(std::move(rows));
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

CommandTable readCommandTable(const std::filesystem::path& path)
{
    return toCommandTable(readRecordFile(path, 6));
}

EntryTable readEntryTable(const std::filesystem::path& path)
{
    return toEntryTable(readRecordFile(path, 2));
}

CommandTable parseCommandTable(std::string_view bytes, const std::string& fileName)
{
    return toCommandTable(readRecords(bytes, 6, fileName));
}

EntryTable parseEntryTable(std::string_view bytes, const std::string& fileName)
{
    return toEntryTable(readRecords(bytes, 2, fileName));
}

std::optional<double> parseSize(std::string_view size)
{
    while (!size.empty() && isBlank(size.front()))
        size.remove_prefix(1);
    while (!size.empty() && isBlank(size.back()))
        size.remove_suffix(1);

    // Only plain decimal notation: sign, digits, an optional fraction and exponent.
    std::size_t i = 0;
    if (i < size.size() && (size[i] == '+' || size[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < size.size() && isDigit(size[i]))
        ++i, ++digits;
    if (i < size.size() && size[i] == '.') {
        ++i;
        while (i < size.size() && isDigit(size[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < size.size() && (size[i] == 'e' || size[i] == 'E')) {
        ++i;
        if (i < size.size() && (size[i] == '+' || size[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < size.size() && isDigit(size[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != size.size())
        return std::nullopt;

    std::string_view number = size;
    if (number.front() == '+')
        number.remove_prefix(1);
    double value = 0;
    // A value beyond the range of a double is no usable size either.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

} // namespace quorvel
