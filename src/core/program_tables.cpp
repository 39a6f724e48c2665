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

std::vector<std::string> missingDataFiles(const std::filesystem::path& folder,
                                          std::initializer_list<const char*> names)
{
    std::vector<std::string> missing;
    for (const char* name : names) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(folder / name, error))
            missing.emplace_back(name);
    }
    return missing;
}

} // namespace quorvel
