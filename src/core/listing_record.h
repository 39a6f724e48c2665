#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// One numbered line of the program: an instruction and its bytes. The
// decompile walk makes them; Compiler mode's line editing builds them.
struct ListingRecord {
    std::int32_t LineNumber = 0;
    std::string AsmCommand;
    std::string OpCode;

    bool operator==(const ListingRecord&) const = default;
};

using ListingRecords = std::vector<ListingRecord>;

} // namespace quorvel
