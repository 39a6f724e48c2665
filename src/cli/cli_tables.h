#pragma once

#include "cli/output.h"
#include "core/program_tables.h"
#include "data/item_reader.h"

#include <filesystem>
#include <string>
#include <optional>
#include <system_error>

namespace quorvel::cli {

// One data file beside quorvel-cli, read by read(path); nothing, after a
// message naming the file and the problem, when it is missing or unreadable.
template <class Result, class Read>
std::optional<Result> loadDataFile(const std::filesystem::path& path, Read read)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        errorLine("data file " + path.string() + " is missing; it belongs beside quorvel-cli");
        return std::nullopt;
    }
    try {
        return read(path);
    } catch (const DataFileError& failure) {
        errorLine(std::string("data file ") + failure.what());
        return std::nullopt;
    }
}

// The command table and, when asked for, the entry-point table beside
// quorvel-cli; nothing, after a message, when one cannot be had. Commands that
// name no ROM calls leave entrydb.txt unread, for a quicker start.
std::optional<ProgramTables> loadTables(const std::filesystem::path& folder, bool withEntryPoints);

} // namespace quorvel::cli
