#pragma once

#include "data/equates.h"
#include "data/source_tables.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvel {

// The names an assembler source gives to numbers: RAM addresses and the OS's
// flag bytes and bits (ramaddrs.txt, iyflags.txt), and the SDK include's names
// (equates.txt: ROM calls, key and scan codes, restart vectors). Where several
// names share a value, the first one in its file names it.
class SourceNames {
public:
    SourceNames() = default;
    SourceNames(std::vector<RamAddress> ram, std::vector<IyFlag> flags, std::vector<Equate> equates = {});

    const RamAddress* ramName(std::uint16_t address) const;
    // The closest named RAM address at or below address, at most MaxRamOffset
    // below it: "plotSScreen" for plotSScreen+245.
    const RamAddress* ramBase(std::uint16_t address) const;
    static constexpr unsigned MaxRamOffset = 768;
    // The flag byte at (iy+offset).
    const IyFlag* group(int offset) const;
    // The named bit of the flag byte at (iy+offset).
    const IyFlag* flag(int offset, int bit) const;

    // The SDK include's name of a ROM call ("_PutS"), a key code _GetKey
    // returns ("kEnter"), a scan code _GetCSC returns ("skEnter"), a restart
    // vector ("rFINDSYM"); nullptr when it has none.
    const std::string* romCall(std::uint16_t address) const;
    const std::string* keyCode(std::uint8_t code) const;
    const std::string* scanCode(std::uint8_t code) const;
    const std::string* restart(std::uint8_t vector) const;
    const EquateSet& equates() const { return equates_; }

private:
    std::vector<RamAddress> ram_;
    std::vector<IyFlag> flags_;
    EquateSet equates_;
    std::unordered_map<std::uint16_t, std::size_t> ramByAddress_;
    std::map<std::uint16_t, std::size_t> ramInOrder_;
    std::unordered_map<int, std::size_t> groupByOffset_;
    std::unordered_map<int, std::size_t> flagByOffsetAndBit_;
    std::unordered_map<std::uint16_t, std::string> romCalls_;
    std::unordered_map<std::uint16_t, std::string> keys_;
    std::unordered_map<std::uint16_t, std::string> scanCodes_;
    std::unordered_map<std::uint16_t, std::string> restarts_;
};

// Reads ramaddrs.txt, iyflags.txt and, where it is there, equates.txt from
// folder (the executables' folder, where the build puts them). Throws
// DataFileError naming the file, line and problem.
SourceNames loadSourceNames(const std::filesystem::path& folder);

} // namespace quorvel
