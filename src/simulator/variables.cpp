/*
 * Keeps the calculator's variables in emulated RAM as the OS lays them out: data packed upward
 * from a heap start, symbol-table entries packed downward from SymTable, with the vector
 * variables_ mirroring both. Every change to the set (reset, create, remove, grow) ends by
 * rewriting the whole table through writeEntry, which reorders the vector, gives each entry a new
 * address and updates the progPtr and pTemp words. Variable copies held by callers therefore go
 * stale after any such call. Lookups scan the vector, not RAM. readPreset turns a --var name and
 * value into the OP1-style name and bytes stored later.
 */
#include "simulator/variables.h"

#include <algorithm>
#include <cctype>

namespace quorvel::simulator {

namespace {

// Reals, complex numbers, matrices, equations, pictures and strings have
// names of a fixed 3 bytes; programs, appvars, groups and lists a length byte.
bool fixedNameType(std::uint8_t type)
{
    // Any type not listed here, such as MatObj or PictObj, gets a fixed 9-byte entry.
    return type != ListObj && type != CListObj && type != ProgObj && type != ProtProgObj && type != AppVarObj &&
           type != TempProgObj && type != 0x17;
}

std::size_t nameLength(const VariableName& name)
{
    std::size_t length = 0;
    // Stops at the first zero byte or after 8 bytes, so an unterminated 8-byte name gives 8 and
    // never reads past the array.
    while (length < 8 && name[1 + length] != 0)
        ++length;
    return length;
}

std::uint16_t entrySize(const VariableName& name)
{
    // An entry has 6 bytes of type, two zeros, the data address and a zero, then either 3 name
    // bytes or a length byte plus the name: a program named "AB" takes 7 + 2 = 9 bytes.
    return static_cast<std::uint16_t>(fixedNameType(name[0]) ? 9 : 7 + nameLength(name));
}

bool sameName(const VariableName& a, const VariableName& b, bool typeMatters)
{
    // Types are compared on their low 5 bits; when they differ, complex counts as real and complex
    // list as list, so a real A and a complex A are one name.
    if (typeMatters && (a[0] & 0x1F) != (b[0] & 0x1F)) {
        // A real and a complex number share their names.
        const auto kind = [](std::uint8_t t) { return (t & 0x1F) == CplxObj ? RealObj : (t & 0x1F) == CListObj ? ListObj : t & 0x1F; };
        if (kind(a[0]) != kind(b[0]))
            return false;
    }
    // Fixed names compare their two name bytes, others all 8 zero-padded bytes; the length follows
    // a's type.
    const std::size_t length = fixedNameType(a[0] & 0x1F) ? 2 : 8;
    return std::equal(a.begin() + 1, a.begin() + 1 + static_cast<long>(length), b.begin() + 1);
}

} // namespace

bool Variables::sizedType(std::uint8_t type)
{
    // Masked first, so flag bits above the type do not change the answer.
    type &= 0x1F;
    return type != RealObj && type != CplxObj;
}

VariableName Variables::realName(std::uint8_t token)
{
    return {RealObj, token, 0, 0, 0, 0, 0, 0, 0};
}

void Variables::reset(std::uint8_t* ram, std::uint16_t heapStart)
{
    ram_ = ram;
    // Both ends start at heapStart: the heap is empty.
    heapStart_ = heapEnd_ = heapStart;
    variables_.clear();
    // With no variables this writes only the two table pointers, both set to SymTable.
    writeEntry(Variable{}); // pointers only
}

std::uint16_t Variables::freeBytes() const
{
    std::uint32_t entries = 0;
    for (const Variable& v : variables_)
        entries += entrySize(v.name);
    // The table grows down from SymTable, so its lowest byte is SymTable + 1 minus all entry
    // sizes; for one real that is FE67h - 9 = FE5Eh.
    const std::uint32_t vatBottom = SymTable + 1 - entries;
    // A 16-byte margin is kept between heap and table; without room beyond it the result is 0, not
    // a wrapped count.
    return vatBottom > heapEnd_ + 16u ? static_cast<std::uint16_t>(vatBottom - heapEnd_ - 16) : 0;
}

std::optional<Variable> Variables::find(const VariableName& name, bool typeMatters) const
{
    for (const Variable& v : variables_)
        if (sameName(v.name, name, typeMatters))
            return v;
    return std::nullopt;
}

std::optional<Variable> Variables::withEntry(std::uint16_t address) const
{
    for (const Variable& v : variables_)
        if (v.entry == address)
            return v;
    return std::nullopt;
}

std::optional<Variable> Variables::withData(std::uint16_t address) const
{
    for (const Variable& v : variables_)
        if (v.data == address)
            return v;
    return std::nullopt;
}

// The argument is not used: every call rebuilds all entries from variables_.
void Variables::writeEntry(const Variable&)
{
    // Rewrites the whole table: the store is small, and so entries stay packed
    // with the fixed-name section above the sized one, as the OS keeps them.
    std::vector<Variable> ordered;
    for (const Variable& v : variables_)
        if (fixedNameType(v.name[0]))
            ordered.push_back(v);
    for (const Variable& v : variables_)
        if (!fixedNameType(v.name[0]))
            ordered.push_back(v);
    std::uint16_t at = SymTable;
    std::uint16_t progPtr = SymTable;
    bool sizedSeen = false;
    for (Variable& v : ordered) {
        // progPtr marks where the first sized entry begins, the boundary between the two sections.
        if (!fixedNameType(v.name[0]) && !sizedSeen) {
            progPtr = at;
            sizedSeen = true;
        }
        v.entry = at;
        std::uint8_t* e = ram_ + at;
        e[0] = v.name[0];
        e[-1] = 0;
        e[-2] = 0;
        e[-3] = static_cast<std::uint8_t>(v.data & 0xFF);
        e[-4] = static_cast<std::uint8_t>(v.data >> 8);
        e[-5] = 0;
        if (fixedNameType(v.name[0])) {
            e[-6] = v.name[1];
            e[-7] = v.name[2];
            e[-8] = 0;
        } else {
            const std::size_t length = nameLength(v.name);
            e[-6] = static_cast<std::uint8_t>(length);
            for (std::size_t i = 0; i < length; ++i)
                e[-7 - static_cast<long>(i)] = v.name[1 + i];
        }
        // The next entry starts right below this one; after the loop at is the byte just under the
        // table.
        at = static_cast<std::uint16_t>(at - entrySize(v.name));
    }
    if (!sizedSeen)
        progPtr = at;
    // Keeping the reordered copy leaves variables_ in entry order, highest first, with the fresh
    // entry addresses.
    variables_ = ordered;
    const auto word = [&](std::uint16_t address, std::uint16_t value) {
        ram_[address] = static_cast<std::uint8_t>(value & 0xFF);
        ram_[address + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    // Both words are written low byte first, as the Z80 reads them.
    word(0x9830, progPtr); // progPtr
    word(0x982E, at);      // pTemp: the end of the table
}

std::optional<Variable> Variables::create(const VariableName& name, std::uint16_t dataSize)
{
    VariableName masked = name;
    masked[0] &= 0x1F;
    // The sum is computed in int, so a large dataSize cannot wrap at 16 bits and slip past the
    // check.
    if (dataSize + entrySize(masked) + 2u > freeBytes())
        return std::nullopt;
    Variable v;
    v.name = masked;
    // Data goes at the heap's current end, so the newest data is highest.
    v.data = heapEnd_;
    v.size = dataSize;
    heapEnd_ = static_cast<std::uint16_t>(heapEnd_ + dataSize);
    // The size word counts the bytes after itself: a 7-byte string variable gets 5.
    if (sizedType(masked[0]) && dataSize >= 2) {
        ram_[v.data] = static_cast<std::uint8_t>((dataSize - 2) & 0xFF);
        ram_[v.data + 1] = static_cast<std::uint8_t>((dataSize - 2) >> 8);
    }
    variables_.push_back(v);
    writeEntry(v);
    // Looked up again because writeEntry just assigned the entry address; find returns the first
    // variable whose name matches.
    return find(masked);
}

void Variables::remove(const Variable& variable)
{
    // Matched by entry address, so a copy taken before the last change may match nothing.
    const auto at = std::find_if(variables_.begin(), variables_.end(),
                                 [&](const Variable& v) { return v.entry == variable.entry; });
    if (at == variables_.end())
        return;
    // The table's size before removal, needed to clear all of its old bytes below.
    std::uint32_t tableSize = 0;
    for (const Variable& v : variables_)
        tableSize += entrySize(v.name);
    // The data above it moves down, as the OS closes the gap; entries follow.
    const std::uint16_t start = at->data, size = at->size;
    // Every byte from the end of the removed data up to heapEnd_ slides down by size, so later
    // data addresses drop by size too.
    std::copy(ram_ + start + size, ram_ + heapEnd_, ram_ + start);
    heapEnd_ = static_cast<std::uint16_t>(heapEnd_ - size);
    variables_.erase(at);
    for (Variable& v : variables_)
        if (v.data > start)
            v.data = static_cast<std::uint16_t>(v.data - size);
    // The old table's bytes are cleared so that no stale entry is read.
    std::fill(ram_ + SymTable + 1 - tableSize, ram_ + SymTable + 1, 0);
    writeEntry(Variable{});
}

std::optional<Variable> Variables::grow(const Variable& variable, std::uint16_t extra)
{
    const auto at = std::find_if(variables_.begin(), variables_.end(),
                                 [&](const Variable& v) { return v.entry == variable.entry; });
    // Only data needs room: the entry's size does not depend on the data size.
    if (at == variables_.end() || extra > freeBytes())
        return std::nullopt;
    const std::uint16_t end = static_cast<std::uint16_t>(at->data + at->size);
    // Bytes from the variable's end up to heapEnd_ move up by extra, copied from the top since the
    // ranges overlap; the gap is then zeroed.
    std::copy_backward(ram_ + end, ram_ + heapEnd_, ram_ + heapEnd_ + extra);
    std::fill(ram_ + end, ram_ + end + extra, 0);
    heapEnd_ = static_cast<std::uint16_t>(heapEnd_ + extra);
    // The grown variable is excluded by entry, which matters when its size is 0 and its data
    // equals end.
    for (Variable& v : variables_)
        if (v.data >= end && v.entry != at->entry)
            v.data = static_cast<std::uint16_t>(v.data + extra);
    // Only the host-side size changes; the size word in RAM is left as it was.
    at->size = static_cast<std::uint16_t>(at->size + extra);
    // Copied because writeEntry replaces variables_, leaving at dangling.
    const VariableName name = at->name;
    writeEntry(Variable{});
    return find(name);
}

Variable Variables::real(std::uint8_t token)
{
    const VariableName name = realName(token);
    // Found by name alone, so a complex variable of the same name is returned as it is.
    if (auto found = find(name, false))
        return *found;
    if (auto made = create(name, 9)) {
        const RealBytes zero = Real{}.bytes();
        std::copy(zero.begin(), zero.end(), ram_ + made->data);
        return *made;
    }
    // When memory is full the result is an empty Variable with entry and data 0.
    return Variable{};
}

std::optional<Preset> readPreset(std::string_view name, std::string_view value, std::string& problem)
{
    std::string lower;
    // The name is compared in lower case, so "STR1", "ANS" and "Theta" are taken.
    for (const char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Preset preset;
    if (lower.size() == 4 && lower.starts_with("str") && std::isdigit(static_cast<unsigned char>(lower[3]))) {
        std::string_view text = value;
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        // The second name byte is the digit less one, with Str0 last: Str1 gives 0, Str9 gives 8,
        // Str0 gives 9.
        preset.name = {StrngObj, 0xAA, static_cast<std::uint8_t>(lower[3] == '0' ? 9 : lower[3] - '1'), 0, 0, 0, 0, 0, 0};
        // The size word is the text's length, which equals its token count since each character
        // becomes one byte.
        preset.data = {static_cast<std::uint8_t>(text.size() & 0xFF), static_cast<std::uint8_t>(text.size() >> 8)};
        // Letters, digits and spaces are their own tokens; others are refused rather than guessed.
        for (const char c : text) {
            if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && c != ' ') {
                problem = "the string for " + std::string(name) + " holds '" + std::string(1, c) +
                          "'; only capital letters, digits and spaces are taken as tokens";
                return std::nullopt;
            }
            // Capital letters and digits keep their ASCII codes; a space becomes 29h.
            preset.data.push_back(c == ' ' ? 0x29 : static_cast<std::uint8_t>(c));
        }
        return preset;
    }
    std::uint8_t token = 0;
    // A single letter of either case becomes its capital's code: "a" gives 41h.
    if (lower.size() == 1 && std::isalpha(static_cast<unsigned char>(lower[0])))
        token = static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(lower[0])));
    else if (lower == "theta" || name == "\u03B8")
        token = 0x5B;
    else if (lower == "ans")
        token = 0x72;
    // Token stays 0 only when no accepted name matched.
    if (token == 0) {
        problem = "'" + std::string(name) + "' is no variable --var sets (A-Z, theta, Ans, Str0-Str9)";
        return std::nullopt;
    }
    const std::optional<Real> real = Real::parse(value);
    if (!real) {
        problem = "'" + std::string(value) + "' is not a number for " + std::string(name) + " (such as 5, -2.5, 1E10)";
        return std::nullopt;
    }
    // Reals have a fixed name: the type byte, then the token.
    preset.name = Variables::realName(token);
    const RealBytes bytes = real->bytes();
    preset.data.assign(bytes.begin(), bytes.end());
    return preset;
}

} // namespace quorvel::simulator
