#include "analysis/flow.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace quorvel {

namespace {

bool isUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

unsigned hexValue(char c) { return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10); }

std::string addressName(std::uint32_t offset)
{
    char text[8];
    std::snprintf(text, sizeof text, "L%04X", static_cast<unsigned>((LoadAddress + offset) & 0xFFFF));
    return text;
}

struct Decoded {
    std::uint8_t length;
    std::string text;
};

class Walker {
public:
    Walker(std::string_view digits, const CommandSet& commands)
        : digits_(digits), commands_(commands)
    {
        layout_.size = static_cast<std::uint32_t>(digits.size() / 2);
        layout_.unitAt.assign(layout_.size, -1);
        referenced_.assign(layout_.size + 1, false);
    }

    ProgramLayout run()
    {
        if (layout_.size > 0)
            pending_.push_back(0);
        for (;;) {
            follow();
            bool found = false;
            // Candidates are collected in the order the flow met them; a table
            // found here may make later candidates code.
            const std::vector<std::uint32_t> candidates = std::move(tableCandidates_);
            tableCandidates_.clear();
            for (const std::uint32_t candidate : candidates)
                found = tryTable(candidate) || found;
            if (!found)
                break;
        }
        finish();
        return std::move(layout_);
    }

private:
    std::uint8_t byteAt(std::uint32_t offset) const
    {
        return static_cast<std::uint8_t>(hexValue(digits_[2 * offset]) * 16 + hexValue(digits_[2 * offset + 1]));
    }

    std::optional<Decoded> decodeAt(std::uint32_t offset)
    {
        const std::uint32_t left = layout_.size - offset;
        for (std::uint32_t length = 4; length >= 1; --length) {
            if (left < length)
                continue;
            if (commands_.FindCmd(digits_.substr(2 * offset, 2 * length), text_) == 1)
                return Decoded{static_cast<std::uint8_t>(length), text_};
        }
        return std::nullopt;
    }

    // The offset of an address inside the program, the end included.
    std::optional<std::uint32_t> offsetOf(std::uint32_t address) const
    {
        if (address < LoadAddress || address - LoadAddress > layout_.size)
            return std::nullopt;
        return address - LoadAddress;
    }

    void reference(std::uint32_t offset) { referenced_[offset] = true; }

    void addUnit(Unit unit)
    {
        const auto index = static_cast<std::int32_t>(layout_.units.size());
        for (std::uint32_t i = 0; i < unit.length; ++i)
            layout_.unitAt[unit.offset + i] = index;
        layout_.units.push_back(std::move(unit));
    }

    // Whether code flows past this instruction.
    static bool endsPath(const std::string& text, const Operand& operand)
    {
        if (text == "ret" || text == "reti" || text == "retn" || text == "jp (hl)" || text == "jp (ix)" ||
            text == "jp (iy)")
            return true;
        const bool jump = text.starts_with("jp ") || text.starts_with("jr ");
        return jump && operand.kind != Operand::Kind::None && text.find(',') == std::string::npos;
    }

    void follow()
    {
        while (!pending_.empty()) {
            std::uint32_t offset = pending_.back();
            pending_.pop_back();
            while (offset < layout_.size) {
                const std::int32_t owner = layout_.unitAt[offset];
                if (owner >= 0) {
                    Unit& unit = layout_.units[static_cast<std::size_t>(owner)];
                    if (unit.offset != offset || unit.tableWord) {
                        const std::string note = unit.tableWord && unit.offset == offset
                                                     ? "the flow also reaches this word of the table"
                                                     : "the flow also enters at " + addressName(unit.offset) + "+" +
                                                           std::to_string(offset - unit.offset);
                        if (std::find(unit.notes.begin(), unit.notes.end(), note) == unit.notes.end())
                            unit.notes.push_back(note);
                    }
                    break;
                }
                std::optional<Decoded> decoded = decodeAt(offset);
                if (!decoded) {
                    char note[64];
                    std::snprintf(note, sizeof note, "the flow reaches here, but no instruction starts with %02Xh",
                                  byteAt(offset));
                    layout_.dataNotes.emplace_back(offset, note);
                    break;
                }
                std::uint32_t clash = 0;
                for (std::uint32_t i = 1; i < decoded->length && clash == 0; ++i)
                    if (layout_.unitAt[offset + i] >= 0)
                        clash = offset + i;
                if (clash != 0) {
                    const Unit& other = layout_.units[static_cast<std::size_t>(layout_.unitAt[clash])];
                    layout_.dataNotes.emplace_back(offset, "the flow reaches here, but " + decoded->text +
                                                               " would overlap " + addressName(other.offset));
                    break;
                }
                Unit unit{offset, decoded->length, false, std::move(decoded->text), {}, {}};
                unit.operand = operandOf(unit.text);
                const std::uint32_t next = offset + unit.length;
                const bool ends = endsPath(unit.text, unit.operand);
                visit(unit, next);
                addUnit(std::move(unit));
                if (ends)
                    break;
                offset = next;
            }
        }
    }

