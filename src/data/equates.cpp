/*
 * Turns the bytes of equates.txt and includes.txt into lists of names with 16-bit values, and
 * builds a lookup over them that ignores case. parseEquates and readEquates reuse the ramaddrs.txt
 * reader, so each record passes the same symbol and address checks before it is moved into an
 * Equate. parseIncludeNames reads three-item records itself and groups them by include. EquateSet
 * keeps the equates in file order beside an index vector sorted by case-folded name, and find
 * searches that index.
 */
#include "data/equates.h"

#include "data/item_reader.h"
#include "data/source_tables.h"

#include <algorithm>

namespace quorvel {

namespace {

char folded(char c)
{
    // Only ASCII A to Z are folded; any other byte, including the bytes of UTF-8 text, compares as
    // it stands.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares two names as TI assemblers do, without regard to case.
int compareFolded(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char x = folded(a[i]);
        const char y = folded(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one name is a prefix of the other, the shorter sorts first, so "ab" comes before "abC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// equates.txt has the form of ramaddrs.txt: a symbol name and four hex digits with "h".
std::vector<Equate> parseEquates(std::string_view bytes, const std::string& fileName)
{
    std::vector<Equate> equates;
    // Each row's name is moved out of the temporary vector, which lives until the loop ends and is
    // not used afterwards.
    for (RamAddress& row : parseRamAddresses(bytes, fileName))
        equates.push_back({std::move(row.name), row.address});
    return equates;
}

std::vector<Equate> readEquates(const std::filesystem::path& path)
{
    std::vector<Equate> equates;
    for (RamAddress& row : readRamAddresses(path))
        equates.push_back({std::move(row.name), row.address});
    return equates;
}

std::vector<IncludeNames> parseIncludeNames(std::string_view bytes, const std::string& fileName)
{
    // The lines' numbers, for the messages: a record is three items on one line.
    std::vector<IncludeNames> includes;
    int line = 0;
    for (const std::vector<std::string>& record : readRecords(bytes, 3, fileName)) {
        ++line;
        const std::string& include = record[0];
        const std::string& name = record[1];
        const std::string& value = record[2];
        // An empty value is not checked here; it fails the digit test below.
        if (include.empty() || name.empty())
            throw DataFileError(fileName, line, "an include and a name are needed");
        std::uint16_t number = 0;
        // The value must be exactly four upper-case hex digits and "h"; "9d5ah" and "9D5A" are
        // both rejected.
        bool digits = value.size() == 5 && value[4] == 'h';
        for (std::size_t i = 0; digits && i < 4; ++i) {
            const char c = value[i];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            digits = digit >= 0;
            // The loop stops at the first bad digit. For "9D5Ah" it adds 9, 13, 5 and 10 in turn,
            // giving 9*4096 + 13*256 + 5*16 + 10 = 40282.
            number = static_cast<std::uint16_t>(number * 16 + (digit < 0 ? 0 : digit));
        }
        if (!digits)
            throw DataFileError(fileName, line, "\"" + value + "\" is not a value like \"9D95h\"");
        // A new group begins only when the include changes from the previous record, so an include
        // that reappears after another one starts a second group.
        if (includes.empty() || includes.back().include != include)
            includes.push_back({include, {}});
        includes.back().names.push_back({name, number});
    }
    return includes;
}

std::vector<IncludeNames> readIncludeNames(const std::filesystem::path& path)
{
    return parseIncludeNames(readDataFile(path), path.string());
}

EquateSet::EquateSet(std::vector<Equate> equates) : equates_(std::move(equates))
{
    // The index vector starts as 0, 1, 2 and so on, one entry for each equate.
    byFoldedName_.resize(equates_.size());
    for (std::uint32_t i = 0; i < byFoldedName_.size(); ++i)
        byFoldedName_[i] = i;
    // Stable, so that of two names differing only in case the first in the file comes first.
    std::stable_sort(byFoldedName_.begin(), byFoldedName_.end(), [this](std::uint32_t a, std::uint32_t b) {
        // With "kEnter" before "KENTER" in the file, both fold alike and the stable sort keeps
        // kEnter's index first.
        return compareFolded(equates_[a].name, equates_[b].name) < 0;
    });
}

const Equate* EquateSet::find(std::string_view name) const
{
    // The comparator takes an index and the wanted name, so the search needs no Equate built from
    // name. It returns the first entry that does not fold below name.
    const auto found = std::lower_bound(
        byFoldedName_.begin(), byFoldedName_.end(), name,
        [this](std::uint32_t index, std::string_view wanted) { return compareFolded(equates_[index].name, wanted) < 0; });
    // For an empty or default-built set, found is end and the result is nullptr. The returned
    // pointer points into equates_ and lasts as long as the set does.
    if (found == byFoldedName_.end() || compareFolded(equates_[*found].name, name) != 0)
        return nullptr;
    return &equates_[*found];
}

} // namespace quorvel
