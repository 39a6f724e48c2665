/*
 * Parses ramaddrs.txt and iyflags.txt into RamAddress and IyFlag rows in file order. Items are
 * first gathered as LinedRecords, which remember the line on which each record begins. Every item
 * is then checked by isSymbol, parseAddress or parseSmall, and the first bad item throws a
 * DataFileError with that line. The read functions load the file with readDataFile and hand its
 * bytes and name to the matching parse function.
 */
#include "data/source_tables.h"

#include <optional>

namespace quorvel {

namespace {

// Records of fieldCount items with the line each begins on, so that a bad
// item is reported where it stands.
struct LinedRecord {
    int line;
    std::vector<std::string> items;
};

std::vector<LinedRecord> linedRecords(std::string_view bytes, int fieldCount, const std::string& fileName)
{
    std::vector<LinedRecord> records;
    // The begin callback records the line before any item of the record is stored, so every
    // record's items land in the entry just pushed.
    readRecordsInto(
        bytes, fieldCount, fileName, [&](int line) { records.push_back({line, {}}); },
        [&](int, std::string&& item) { records.back().items.push_back(std::move(item)); });
    return records;
}

// The names go into assembler sources as they stand, so they must be symbols.
bool isSymbol(std::string_view name)
{
    // A symbol is non-empty, does not start with a digit, and holds only ASCII letters, digits and
    // underscores; "_PutS" passes, while "9abc" and "a-b" fail.
    if (name.empty() || (name.front() >= '0' && name.front() <= '9'))
        return false;
    for (const char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return true;
}

std::optional<std::uint16_t> parseAddress(std::string_view text)
{
    // Exactly five characters ending in "h" with four upper-case hex digits; lower-case digits
    // fail.
    if (text.size() != 5 || text.back() != 'h')
        return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            value = value * 16 + static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
    }
    // For "9340h" the loop adds 9, 3, 4 and 0, giving 9*4096 + 3*256 + 4*16 = 37696. Four digits
    // never exceed 65535, so the cast loses nothing.
    return static_cast<std::uint16_t>(value);
}

std::optional<int> parseSmall(std::string_view text, int largest)
{
    // At most three digits means the value is at most 999 before the range check, so it cannot
    // overflow.
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // No sign is accepted, and leading zeros are: "007" gives 7.
    return value <= largest ? std::optional<int>(value) : std::nullopt;
}

} // namespace

std::vector<RamAddress> parseRamAddresses(std::string_view bytes, const std::string& fileName)
{
    std::vector<RamAddress> rows;
    for (const LinedRecord& record : linedRecords(bytes, 2, fileName)) {
        // The name is checked before the address, so a record with both items bad reports the
        // name.
        if (!isSymbol(record.items[0]))
            throw DataFileError(fileName, record.line, "\"" + record.items[0] + "\" is not a symbol name");
        const std::optional<std::uint16_t> address = parseAddress(record.items[1]);
        if (!address)
            throw DataFileError(fileName, record.line,
                                "\"" + record.items[1] + "\" is not an address like \"9340h\"");
        rows.push_back({record.items[0], *address});
    }
    return rows;
}

std::vector<IyFlag> parseIyFlags(std::string_view bytes, const std::string& fileName)
{
    std::vector<IyFlag> rows;
    for (const LinedRecord& record : linedRecords(bytes, 4, fileName)) {
        // fail always throws, so the code after each call runs only when the item was valid.
        const auto fail = [&](const std::string& problem) { throw DataFileError(fileName, record.line, problem); };
        if (!isSymbol(record.items[0]))
            fail("\"" + record.items[0] + "\" is not a symbol name");
        const std::optional<int> offset = parseSmall(record.items[1], 127);
        if (!offset)
            fail("\"" + record.items[1] + "\" is not an offset from 0 to 127");
        // The bit stays -1 unless the flag and bit items below are present.
        IyFlag row{record.items[0], *offset, record.items[2], -1};
        // The flag and the bit go together: if either is non-empty both are checked, so
        // ("g","5","x","") fails on the empty bit, while ("g","5","","") is kept with bit -1.
        if (!row.flag.empty() || !record.items[3].empty()) {
            if (!isSymbol(row.flag))
                fail("\"" + row.flag + "\" is not a symbol name");
            const std::optional<int> bit = parseSmall(record.items[3], 7);
            if (!bit)
                fail("\"" + record.items[3] + "\" is not a bit from 0 to 7");
            row.bit = *bit;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<RamAddress> readRamAddresses(const std::filesystem::path& path)
{
    return parseRamAddresses(readDataFile(path), path.string());
}

std::vector<IyFlag> readIyFlags(const std::filesystem::path& path)
{
    return parseIyFlags(readDataFile(path), path.string());
}

} // namespace quorvel
