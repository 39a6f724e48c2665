#pragma once

// The assembler source of a program as the window and quorvel-cli write it,
// with the committed data files beside the test program: the tables, ROM-call
// names, RAM addresses and IY flags. For tests that link the source library.

#include "core/executable_folder.h"
#include "data_files/committed_tables.h"
#include "source/assembler_source.h"
#include "source/source_names.h"

#include <string>

namespace quorvel::testing_support {

inline const SourceNames& committedNames()
{
    static const SourceNames names = loadSourceNames(executableFolder());
    return names;
}

inline std::string sourceOf(const std::string& digits)
{
    return assemblerSource(digits, {committedCommands(), committedEntryPoints(), committedNames()});
}

} // namespace quorvel::testing_support