    // Collects the references and further entries of an instruction.
    void visit(const Unit& unit, std::uint32_t next)
    {
        const Operand& operand = unit.operand;
        const std::string& text = unit.text;
        if (text == "jp (hl)" || text == "jp (ix)" || text == "jp (iy)") {
            if (next < layout_.size)
                tableCandidates_.push_back(next);
            return;
        }
        std::optional<std::uint32_t> target;
        bool code = false;
        if (operand.kind == Operand::Kind::Relative) {
            const int displacement = operand.value >= 0x80 ? operand.value - 0x100 : operand.value;
            target = offsetOf((LoadAddress + unit.offset + 2 + static_cast<std::uint32_t>(displacement)) & 0xFFFF);
            code = true;
        } else if (operand.kind == Operand::Kind::Word) {
            code = text.starts_with("jp ") || text.starts_with("call ");
            if (code || text.starts_with("ld "))
                target = offsetOf(operand.value);
            if (target && !code && *target < layout_.size)
                tableCandidates_.push_back(*target);
        }
        if (!target)
            return;
        reference(*target);
        if (code && *target < layout_.size)
            pending_.push_back(*target);
    }

    // Reads a run of words at offset as a jump table when two or more of them
    // point at code inside the program.
    bool tryTable(std::uint32_t start)
    {
        std::vector<std::uint32_t> targets;
        for (std::uint32_t word = start; word + 2 <= layout_.size; word += 2) {
            if (layout_.unitAt[word] >= 0 || layout_.unitAt[word + 1] >= 0)
                break;
            const std::uint32_t address = byteAt(word) | static_cast<std::uint32_t>(byteAt(word + 1)) << 8;
            if (address < LoadAddress || address - LoadAddress >= layout_.size)
                break;
            const std::uint32_t target = address - LoadAddress;
            if (target >= start && target < word + 2)
                break;
            const std::int32_t owner = layout_.unitAt[target];
            if (owner >= 0) {
                const Unit& unit = layout_.units[static_cast<std::size_t>(owner)];
                if (unit.tableWord || unit.offset != target)
                    break;
            } else if (!decodeAt(target)) {
                break;
            }
            targets.push_back(target);
        }
        if (targets.size() < 2)
            return false;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            Unit word{static_cast<std::uint32_t>(start + 2 * i), 2, true, {}, {}, {}};
            word.operand = {Operand::Kind::Word, static_cast<std::uint16_t>(LoadAddress + targets[i]), 0, 0};
            addUnit(std::move(word));
            reference(targets[i]);
            pending_.push_back(targets[i]);
        }
        return true;
    }

    void finish()
    {
        std::vector<std::int32_t> order(layout_.units.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<std::int32_t>(i);
        std::sort(order.begin(), order.end(), [this](std::int32_t a, std::int32_t b) {
            return layout_.units[static_cast<std::size_t>(a)].offset < layout_.units[static_cast<std::size_t>(b)].offset;
        });
        std::vector<std::int32_t> newIndex(order.size());
        std::vector<Unit> sorted;
        sorted.reserve(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            newIndex[static_cast<std::size_t>(order[i])] = static_cast<std::int32_t>(i);
            sorted.push_back(std::move(layout_.units[static_cast<std::size_t>(order[i])]));
        }
        layout_.units = std::move(sorted);
        for (std::int32_t& owner : layout_.unitAt)
            if (owner >= 0)
                owner = newIndex[static_cast<std::size_t>(owner)];
        for (std::uint32_t offset = 0; offset <= layout_.size; ++offset)
            if (referenced_[offset])
                layout_.references.push_back(offset);
        std::sort(layout_.dataNotes.begin(), layout_.dataNotes.end());
        layout_.dataNotes.erase(std::unique(layout_.dataNotes.begin(), layout_.dataNotes.end()),
                                layout_.dataNotes.end());
    }

    std::string_view digits_;
    const CommandSet& commands_;
    ProgramLayout layout_;
    std::vector<bool> referenced_;
    std::vector<std::uint32_t> pending_;
    std::vector<std::uint32_t> tableCandidates_;
    std::string text_;
};

} // namespace

Operand operandOf(std::string_view text)
{
    Operand operand;
    for (const std::size_t digits : {std::size_t(4), std::size_t(2)}) {
        for (std::size_t p = text.size(); p-- > 0;) {
            if (p + digits >= text.size() || text[p + digits] != 'h')
                continue;
            bool allDigits = true;
            for (std::size_t i = 0; i < digits && allDigits; ++i)
                allDigits = isUpperHex(text[p + i]);
            // A whole number: not the tail of a longer run of digits.
            if (!allDigits || (p > 0 && isUpperHex(text[p - 1])))
                continue;
            unsigned value = 0;
            for (std::size_t i = 0; i < digits; ++i)
                value = value * 16 + hexValue(text[p + i]);
            operand.value = static_cast<std::uint16_t>(value);
            operand.position = p;
            operand.length = digits + 1;
            if (digits == 4)
                operand.kind = Operand::Kind::Word;
            else if (text.starts_with("jr ") || text.starts_with("djnz "))
                operand.kind = Operand::Kind::Relative;
            else if (p >= 4 && (text.substr(p - 4, 4) == "(ix+" || text.substr(p - 4, 4) == "(iy+"))
                operand.kind = Operand::Kind::Displacement;
            else
                operand.kind = Operand::Kind::Byte;
            return operand;
        }
    }
    return operand;
}

ProgramLayout analyseFlow(std::string_view programDigits, const CommandSet& commands)
{
    return Walker(programDigits, commands).run();
}

} // namespace quorvel
