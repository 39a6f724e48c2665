#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// One name of the TI-83 Plus SDK include (ti83plus.inc) and its value: ROM
// calls, RAM addresses, flags, key and scan codes, tokens, restart vectors,
// ports. Names keep the include's spelling ("kEnter", "tasmCmp", "_PutS").
struct Equate {
    std::string name;
    std::uint16_t value = 0;
};

inline constexpr const char* EquatesFileName = "equates.txt";

// Every name of equates.txt ("kEnter","0005h"), in file order. Throws
// DataFileError naming the file, the line and the problem for a record that is
// not a symbol name and four hex digits with "h".
std::vector<Equate> readEquates(const std::filesystem::path& path);
std::vector<Equate> parseEquates(std::string_view bytes, const std::string& fileName);

inline constexpr const char* IncludesFileName = "includes.txt";

// The names of the includes an assembler knows without their files
// (includes.txt: "ion","ionRandom","9D5Ah"): the community's ti83plus.inc
// names the SDK's list lacks ("ti83plus": LCDinstPort, LCD_BUSY_QUICK) and the
// shells' includes ("ion", "mirage", "dcs"), each in file order.
struct IncludeNames {
    std::string include;
    std::vector<Equate> names;
};
// Throws DataFileError naming the file, the line and the problem.
std::vector<IncludeNames> parseIncludeNames(std::string_view bytes, const std::string& fileName);
std::vector<IncludeNames> readIncludeNames(const std::filesystem::path& path);

// The names looked up as TI assemblers look them up, without regard to case;
// where two names differ only in case, the first in file order is found.
class EquateSet {
public:
    EquateSet() = default;
    explicit EquateSet(std::vector<Equate> equates);

    const Equate* find(std::string_view name) const;
    const std::vector<Equate>& all() const { return equates_; }

private:
    std::vector<Equate> equates_;
    std::vector<std::uint32_t> byFoldedName_; // indexes into equates_, sorted by lower-case name
};

} // namespace quorvel
