/*
 * Holds lookup tables that turn numbers into names for a written source. The constructor sorts
 * each equate by its name pattern and value into ROM calls, key and scan codes, restart vectors,
 * error-handler routines or more RAM names, groups include names per include for shell routines,
 * then indexes the RAM and flag lists. Lookups return pointers into members, valid while the
 * object lives. loadSourceNames reads the files, of which equates and includes are optional.
 */
#include "source/source_names.h"
#include "core/platform.h"
#include "core/text.h"

#include <cctype>

namespace quorvel {

namespace {

// A name of the include that starts with prefix and goes on with a capital or a digit ("kEnter", "skDel", "rFINDSYM").
bool named(const std::string& name, std::string_view prefix)
{
    // At least one byte must follow prefix: "kEnter" with "k" matches ('E'), while "key" and "k"
    // do not.
    return name.size() > prefix.size() && name.starts_with(prefix) &&
           (std::isupper(static_cast<unsigned char>(name[prefix.size()])) ||
            std::isdigit(static_cast<unsigned char>(name[prefix.size()])));
}

} // namespace

SourceNames::SourceNames(std::vector<RamAddress> ram, std::vector<IyFlag> flags, std::vector<Equate> equates,
                         const std::vector<IncludeNames>& includes)
    : ram_(std::move(ram)), flags_(std::move(flags))
{
    // The first spelling of each name among all the includes, case aside.
    std::unordered_map<std::string, std::string> spelling;
    // emplace keeps the first spelling: after "ionPutSprite", a later "ionputsprite" maps to
    // "ionPutSprite".
    for (const IncludeNames& include : includes)
        for (const Equate& equate : include.names)
            spelling.emplace(lowerCased(equate.name), equate.name);
    for (const IncludeNames& include : includes) {
        // spelling.at cannot miss, since the first loop entered every name of every include.
        for (const Equate& equate : include.names)
            if (platform::isShellLibrary(equate.value))
                shellRoutines_[include.include].push_back({equate.value, spelling.at(lowerCased(equate.name))});
    }

    // Key and scan codes come in blocks of their own; a lone name that looks
    // like one ("kOffPressed", a flag bit) names something else.
    const auto inBlock = [&equates](std::size_t i, std::string_view prefix) {
        // A name counts only with a like-named neighbour, so a lone "kOffPressed" between other
        // names is dropped.
        return (i > 0 && named(equates[i - 1].name, prefix)) ||
               (i + 1 < equates.size() && named(equates[i + 1].name, prefix));
    };
    for (std::size_t i = 0; i < equates.size(); ++i) {
        const Equate& equate = equates[i];
        const std::string& name = equate.name;
        if (name.starts_with("_"))
            romCalls_.emplace(equate.value, name);
        else if (named(name, "sk") && equate.value < 0x100) {
            if (inBlock(i, "sk"))
                scanCodes_.emplace(equate.value, name);
        } else if (named(name, "k") && equate.value < 0x100) {
            if (inBlock(i, "k"))
                keys_.emplace(equate.value, name);
        }
        else if (named(name, "r") && equate.value < 0x40 && equate.value % 8 == 0)
            restarts_.emplace(equate.value, name);
        else if (equate.value == platform::PushErrorHandler || equate.value == platform::PopErrorHandler) {
            // Of the names with these values, the routines' own ("APP_PUSH_ERRORH").
            if (name.find("ERRORH") != std::string::npos)
                fixedRoutines_.emplace(equate.value, name);
        }
        else if (equate.value >= platform::RamStart && std::isalpha(static_cast<unsigned char>(name[0])))
            ram_.push_back({name, equate.value});
    }
    // Moved only after the loop, since equate and name refer into equates.
    equates_ = EquateSet(std::move(equates));
    for (std::size_t i = 0; i < ram_.size(); ++i) {
        // emplace keeps the first index per address, so ramaddrs.txt entries win over equates.txt
        // names appended above.
        ramByAddress_.emplace(ram_[i].address, i);
        ramInOrder_.emplace(ram_[i].address, i);
    }
    for (std::size_t i = 0; i < flags_.size(); ++i) {
        groupByOffset_.emplace(flags_[i].offset, i);
        // Entries with a negative bit sit only in groupByOffset_. Offset 9, bit 3 gives key 75.
        if (flags_[i].bit >= 0)
            flagByOffsetAndBit_.emplace(flags_[i].offset * 8 + flags_[i].bit, i);
    }
}

const RamAddress* SourceNames::ramName(std::uint16_t address) const
{
    const auto found = ramByAddress_.find(address);
    return found == ramByAddress_.end() ? nullptr : &ram_[found->second];
}

const RamAddress* SourceNames::ramBase(std::uint16_t address) const
{
    // upper_bound then one step back gives the greatest address at or below. With entries 8000h
    // and 8400h, 8405h gives 8400h (offset 5), and 7FFFh gives nullptr.
    auto found = ramInOrder_.upper_bound(address);
    if (found == ramInOrder_.begin())
        return nullptr;
    --found;
    if (static_cast<unsigned>(address - found->first) > MaxRamOffset)
        return nullptr;
    return &ram_[found->second];
}

const IyFlag* SourceNames::group(int offset) const
{
    const auto found = groupByOffset_.find(offset);
    return found == groupByOffset_.end() ? nullptr : &flags_[found->second];
}

const IyFlag* SourceNames::flag(int offset, int bit) const
{
    const auto found = flagByOffsetAndBit_.find(offset * 8 + bit);
    return found == flagByOffsetAndBit_.end() ? nullptr : &flags_[found->second];
}

namespace {

const std::string* lookUp(const std::unordered_map<std::uint16_t, std::string>& names, std::uint16_t value)
{
    const auto found = names.find(value);
    return found == names.end() ? nullptr : &found->second;
}

} // namespace

const std::string* SourceNames::romCall(std::uint16_t address) const { return lookUp(romCalls_, address); }
const std::string* SourceNames::keyCode(std::uint8_t code) const { return lookUp(keys_, code); }
const std::string* SourceNames::scanCode(std::uint8_t code) const { return lookUp(scanCodes_, code); }
const std::string* SourceNames::restart(std::uint8_t vector) const { return lookUp(restarts_, vector); }
const std::string* SourceNames::fixedRoutine(std::uint16_t address) const { return lookUp(fixedRoutines_, address); }

const std::string* SourceNames::shellRoutine(std::span<const std::string_view> includes, std::uint16_t address,
                                             std::string_view prefix) const
{
    for (const std::string_view include : includes) {
        const auto found = shellRoutines_.find(include);
        if (found == shellRoutines_.end())
            continue;
        const std::string* first = nullptr;
        for (const ShellRoutine& routine : found->second) {
            if (routine.address != address)
                continue;
            // prefix is compared with the lowercased name, so only a lowercase prefix can match.
            // An include that names address ends the search even when no name has the prefix.
            if (!prefix.empty() && lowerCased(routine.name).starts_with(prefix))
                return &routine.name;
            if (!first)
                first = &routine.name;
        }
        if (first)
            return first;
    }
    return nullptr;
}

SourceNames loadSourceNames(const std::filesystem::path& folder)
{
    std::vector<RamAddress> ram = readRamAddresses(folder / RamFileName);
    std::vector<IyFlag> flags = readIyFlags(folder / IyFlagFileName);
    // The SDK names are an addition: a folder without them still names RAM and flags.
    std::vector<Equate> equates;
    // Without these files the lists stay empty and the constructor adds no SDK or shell names.
    if (std::filesystem::exists(folder / EquatesFileName))
        equates = readEquates(folder / EquatesFileName);
    // The shells' includes name their libraries' routines.
    std::vector<IncludeNames> includes;
    if (std::filesystem::exists(folder / IncludesFileName))
        includes = readIncludeNames(folder / IncludesFileName);
    return SourceNames(std::move(ram), std::move(flags), std::move(equates), includes);
}

} // namespace quorvel
