#pragma once

#include "core/command_set.h"
#include "core/entry_points.h"
#include "decompiler/listing.h"

#include <cstdint>
#include <string_view>

namespace quorvel {

// The outcome of walking a whole program text: its lines, or the byte at which
// no instruction fitted.
struct DecompileResult {
    ListingRecords lines;
    // 1-based byte position where decoding stopped; 0 when the whole text decoded.
    std::int64_t failedByte = 0;

    bool succeeded() const { return failedByte == 0; }
};

// Walks programText (already upper-cased) from its first byte: at each byte the
// longest of 4, 3, 2 and 1 bytes that exactly one command matches is taken, and
// 3-byte ROM calls are named from the entry points. A last unpaired digit is
// ignored. Stops at the first byte nothing explains; never skips or backtracks.
// Throws TableRowError when the command table has a row the decoder cannot use.
DecompileResult decompile(std::string_view programText, const CommandSet& commands,
                          const EntryPointSet& entryPoints);

} // namespace quorvel
