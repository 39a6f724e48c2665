#include "core/entry_points.h"

#include "core/text.h"

namespace quorvel {

EntryPointSet::EntryPointSet(EntryTable table) : table_(std::move(table))
{
    for (int row = 1; row <= table_.count(); ++row)
        firstRowByAddress_.try_emplace(table_.row(row).Address, row);
}

std::int32_t EntryPointSet::LookupEntryPoint(const std::string& decodedText,
                                             std::string& namedText) const
{
    const auto found = firstRowByAddress_.find(mid(decodedText, 8, 5));
    if (found == firstRowByAddress_.end())
        return 0;
    // decodedText may be namedText: it is not read again past this point.
    namedText.assign("b_call(").append(table_.row(found->second).Name).append(")");
    return 1;
}

} // namespace quorvel
