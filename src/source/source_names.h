#pragma once

#include "data/source_tables.h"

#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace quorvel {

// The names an assembler source gives to RAM addresses and to the OS's flag
// bytes and bits, from ramaddrs.txt and iyflags.txt. Where several rows share
// an address or an offset, the first one in the file names it.
class SourceNames {
public:
    SourceNames() = default;
    SourceNames(std::vector<RamAddress> ram, std::vector<IyFlag> flags);

    const RamAddress* ramName(std::uint16_t address) const;
    // The flag byte at (iy+offset).
    const IyFlag* group(int offset) const;
    // The named bit of the flag byte at (iy+offset).
    const IyFlag* flag(int offset, int bit) const;

private:
    std::vector<RamAddress> ram_;
    std::vector<IyFlag> flags_;
    std::unordered_map<std::uint16_t, std::size_t> ramByAddress_;
    std::unordered_map<int, std::size_t> groupByOffset_;
    std::unordered_map<int, std::size_t> flagByOffsetAndBit_;
};

// Reads ramaddrs.txt and iyflags.txt from folder (the executables' folder, where
// the build puts them). Throws DataFileError naming the file, line and problem.
SourceNames loadSourceNames(const std::filesystem::path& folder);

} // namespace quorvel
