#pragma once

#include "core/command_set.h"
#include "core/entry_points.h"

#include <initializer_list>

namespace quorvel::testing_support {

inline CommandSet commandSet(std::initializer_list<CommandRecord> rows)
{
    return CommandSet(CommandTable(std::vector<CommandRecord>(rows)));
}

inline EntryPointSet entryPointSet(std::initializer_list<EntryPointRecord> rows)
{
    return EntryPointSet(EntryTable(std::vector<EntryPointRecord>(rows)));
}

// The two rows every table of the program is built around.
inline const CommandRecord LoadA{"ld a,xx", "2", "3E", "XX", "", ""};
inline const CommandRecord RomCall{"b_call(yyxx)", "3", "EF", "XX", "YY", ""};

} // namespace quorvel::testing_support
