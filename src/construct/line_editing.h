#pragma once

#include "core/listing_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// A line number typed into a box, when it is a whole number from 1 to highest
// (blanks around it allowed).
std::optional<std::int32_t> lineNumber(std::string_view text, std::int64_t highest);

// The lines with record put in as line number (1 to size + 1; later lines move
// down), or with line number (1 to size) taken out; every LineNumber is its
// position afterwards.
ListingRecords withLineInserted(const ListingRecords& lines, std::int32_t number, ListingRecord record);
ListingRecords withLineDeleted(const ListingRecords& lines, std::int32_t number);

// The program text of the lines: their opcodes one after another.
std::string programText(const ListingRecords& lines);

} // namespace quorvel
