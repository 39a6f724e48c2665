// A data file of any content read as the command table and as the entry-point
// table, then used as the program uses them: decoding, encoding, searching, a
// decompile walk and ROM-call naming. Rows the decoder cannot use must come
// back as TableRowError, nothing worse, and the indexed lookups must answer
// exactly as comparing every row in table order does.

#include "core/text.h"
#include "decompiler/decompile.h"
#include "fuzz_support.h"
#include "search/matches.h"

#include <cmath>
#include <optional>

using namespace quorvel;
using quorvel::fuzzing::asText;

namespace {

// Enough rows to reach every kind of row; a table of thousands adds nothing
// but time per input.
constexpr int RowsTried = 64;

const std::string& byteField(const CommandRecord& row, int number)
{
    switch (number) {
    case 1: return row.Byte1;
    case 2: return row.Byte2;
    case 3: return row.Byte3;
    default: return row.Byte4;
    }
}

// FindCmd as its comment tells it, one row after another: a row matches a text
// twice its Size long whose every byte field reached by the text is equal to
// the row's, or is a placeholder that field allows.
struct Decoded {
    std::int32_t result = -1;
    int row = 0;
    int badRow = 0; // a row whose Size is no number: every call fails naming it
};

Decoded decodeRowByRow(const CommandTable& table, std::string_view text)
{
    Decoded decoded;
    for (int number = 1; number <= table.count(); ++number) {
        const CommandRecord& row = table.row(number);
        const std::optional<double> size = parseSize(row.Size);
        if (!size) {
            decoded.badRow = number;
            return decoded;
        }
        if (2 * *size != static_cast<double>(text.size()))
            continue;
        bool matches = true;
        for (int field = 1; field <= 4 && matches; ++field) {
            if (field > 1 && text.size() <= static_cast<std::size_t>(2 * field - 1))
                continue;
            const std::string& value = byteField(row, field);
            const bool placeholder = (field == 2 && value == "XX") ||
                                     (field == 3 && (value == "XX" || value == "YY")) ||
                                     (field == 4 && value == "YY");
            if (!placeholder && value != mid(text, static_cast<std::size_t>(2 * field - 1), 2))
                matches = false;
        }
        if (!matches)
            continue;
        if (decoded.row == 0)
            decoded.row = number;
        decoded.result = decoded.result == -1 ? 1 : 0;
    }
    return decoded;
}

void checkDecoding(const CommandSet& commands, std::string_view text)
{
    const Decoded expected = decodeRowByRow(commands.table(), text);
    std::string command = "untouched";
    try {
        const std::int32_t result = commands.FindCmd(text, command);
        QUORVEL_CHECK(expected.badRow == 0);
        QUORVEL_CHECK(result == expected.result);
        if (result != 1)
            QUORVEL_CHECK(command == "untouched");
        else
            QUORVEL_CHECK(command.starts_with(commands.table().row(expected.row).Mnemonic.substr(
                0, commands.table().row(expected.row).Mnemonic.find_first_of("xy"))));
    } catch (const TableRowError& error) {
        QUORVEL_CHECK(error.row() == expected.badRow);
    }
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The start of the last run of digits hex digits followed by "h", if any.
std::optional<std::size_t> lastOperand(std::string_view text, std::size_t digits)
{
    std::optional<std::size_t> found;
    for (std::size_t start = 0; start + digits < text.size(); ++start) {
        bool operand = text[start + digits] == 'h';
        for (std::size_t i = 0; i < digits && operand; ++i)
            operand = isHex(text[start + i]);
        if (operand)
            found = start;
    }
    return found;
}

// AsmToOP as its comment tells it: the last operand written as four (else two)
// hex digits and "h" stands for "yyxx" (else "xx"); the last row whose Mnemonic
// is the text so written gives the opcode, its byte fields with the operand
// put in, cut to Size bytes.
void checkEncoding(const CommandSet& commands, std::string_view text)
{
    std::string key(text);
    std::string low;
    std::string high;
    if (const auto word = lastOperand(text, 4)) {
        high = text.substr(*word, 2);
        low = text.substr(*word + 2, 2);
        key.replace(*word, 5, "yyxx");
    } else if (const auto byte = lastOperand(text, 2)) {
        low = text.substr(*byte, 2);
        key.replace(*byte, 3, "xx");
    }
    const CommandTable& table = commands.table();
    int last = 0;
    int firstBad = 0;
    for (int number = 1; number <= table.count(); ++number) {
        const CommandRecord& row = table.row(number);
        if (row.Mnemonic != key)
            continue;
        last = number;
        const std::optional<double> size = parseSize(row.Size);
        if ((!size || *size < 0) && firstBad == 0)
            firstBad = number;
    }

    std::string opcode = "untouched";
    try {
        const std::int16_t result = commands.AsmToOP(text, opcode);
        QUORVEL_CHECK(firstBad == 0);
        QUORVEL_CHECK(result == (last != 0 ? 1 : 0));
        if (last == 0) {
            QUORVEL_CHECK(opcode.empty());
            return;
        }
    } catch (const TableRowError& error) {
        QUORVEL_CHECK(error.row() == firstBad);
        return;
    }
    const CommandRecord& row = table.row(last);
    std::string expected = row.Byte1;
    expected += row.Byte2 == "XX" ? low : row.Byte2;
    expected += row.Byte3 == "XX" ? low : row.Byte3 == "YY" ? high : row.Byte3;
    expected += row.Byte4 == "YY" ? high : row.Byte4;
    const double digits = 2 * std::trunc(*parseSize(row.Size));
    if (digits < static_cast<double>(expected.size()))
        expected.resize(static_cast<std::size_t>(digits));
    QUORVEL_CHECK(opcode == expected);
}

void useCommandTable(const CommandSet& commands, std::string_view input)
{
    const CommandTable& table = commands.table();
    const int rows = std::min<int>(table.count(), RowsTried);
    std::string program;
    for (int number = 1; number <= rows; ++number) {
        const CommandRecord& row = table.row(number);
        checkEncoding(commands, row.Mnemonic);
        const std::string fields = row.Byte1 + row.Byte2 + row.Byte3 + row.Byte4;
        std::string filled = fields;
        for (char& c : filled)
            if (c == 'X' || c == 'Y')
                c = 'A';
        program += filled;
        checkDecoding(commands, fields);
        checkDecoding(commands, filled);
        const std::string_view prefix = std::string_view(row.Mnemonic).substr(0, 3);
        for (const SearchMatch& match : listMatches(table, prefix))
            QUORVEL_CHECK(match.command.starts_with(prefix));
    }
    // Texts of every decodable length taken from the input itself.
    const std::string_view head = input.substr(0, 64);
    for (std::size_t length = 1; length <= 8; ++length)
        for (std::size_t start = 0; start + length <= head.size(); start += 3)
            checkDecoding(commands, head.substr(start, length));
    for (std::size_t start = 0; start < head.size(); start += 7)
        checkEncoding(commands, head.substr(start, 16));

    try {
        const DecompileResult result = decompile(program, commands, EntryPointSet());
        QUORVEL_CHECK(result.failedByte >= 0 &&
                      result.failedByte <= static_cast<std::int64_t>(program.size() / 2));
    } catch (const TableRowError& error) {
        QUORVEL_CHECK(error.row() >= 1 && error.row() <= table.count());
    }
}

// LookupEntryPoint as its comment tells it: the first row whose Address is
// characters 8 to 12 of the text.
void checkNaming(const EntryPointSet& entryPoints, const std::string& text)
{
    const EntryTable& table = entryPoints.table();
    int first = 0;
    for (int number = 1; number <= table.count() && first == 0; ++number)
        if (table.row(number).Address == mid(text, 8, 5))
            first = number;
    std::string named = "untouched";
    QUORVEL_CHECK(entryPoints.LookupEntryPoint(text, named) == (first != 0 ? 1 : 0));
    QUORVEL_CHECK(named == (first != 0 ? "b_call(" + table.row(first).Name + ")" : "untouched"));
}

void useEntryTable(const EntryPointSet& entryPoints, std::string_view input)
{
    const EntryTable& table = entryPoints.table();
    const int rows = std::min<int>(table.count(), RowsTried);
    for (int number = 1; number <= rows; ++number)
        checkNaming(entryPoints, "b_call(" + table.row(number).Address + ")");
    for (std::size_t start = 0; start + 12 <= input.size() && start < 64; start += 5)
        checkNaming(entryPoints, std::string(input.substr(start, 13)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = asText(data, size);
    try {
        useCommandTable(CommandSet(parseCommandTable(bytes, CommandFileName)), bytes);
    } catch (const DataFileError&) {
    }
    try {
        useEntryTable(EntryPointSet(parseEntryTable(bytes, EntryFileName)), bytes);
    } catch (const DataFileError&) {
    }
    return 0;
}
