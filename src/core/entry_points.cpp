/*
 * Indexes the entry table as a sorted array of packed addresses paired with rows, keeping only the
 * first row for each address, and answers lookups by binary search on it. LookupEntryPoint takes
 * its address from a five-character slice of decoded command text, while nameAt formats a 16-bit
 * value first. Both go through rowWithAddress, so they name the same row.
 */
#include "core/entry_points.h"

#include "core/text.h"

#include <algorithm>

namespace quorvel {

EntryPointSet::EntryPointSet(EntryTable table) : table_(std::move(table))
{
    rowsByAddress_.reserve(table_.rows().size());
    for (int row = 1; row <= table_.count(); ++row) {
        const std::string& address = table_.row(row).Address;
        // Five characters fill 40 bits, below the length byte at bit 56; a longer address would
        // run into it.
        if (address.size() <= 5)
            rowsByAddress_.emplace_back(packed(address), row);
    }
    // Rows in file order within an address, and the first of them kept.
    std::sort(rowsByAddress_.begin(), rowsByAddress_.end());
    // Pairs sort by key then row, so unique keeps the lowest row of each address.
    rowsByAddress_.erase(std::unique(rowsByAddress_.begin(), rowsByAddress_.end(),
                                     [](const auto& a, const auto& b) { return a.first == b.first; }),
                         rowsByAddress_.end());
}

std::uint64_t EntryPointSet::packed(std::string_view address)
{
    // For example, "4540h" packs to 0x0500003435343068.
    std::uint64_t key = 0;
    for (char c : address)
        key = (key << 8) | static_cast<unsigned char>(c);
    // The length in the top bits keeps "0" apart from "\0" + "0".
    return key | (static_cast<std::uint64_t>(address.size()) << 56);
}

int EntryPointSet::rowWithAddress(std::string_view address) const
{
    const std::uint64_t key = packed(address);
    const auto found = std::lower_bound(rowsByAddress_.begin(), rowsByAddress_.end(),
                                        std::pair<std::uint64_t, int>(key, 0));
    return found == rowsByAddress_.end() || found->first != key ? 0 : found->second;
}

std::int32_t EntryPointSet::LookupEntryPoint(const std::string& decodedText,
                                             std::string& namedText) const
{
    const int row = rowWithAddress(mid(decodedText, 8, 5));
    if (row == 0)
        return 0;
    // decodedText may be namedText: it is not read again past this point.
    namedText.assign("b_call(").append(table_.row(row).Name).append(")");
    return 1;
}

const std::string* EntryPointSet::nameAt(std::uint16_t address) const
{
    const int row = rowWithAddress(hexWordNotation(address));
    return row == 0 ? nullptr : &table_.row(row).Name;
}

} // namespace quorvel
