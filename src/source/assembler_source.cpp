#include "source/assembler_source.h"

#include "analysis/flow.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace quorvel {

namespace {

constexpr std::uint32_t NoExecutionFrom = 0xC000;

unsigned hexValue(char c) { return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10); }

// A number both assemblers read: hex digits and "h", with a 0 in front when
// the first digit is a letter ("3Fh", "0FFh", "0C000h").
std::string hexNumber(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*Xh", digits, value);
    return (text[0] >= 'A' ? "0" : "") + std::string(text);
}

std::string labelName(std::uint32_t address)
{
    char text[8];
    std::snprintf(text, sizeof text, "L%04X", address & 0xFFFF);
    return text;
}

std::string signedNumber(int value) { return (value < 0 ? "-" : "+") + std::to_string(value < 0 ? -value : value); }

// Instructions that pasmo and z80asm do not both assemble to the table's bytes
// from the table's text: pasmo lacks in f,(c) and out (c),0; z80asm lacks the
// undocumented sll and the halves of IX and IY.
bool needsBytes(const std::string& text)
{
    return text == "in f,(c)" || text == "out (c),0" || text.starts_with("sll ") ||
           text.find("ixh") != std::string::npos || text.find("ixl") != std::string::npos ||
           text.find("iyh") != std::string::npos || text.find("iyl") != std::string::npos;
}

// The table's fixed text in the source's notation: "EXX" as exx, "38H" as 38h.
std::string fixedText(std::string text)
{
    if (text == "EXX")
        return "exx";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != 'H' || i == 0)
            continue;
        std::size_t start = i;
        while (start > 0 && std::isxdigit(static_cast<unsigned char>(text[start - 1])))
            --start;
        const bool wordStart = start == 0 || !std::isalnum(static_cast<unsigned char>(text[start - 1]));
        if (start < i && wordStart && std::isdigit(static_cast<unsigned char>(text[start])))
            text[i] = 'h';
    }
    return text;
}

// Text shorter than this is more often bytes that happen to be printable.
constexpr std::uint32_t MinString = 2;

