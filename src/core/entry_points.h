#pragma once

#include "data/tables.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    // The Name of the first row whose Address is address as the listing writes
    // it ("4540h"), the same row LookupEntryPoint names; nullptr when none is.
    const std::string* nameAt(std::uint16_t address) const;

private:
    // The first row whose Address is address; 0 when none is.
    int rowWithAddress(std::string_view address) const;

    // An address of up to five characters (every one a lookup can match) packed
    // with its length into one number; sorted, first rows first, so that
    // start-up builds one array instead of a node for each of the 1,600 entries.
    static std::uint64_t packed(std::string_view address);

    EntryTable table_;
    std::vector<std::pair<std::uint64_t, int>> rowsByAddress_;
};

} // namespace quorvel
