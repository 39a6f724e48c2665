// A data file of any content read as the command table and as the entry-point
// table, then used as the program uses them: decoding, encoding, searching,
// a decompile walk and ROM-call naming. Rows the decoder cannot use must be
// reported as TableRowError, nothing worse.

#include "decompiler/decompile.h"
#include "fuzz_support.h"
#include "search/matches.h"

using namespace quorvel;
using quorvel::fuzzing::asText;

namespace {

// Enough rows to reach every kind of row; a table of thousands adds nothing
// but time per input.
constexpr int RowsTried = 64;

void useCommandTable(const CommandSet& commands)
{
    const CommandTable& table = commands.table();
    const int rows = std::min<int>(table.count(), RowsTried);
    std::string program;
    for (int number = 1; number <= rows; ++number) {
        const CommandRecord& row = table.row(number);
        std::string opcode;
        try {
            commands.AsmToOP(row.Mnemonic, opcode);
        } catch (const TableRowError& error) {
            QUORVEL_CHECK(error.row() >= 1 && error.row() <= table.count());
        }
        std::string bytes = row.Byte1 + row.Byte2 + row.Byte3 + row.Byte4;
        for (char& c : bytes)
            if (c == 'X' || c == 'Y')
                c = 'A';
        program += bytes;
        std::string command;
        try {
            const std::int32_t found = commands.FindCmd(bytes, command);
            QUORVEL_CHECK(found >= -1 && found <= 1);
        } catch (const TableRowError& error) {
            QUORVEL_CHECK(error.row() >= 1 && error.row() <= table.count());
        }
        const std::string_view prefix = std::string_view(row.Mnemonic).substr(0, 3);
        for (const SearchMatch& match : listMatches(table, prefix))
            QUORVEL_CHECK(match.command.starts_with(prefix));
    }
    try {
        const DecompileResult result = decompile(program, commands, EntryPointSet());
        QUORVEL_CHECK(result.failedByte >= 0 &&
                      result.failedByte <= static_cast<std::int64_t>(program.size() / 2));
    } catch (const TableRowError& error) {
        QUORVEL_CHECK(error.row() >= 1 && error.row() <= table.count());
    }
}

void useEntryTable(const EntryPointSet& entryPoints)
{
    const EntryTable& table = entryPoints.table();
    const int rows = std::min<int>(table.count(), RowsTried);
    for (int number = 1; number <= rows; ++number) {
        std::string text = "b_call(" + table.row(number).Address + ")";
        QUORVEL_CHECK(entryPoints.LookupEntryPoint(text, text) == 1 || table.row(number).Address.size() != 5);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = asText(data, size);
    try {
        useCommandTable(CommandSet(parseCommandTable(bytes, CommandFileName)));
    } catch (const DataFileError&) {
    }
    try {
        useEntryTable(EntryPointSet(parseEntryTable(bytes, EntryFileName)));
    } catch (const DataFileError&) {
    }
    return 0;
}