bool isPrintable(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\'; }

class Writer {
public:
    Writer(std::string digits, const SourceTables& tables)
        : digits_(std::move(digits)), tables_(tables), layout_(analyseFlow(digits_, tables.commands))
    {
        const std::uint32_t size = layout_.size;
        labelAt_.assign(size + 1, false);
        for (const std::uint32_t reference : layout_.references)
            labelAt_[startOf(reference)] = true;
        for (const auto& [offset, note] : layout_.dataNotes)
            dataNotes_.emplace(offset, note);
        // Where each run of printable characters ends, for finding strings in O(1).
        printableEnd_.assign(size + 1, size);
        for (std::uint32_t i = size; i-- > 0;)
            printableEnd_[i] = isPrintable(byteAt(i)) ? printableEnd_[i + 1] : i;
    }

    std::string write()
    {
        std::string body;
        body.reserve(layout_.size * 24 + 64);
        std::uint32_t offset = 0;
        while (offset < layout_.size) {
            const std::int32_t owner = layout_.unitAt[offset];
            if (owner >= 0) {
                const Unit& unit = layout_.units[static_cast<std::size_t>(owner)];
                labelLine(body, offset);
                unitLines(body, unit);
                offset += unit.length;
                continue;
            }
            std::uint32_t end = offset;
            while (end < layout_.size && layout_.unitAt[end] < 0)
                ++end;
            dataLines(body, offset, end);
            offset = end;
        }
        labelLine(body, layout_.size);
        return header() + equates() + "\n\torg " + hexNumber(LoadAddress, 4) + "\n\n" + body;
    }

private:
    std::uint8_t byteAt(std::uint32_t offset) const
    {
        return static_cast<std::uint8_t>(hexValue(digits_[2 * offset]) * 16 + hexValue(digits_[2 * offset + 1]));
    }

    // Where the label for a reference stands: the start of the unit it falls in.
    std::uint32_t startOf(std::uint32_t offset) const
    {
        if (offset >= layout_.size || layout_.unitAt[offset] < 0)
            return offset;
        return layout_.units[static_cast<std::size_t>(layout_.unitAt[offset])].offset;
    }

    std::string reference(std::uint32_t offset) const
    {
        const std::uint32_t start = startOf(offset);
        std::string text = labelName(LoadAddress + start);
        if (start != offset)
            text += "+" + std::to_string(offset - start);
        return text;
    }

    void labelLine(std::string& out, std::uint32_t offset) const
    {
        if (labelAt_[offset])
            out += labelName(LoadAddress + offset) + ":\n";
    }

    std::optional<std::uint32_t> offsetOf(std::uint32_t address) const
    {
        if (address < LoadAddress || address - LoadAddress > layout_.size)
            return std::nullopt;
        return address - LoadAddress;
    }

    std::string opcodeBytes(const Unit& unit) const
    {
        std::string text = "\tdb ";
        for (std::uint32_t i = 0; i < unit.length; ++i)
            text += (i ? "," : "") + hexNumber(byteAt(unit.offset + i), 2);
        return text;
    }

    static void lineWithComment(std::string& out, const std::string& line, const std::vector<std::string>& comments)
    {
        out += line;
        for (std::size_t i = 0; i < comments.size(); ++i)
            out += (i == 0 ? "\t; " : "; ") + comments[i];
        out += '\n';
    }

    void unitLines(std::string& out, const Unit& unit)
    {
        if (unit.tableWord) {
            lineWithComment(out, "\tdw " + reference(unit.operand.value - LoadAddress), unit.notes);
            return;
        }
        if (unit.length == 3 && unit.text.starts_with("b_call(")) {
            std::string named = unit.text;
            std::string name = hexNumber(unit.operand.value, 4);
            if (tables_.entryPoints.LookupEntryPoint(unit.text, named) == 1) {
                name = named.substr(7, named.size() - 8);
                romCalls_.emplace(name, unit.operand.value);
            }
            std::vector<std::string> comments{"bcall(" + name + ")"};
            comments.insert(comments.end(), unit.notes.begin(), unit.notes.end());
            lineWithComment(out, "\trst 28h", comments);
            out += "\tdw " + name + "\n";
            return;
        }
        if (needsBytes(unit.text)) {
            std::vector<std::string> comments{unit.text};
            comments.insert(comments.end(), unit.notes.begin(), unit.notes.end());
            lineWithComment(out, opcodeBytes(unit), comments);
            return;
        }
        lineWithComment(out, "\t" + instructionText(unit), unit.notes);
    }

    std::string instructionText(const Unit& unit)
    {
        std::string text = fixedText(unit.text);
        const Operand& operand = unit.operand;
        if (operand.kind == Operand::Kind::None)
            return text;
        std::size_t position = operand.position;
        std::size_t length = operand.length;
        std::string written;
        switch (operand.kind) {
        case Operand::Kind::None:
            break;
        case Operand::Kind::Byte:
            written = hexNumber(operand.value, 2);
            break;
        case Operand::Kind::Relative: {
            const int displacement = operand.value >= 0x80 ? operand.value - 0x100 : operand.value;
            const std::uint32_t target =
                (LoadAddress + unit.offset + 2 + static_cast<std::uint32_t>(displacement)) & 0xFFFF;
            const std::optional<std::uint32_t> inside = offsetOf(target);
            written = inside ? reference(*inside) : "$+2" + signedNumber(displacement);
            break;
        }
        case Operand::Kind::Word: {
            const std::optional<std::uint32_t> inside = offsetOf(operand.value);
            const RamAddress* ram = tables_.names.ramName(operand.value);
            if (inside)
                written = reference(*inside);
            else if (ram) {
                written = ram->name;
                ramNames_.emplace(ram->name, ram->address);
            } else
                written = hexNumber(operand.value, 4);
            break;
        }
        case Operand::Kind::Displacement: {
            const int displacement = operand.value >= 0x80 ? operand.value - 0x100 : operand.value;
            // Replace "+XXh" together with its sign.
            --position;
            ++length;
            written = signedNumber(displacement);
            const IyFlag* group = text.find("(iy+") != std::string::npos && displacement >= 0
                                      ? tables_.names.group(displacement)
                                      : nullptr;
            if (!group)
                break;
            const bool bitInstruction = text.starts_with("bit ") || text.starts_with("set ") || text.starts_with("res ");
            if (bitInstruction) {
                const int bit = text[4] - '0';
                if (const IyFlag* flag = tables_.names.flag(displacement, bit)) {
                    text.replace(4, 1, flag->flag);
                    position += flag->flag.size() - 1;
                    flags_.emplace(flag->flag, flag->bit);
                    group = flag;
                }
            }
            written = "+" + group->group;
            groups_.emplace(group->group, group->offset);
            break;
        }
        }
        return text.replace(position, length, written);
    }

    void dataLines(std::string& out, std::uint32_t begin, std::uint32_t end)
    {
        std::uint32_t offset = begin;
        while (offset < end) {
            labelLine(out, offset);
            // A line ends before the next label or note, so that each stands at its byte.
            std::uint32_t stop = offset + 1;
            while (stop < end && !labelAt_[stop] && !dataNotes_.contains(stop))
                ++stop;
            std::vector<std::string> comments;
            if (const auto note = dataNotes_.find(offset); note != dataNotes_.end())
                comments.push_back(note->second);
            std::uint32_t lineStart = offset;
            while (offset < stop) {
                const std::uint32_t printable = printableEnd_[offset];
                if (printable >= offset + MinString && printable < stop && byteAt(printable) == 0) {
                    // Long strings go on several lines, the last with the 0.
                    constexpr std::uint32_t Chunk = 64;
                    while (printable - offset > Chunk) {
                        lineWithComment(out, "\tdb \"" + digitsText(offset, offset + Chunk) + "\"", comments);
                        comments.clear();
                        offset += Chunk;
                    }
                    lineWithComment(out, "\tdb \"" + digitsText(offset, printable) + "\",0", comments);
                    comments.clear();
                    offset = printable + 1;
                    continue;
                }
                // Up to eight bytes, stopping where a string begins.
                std::string line = "\tdb ";
                lineStart = offset;
                do {
                    line += (offset > lineStart ? "," : "") + hexNumber(byteAt(offset), 2);
                    ++offset;
                } while (offset < stop && offset - lineStart < 8 && !stringStarts(offset, stop));
                lineWithComment(out, line, comments);
                comments.clear();
            }
        }
    }

    bool stringStarts(std::uint32_t offset, std::uint32_t stop) const
    {
        const std::uint32_t printable = printableEnd_[offset];
        return printable >= offset + MinString && printable < stop && byteAt(printable) == 0;
    }

    std::string digitsText(std::uint32_t begin, std::uint32_t end) const
    {
        std::string text;
        for (std::uint32_t i = begin; i < end; ++i)
            text += static_cast<char>(byteAt(i));
        return text;
    }

    std::string header() const
    {
        const std::uint32_t size = layout_.size;
        std::string text = "; TI-83 Plus assembly program, " + std::to_string(size) + (size == 1 ? " byte" : " bytes");
        if (size > 0)
            text += ", " + hexNumber(LoadAddress, 4) + " to " + hexNumber((LoadAddress + size - 1) & 0xFFFF, 4);
        text += "\n; Written by Quorvel; pasmo and z80asm assemble it to the program's bytes.\n";
        // The calculator refuses to execute at C000h and above, so a longer
        // program must keep its code below that.
        if (LoadAddress + size > NoExecutionFrom)
            text += "; WARNING: the program runs past C000h (more than 8,811 bytes from 9D95h); "
                    "the calculator does not execute code there.\n";
        if (LoadAddress + size > 0x10000)
            text += "; WARNING: the program runs past FFFFh, the end of the address space.\n";
        return text;
    }

    std::string equates() const
    {
        std::string text;
        // ROM calls, RAM addresses, and the flag bytes followed by their bits,
        // each block after a blank line.
        const auto section = [&text](const auto& names, auto value, bool newBlock = true) {
            if (names.empty())
                return;
            if (newBlock)
                text += "\n";
            for (const auto& [name, number] : names)
                text += name + ":\tequ " + value(number) + "\n";
        };
        const auto address = [](unsigned value) { return hexNumber(value, 4); };
        const auto decimal = [](int value) { return std::to_string(value); };
        section(romCalls_, address);
        section(ramNames_, address);
        section(groups_, decimal);
        section(flags_, decimal, groups_.empty());
        return text;
    }

    std::string digits_;
    const SourceTables& tables_;
    ProgramLayout layout_;
    std::vector<bool> labelAt_;
    std::vector<std::uint32_t> printableEnd_;
    std::map<std::uint32_t, std::string> dataNotes_;
    std::map<std::string, unsigned> romCalls_;
    std::map<std::string, unsigned> ramNames_;
    std::map<std::string, int> groups_;
    std::map<std::string, int> flags_;
};

} // namespace

std::string assemblerSource(std::string_view programDigits, const SourceTables& tables)
{
    std::string digits;
    digits.reserve(programDigits.size());
    for (const char c : programDigits) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            throw std::invalid_argument(std::string("'") + c + "' is not a hex digit");
        digits.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    if (digits.size() % 2 != 0)
        digits.pop_back();
    return Writer(std::move(digits), tables).write();
}

} // namespace quorvel
