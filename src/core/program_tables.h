#pragma once

#include "core/command_set.h"
#include "core/entry_points.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quorvel {

// The command table and the entry-point table, read from the folder that holds
// z80new2.txt and entrydb.txt (beside the executables).
struct ProgramTables {
    CommandSet commands;
    EntryPointSet entryPoints;
};

// Reads both files whole before either table is built, so that a failure
// leaves nothing half loaded. Throws DataFileError naming the file, the line
// and the problem (a missing file among them).
ProgramTables loadProgramTables(const std::filesystem::path& folder);

} // namespace quorvel
