// A data file of any content read as the command table and as the entry-point
// table, then used as the program uses them: decoding, encoding, searching, a
// decompile walk and ROM-call naming. Rows the decoder cannot use must come
// back as TableRowError, nothing worse, and the indexed lookups must answer
// exactly as comparing every row in table order does.

#include "checks.h"
#include "decompiler/decompile.h"
#include "search/matches.h"

#include <algorithm>

using namespace quorvel;
using quorvel::fuzzing::asText;

namespace {

using quorvel::fuzzing::checkDecoding;
using quorvel::fuzzing::checkEncoding;
using quorvel::fuzzing::checkNaming;

// Enough rows to reach every kind of row; a table of thousands adds nothing
// but time per input.
constexpr int RowsTried = 64;

void useCommandTable(const CommandSet& commands, std::string_view input)
{
    const CommandTable& table = commands.table();
    const int rows = std::min<int>(table.count(), RowsTried);
    std::string program;
    for (int number = 1; number <= rows; ++number) {
        const CommandRecord& row = table.row(number);
        std::string opcode;
        checkEncoding(commands, row.Mnemonic, opcode);
        const std::string fields = row.Byte1 + row.Byte2 + row.Byte3 + row.Byte4;
        std::string filled = fields;
        for (char& c : filled)
            if (c == 'X' || c == 'Y')
                c = 'A';
        program += filled;
        std::string command;
        checkDecoding(commands, fields, command);
        checkDecoding(commands, filled, command);
        const std::string_view prefix = std::string_view(row.Mnemonic).substr(0, 3);
        for (const SearchMatch& match : listMatches(table, prefix))
            QUORVEL_CHECK(match.command.starts_with(prefix));
    }
    // Texts of every decodable length taken from the input itself.
    const std::string_view head = input.substr(0, 64);
    std::string text;
    for (std::size_t length = 1; length <= 8; ++length)
        for (std::size_t start = 0; start + length <= head.size(); start += 3)
            checkDecoding(commands, head.substr(start, length), text);
    for (std::size_t start = 0; start < head.size(); start += 7)
        checkEncoding(commands, head.substr(start, 16), text);

    fuzzing::checkWalk(program, commands, EntryPointSet());
    fuzzing::checkWalk(head, commands, EntryPointSet());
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
