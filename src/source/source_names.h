#pragma once

#include "data/equates.h"
#include "data/source_tables.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string_view>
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
    SourceNames(std::vector<RamAddress> ram, std::vector<IyFlag> flags, std::vector<Equate> equates = {},
                const std::vector<IncludeNames>& includes = {});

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
    // The SDK's name of a routine of the OS at a fixed address that programs
    // call directly ("APP_PUSH_ERRORH" for call 59h).
    const std::string* fixedRoutine(std::uint16_t address) const;
    const EquateSet& equates() const { return equates_; }

    // The name a shell's include ("ion", "mirage", "dcs") gives a routine of
    // its library, at 4000h-7FFFh or among Ion's vectors from 96BEh: from the
    // first of includes that names address, the first of its names there
    // that starts with prefix where one does, else its first; spelled as the
    // includes first spell it ("ionPutSprite" for dcs.inc's "ionputsprite").
    // nullptr when none names it.
    const std::string* shellRoutine(std::span<const std::string_view> includes, std::uint16_t address,
                                    std::string_view prefix = {}) const;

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
    std::unordered_map<std::uint16_t, std::string> fixedRoutines_;
    struct ShellRoutine {
        std::uint16_t address;
        std::string name;
    };
    std::map<std::string, std::vector<ShellRoutine>, std::less<>> shellRoutines_; // by include, in file order
};

// Reads ramaddrs.txt, iyflags.txt and, where they are there, equates.txt and includes.txt from
// folder (the executables' folder, where the build puts them). Throws
// DataFileError naming the file, line and problem.
SourceNames loadSourceNames(const std::filesystem::path& folder);

} // namespace quorvel
