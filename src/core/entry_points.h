#pragma once

#include "data/tables.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
    // Lets the address be looked up as a view into the decoded text, without a copy.
    struct AddressHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    EntryTable table_;
    std::unordered_map<std::string, int, AddressHash, std::equal_to<>> firstRowByAddress_;
};

} // namespace quorvel
