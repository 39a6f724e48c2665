#pragma once

// Shared by the fuzz targets: the real data files, and a check that stops the
// run (so that libFuzzer keeps the input) when a promise of the code is broken.

#include "core/command_set.h"
#include "core/entry_points.h"
#include "core/executable_folder.h"
#include "core/program_tables.h"
#include "core/text.h"
#include "data/tables.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string_view>

namespace quorvel::fuzzing {

inline std::string_view asText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void broken(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

#define QUORVEL_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::quorvel::fuzzing::broken(#condition, __FILE__, __LINE__))

// z80new2.txt and entrydb.txt as the program reads them: beside the executable,
// where the build copies them. Read once per process.
inline const ProgramTables& realTables()
{
    static const ProgramTables tables = [] {
        try {
            return loadProgramTables(executableFolder());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "cannot read the data files beside the fuzz target: %s\n",
                         error.what());
            std::exit(2);
        }
    }();
    return tables;
}

inline bool isUpperHex(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), isUpperHexDigit);
}

} // namespace quorvel::fuzzing
