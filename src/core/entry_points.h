#pragma once

#include "data/tables.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace quorvel {

// The entry-point table with the ROM-call naming that reads it.
class EntryPointSet {
public:
    EntryPointSet() = default;
    explicit EntryPointSet(EntryTable table);

    const EntryTable& table() const { return table_; }
    std::int16_t EntryCount() const { return table_.count(); }

    // Takes characters 8 to 12 of decodedText (the "4540h" of "b_call(4540h)")
    // and, when a row's Address equals them exactly, sets namedText to
    // "b_call(" + Name + ")" of the first such row and returns 1; else returns 0
    // and leaves namedText alone. The two arguments may be the same string.
    std::int32_t LookupEntryPoint(const std::string& decodedText, std::string& namedText) const;

private:
    EntryTable table_;
    std::unordered_map<std::string, int> firstRowByAddress_;
};

} // namespace quorvel
