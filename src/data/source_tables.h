#pragma once

#include "data/item_reader.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// One row of ramaddrs.txt: a named TI-83 Plus RAM address ("plotSScreen", 9340h).
struct RamAddress {
    std::string name;
    std::uint16_t address = 0;
};

// One row of iyflags.txt: a flag byte of the OS at (iy+offset), IY holding
// `flags`, and one of its bits; flag is empty and bit -1 for a group whose
// bits have no names.
struct IyFlag {
    std::string group;
    int offset = 0;
    std::string flag;
    int bit = -1;
};

inline constexpr const char* RamFileName = "ramaddrs.txt";
inline constexpr const char* IyFlagFileName = "iyflags.txt";

// Read ramaddrs.txt ("name","9340h") and iyflags.txt ("group","5","flag","3"),
// in file order. Throw DataFileError naming the file, the line and the problem
// when a record is incomplete or an item is not what the assembler source
// needs: a symbol name, four hex digits and "h", an offset from 0 to 127, a
// bit from 0 to 7.
std::vector<RamAddress> readRamAddresses(const std::filesystem::path& path);
std::vector<IyFlag> readIyFlags(const std::filesystem::path& path);

std::vector<RamAddress> parseRamAddresses(std::string_view bytes, const std::string& fileName);
std::vector<IyFlag> parseIyFlags(std::string_view bytes, const std::string& fileName);

} // namespace quorvel
