/*
 * Reads the command file, then the entry-point file, from one folder, then builds both sets from
 * the tables read.
 */
#include "core/program_tables.h"

#include "data/tables.h"

#include <system_error>

namespace quorvel {

ProgramTables loadProgramTables(const std::filesystem::path& folder)
{
    CommandTable commands = readCommandTable(folder / CommandFileName);
    EntryTable entries = readEntryTable(folder / EntryFileName);
    return {CommandSet(std::move(commands)), EntryPointSet(std::move(entries))};
}

} // namespace quorvel
