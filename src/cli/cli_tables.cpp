/*
 * Reads the command table from the given folder and, only when withEntryPoints is set, the
 * entry-point table; if either cannot be had the result is empty, after loadDataFile's message
 * naming the file.
 */
#include "cli/cli_tables.h"

namespace quorvel::cli {

std::optional<ProgramTables> loadTables(const std::filesystem::path& folder, bool withEntryPoints)
{
    std::optional<CommandTable> commands = loadDataFile<CommandTable>(folder / CommandFileName, readCommandTable);
    if (!commands)
        return std::nullopt;
    ProgramTables tables{CommandSet(std::move(*commands)), {}};
    if (withEntryPoints) {
        std::optional<EntryTable> entries = loadDataFile<EntryTable>(folder / EntryFileName, readEntryTable);
        if (!entries)
            return std::nullopt;
        tables.entryPoints = EntryPointSet(std::move(*entries));
    }
    return tables;
}

} // namespace quorvel::cli
