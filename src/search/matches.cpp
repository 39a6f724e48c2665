/*
 * Scans the command table once in order, keeping each row whose Mnemonic has searchText as a
 * prefix and joining its first Size byte fields into the opcode.
 */
#include "search/matches.h"

namespace quorvel {

std::vector<SearchMatch> listMatches(const CommandTable& table, std::string_view searchText)
{
    std::vector<SearchMatch> matches;
    for (const CommandRecord& record : table.rows()) {
        if (!std::string_view(record.Mnemonic).starts_with(searchText))
            continue;
        SearchMatch& match = matches.emplace_back(SearchMatch{record.Mnemonic, {}});
        const std::optional<double> size = parseSize(record.Size);
        // A row with an unreadable Size or one outside 1 to 4 stays listed, with an empty opcode.
        if (!size || (*size != 1 && *size != 2 && *size != 3 && *size != 4))
            continue;
        const std::string* fields[] = {&record.Byte1, &record.Byte2, &record.Byte3, &record.Byte4};
        for (int i = 0; i < static_cast<int>(*size); ++i)
            match.opCode += *fields[i];
    }
    return matches;
}

} // namespace quorvel
