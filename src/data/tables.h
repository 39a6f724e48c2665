#pragma once

#include "data/item_reader.h"
#include "data/records.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvel {

// A table of records numbered from 1 in file order, with its 16-bit count.
template <class Record>
class Table {
public:
    Table() = default;
    // rows holds at most MaxRecords records (the reader sees to that).
    explicit Table(std::vector<Record> rows) : rows_(std::move(rows)) {}

    std::int16_t count() const { return static_cast<std::int16_t>(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    const Record& row(int number) const { return rows_[static_cast<std::size_t>(number - 1)]; }
    const std::vector<Record>& rows() const { return rows_; }

private:
    std::vector<Record> rows_;
};

using CommandTable = Table<CommandRecord>;
using EntryTable = Table<EntryPointRecord>;

inline constexpr const char* CommandFileName = "z80new2.txt";
inline constexpr const char* EntryFileName = "entrydb.txt";

// Read z80new2.txt (six items a record) and entrydb.txt (two items a record).
// Throw DataFileError; a table that is being replaced keeps its rows until a
// read has completed, since the caller only assigns a finished table.
CommandTable readCommandTable(const std::filesystem::path& path);
EntryTable readEntryTable(const std::filesystem::path& path);

CommandTable parseCommandTable(std::string_view bytes, const std::string& fileName);
EntryTable parseEntryTable(std::string_view bytes, const std::string& fileName);

// Size read as a decimal number ("3", " 2 ", "1.5"); nothing for any other text.
std::optional<double> parseSize(std::string_view size);

} // namespace quorvel
