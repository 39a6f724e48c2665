/*
 * Builds the command and entry tables from file bytes and reads a record's Size text as a number.
 * The parse functions fill CommandRecord and EntryPointRecord fields directly from the
 * readRecordsInto callbacks, with no vector of items in between. A table is built only once the
 * whole stream has been read without a throw. parseSize accepts plain decimal text and hands the
 * digits to std::from_chars.
 */
#include "data/tables.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quorvel {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A row a line, as the files are written: reserving for that saves regrowing.
std::size_t expectedRows(std::string_view bytes)
{
    // A file with three LF characters reserves four rows. The cap keeps a large file from
    // reserving past the number of records a table can hold.
    const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    return std::min(lines, static_cast<std::size_t>(MaxRecords));
}

} // namespace

CommandTable parseCommandTable(std::string_view bytes, const std::string& fileName)
{
    std::vector<CommandRecord> rows;
    rows.reserve(expectedRows(bytes));
    readRecordsInto(
        bytes, 6, fileName, [&](int) { rows.emplace_back(); },
        [&](int field, std::string&& item) {
            CommandRecord& row = rows.back();
            // field runs from 0 to 5 because six items a record are requested, so it always
            // selects one of these six members.
            std::string* const fields[] = {&row.Mnemonic, &row.Size,  &row.Byte1,
                                           &row.Byte2,    &row.Byte3, &row.Byte4};
            *fields[field] = std::move(item);
        });
    return CommandTable(std::move(rows));
}

EntryTable parseEntryTable(std::string_view bytes, const std::string& fileName)
{
    std::vector<EntryPointRecord> rows;
    rows.reserve(expectedRows(bytes));
    readRecordsInto(
        bytes, 2, fileName, [&](int) { rows.emplace_back(); },
        [&](int field, std::string&& item) {
            // With two items a record, field 0 is the name and field 1 the address.
            EntryPointRecord& row = rows.back();
            (field == 0 ? row.Name : row.Address) = std::move(item);
        });
    return EntryTable(std::move(rows));
}

CommandTable readCommandTable(const std::filesystem::path& path)
{
    return parseCommandTable(readDataFile(path), path.string());
}

EntryTable readEntryTable(const std::filesystem::path& path)
{
    return parseEntryTable(readDataFile(path), path.string());
}

std::optional<double> parseSize(std::string_view size)
{
    // Every row of the committed table: one digit, read without the general parser.
    if (size.size() == 1 && isDigit(size[0]))
        return size[0] - '0';
    // Only spaces and tabs are trimmed; any other surrounding character fails the grammar check
    // below.
    while (!size.empty() && isBlank(size.front()))
        size.remove_prefix(1);
    while (!size.empty() && isBlank(size.back()))
        size.remove_suffix(1);

    // Only plain decimal notation: sign, digits, an optional fraction and exponent.
    std::size_t i = 0;
    // The grammar is an optional sign, then digits with an optional '.' and fraction, and at least
    // one digit in all: ".5" and "5." pass, while "." and "+" fail.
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
    // Empty or all-blank text reaches this point with no digits, so it gives nothing.
    if (digits == 0)
        return std::nullopt;
    // An exponent needs at least one digit, so "1e" and "1e+" fail, while "1e3" passes.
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
    // Any text left over, such as "3x" or "1.5.2", gives nothing.
    if (i != size.size())
        return std::nullopt;

    std::string_view number = size;
    // std::from_chars accepts a leading minus but not a plus, so the plus is dropped here; "+2"
    // then parses as 2.
    if (number.front() == '+')
        number.remove_prefix(1);
    double value = 0;
    // A value beyond the range of a double is no usable size either.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // "1e999" passes the grammar, but from_chars reports result_out_of_range for it, so it gives
    // nothing.
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

} // namespace quorvel
