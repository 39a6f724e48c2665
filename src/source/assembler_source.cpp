#include "source/assembler_source.h"

#include "analysis/analysis.h"
#include "core/platform.h"
#include "core/text.h"
#include "source/source_document.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

namespace quorvel {

namespace {

using platform::LoadAddress;

// The two tokens in front of every assembly program the OS runs with Asm(.
constexpr std::uint32_t TokenAddress = LoadAddress - 2;
constexpr unsigned T2ByteTok = platform::TwoByteToken;
constexpr unsigned TAsmCmp = platform::AsmCompToken;

// A number both assemblers read: hex digits and "h", with a 0 in front when
// the first digit is a letter ("3Fh", "0FFh", "0C000h").
std::string hexNumber(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*Xh", digits, value);
    return (text[0] >= 'A' ? "0" : "") + std::string(text);
}

// A count as the comments write it: 8,811.
std::string thousands(std::size_t value)
{
    std::string text = std::to_string(value);
    for (std::size_t at = text.size(); at > 3; at -= 3)
        text.insert(at - 3, ",");
    return text;
}

std::string signedNumber(int value) { return (value < 0 ? "-" : "+") + std::to_string(value < 0 ? -value : value); }

// The table's fixed text in the source's notation: the operation in lower case
// as the source writes every one (the table spells the exchange "EXX", whose
// lower case would read as a placeholder there), and "38H" as 38h.
std::string fixedText(std::string text)
{
    const std::size_t operationEnd = std::min(text.find(' '), text.size());
    std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(operationEnd), text.begin(),
                   [](char c) { return lowerAscii(c); });
    for (std::size_t i = operationEnd; i < text.size(); ++i) {
        if (text[i] != 'H' || i == 0)
            continue;
        std::size_t start = i;
        while (start > 0 && isHexDigit(text[start - 1]))
            --start;
        const bool wordStart = start == 0 || !std::isalnum(static_cast<unsigned char>(text[start - 1]));
        if (start < i && wordStart && std::isdigit(static_cast<unsigned char>(text[start])))
            text[i] = 'h';
    }
    return text;
}

// Characters written inside quotes: printable, but not the quote (pasmo and
// z80asm double it differently) nor the backslash (z80asm reads escapes).
bool quotable(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\'; }
bool isLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

bool isSymbol(std::string_view name)
{
    return !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
           });
}

// What the writer's own labels say they mark, in front of the address:
// routines called, loop heads, interrupt handlers, strings, pictures and
// sprites, tables, variables; "L" for other places code jumps to.
constexpr std::string_view LabelPrefixes[] = {"L", "sub_", "loop_", "int_", "str_", "sprite_", "table_", "var_"};
enum LabelPrefix : std::uint8_t { Plain, Routine, Loop, Handler, String, Sprite, Table, Variable };

// "sub_9DA0", "L9DA0": the forms of the labels the writer makes up, which a
// name of the user's may not take.
bool isAddressLabel(std::string_view name)
{
    for (const std::string_view prefix : LabelPrefixes) {
        if (name.size() != prefix.size() + 4)
            continue;
        if (equalIgnoringCase(prefix, name.substr(0, prefix.size())) && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                                isHexDigit))
            return true;
    }
    return false;
}

// The fewest bytes of one value written as reserved space (ds), as the
// analysis reads a fill.
constexpr std::uint32_t ShortestSpace = 8;

// How many instructions after "ld a,(hl)" a compare still reads a character.
constexpr int CharacterReach = 4;

// Whether an instruction ends the path: a ret, jp or jr without a condition, jp (hl).
bool endsPath(const InstructionFacts& facts)
{
    return (facts.flow == Flow::Return || facts.flow == Flow::Jump) ? !facts.conditional
                                                                    : facts.flow == Flow::ComputedJump;
}

// Bytes written as text hold this many different characters.
constexpr std::size_t MinDifferentCharacters = 3;

// Data bytes this long or shorter are a variable rather than a table.
constexpr std::uint32_t LongestVariable = 2;

// The column where comments start, tabs counted to the next multiple of 8.
constexpr std::size_t CommentColumn = 32;

std::size_t columnAfter(std::string_view text)
{
    std::size_t column = 0;
    for (const char c : text)
        column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
    return column;
}

// text, then "; comment" at the comment column, reached with tabs as the
// lines are indented (one blank after a longer text).
std::string commented(std::string text, const std::string& comment)
{
    std::size_t column = columnAfter(text);
    if (column >= CommentColumn)
        text += ' ';
    for (; column < CommentColumn; column = (column / 8 + 1) * 8)
        text += '\t';
    return text + "; " + comment;
}

// A character both assemblers read between single quotes.
bool characterLiteral(std::uint16_t value) { return value >= 0x20 && value <= 0x7E && value != '\'' && value != '\\'; }

// The ROM calls that print the character in A.
bool printsA(std::string_view romCall)
{
    for (const std::string_view name : {"_PutC", "_PutMap", "_VPutMap"})
        if (equalIgnoringCase(romCall, name))
            return true;
    return false;
}

// What _GetKey or _GetCSC left in A, while the code only compares it.
enum class KeyContext { None, KeyCode, ScanCode };

class Writer {
public:
    // withMap: the line map and the labels' lines too, not the text alone.
    Writer(std::string digits, const SourceTables& tables, const Marks& marks, bool withMap)
        : digits_(std::move(digits)), tables_(tables), marks_(marks),
          analysis_(analyse(digits_, tables.commands, marks)), withMap_(withMap)
    {
        // Past FFFFh the assemblers' location counter wraps: the source is
        // placed from 0000h, its labels given their addresses by equ.
        relocated_ = analysis_.size > platform::MaxLoadableBytes;
        // The analysis has what the writer needs of the digits.
        std::string().swap(digits_);
        const std::uint32_t size = analysis_.size;
        if (withMap_)
            lines_.reserve(analysis_.pieces.size() + analysis_.references.size() + 64);
        labelAt_.assign(size + 1, false);
        if (!relocated_) {
            for (const std::uint32_t reference : analysis_.references)
                labelAt_[startOf(reference)] = true;
        } else {
            // Relative jumps are written as bytes there: only the words
            // that point into the program need labels.
            for (const Piece& piece : analysis_.pieces) {
                const bool word = piece.kind == PieceKind::Word ||
                                  (piece.kind == PieceKind::Code &&
                                   tables_.commands.facts(piece.row).operand == OperandKind::Word);
                if (const std::optional<std::uint32_t> at = word ? inside(piece.operand) : std::nullopt)
                    labelAt_[startOf(*at)] = true;
            }
        }
        // The user's names where an assembler takes them: a symbol, used once,
        // not the L form the writer gives other labels; a name inside an
        // instruction names its start.
        std::set<std::string> taken;
        for (const auto& [offset, name] : marks_.labels) {
            if (offset > size || !isSymbol(name) || isAddressLabel(name) || !taken.insert(name).second)
                continue;
            const std::uint32_t start = startOf(offset);
            labelAt_[start] = true;
            userLabels_.emplace(start, name);
        }
        // Room for the whole text, so that it is never copied to grow; the
        // header goes in front in place.
        body_.reserve(estimatedLength());
        for (const auto& [offset, note] : analysis_.notes)
            notes_[startOf(offset)].push_back(note);
        findCodeRoles();
        for (const auto& [offset, comment] : marks_.comments)
            if (offset <= size)
                notes_[startOf(std::min(offset, size))].push_back(comment);
    }

    SourceDocument write()
    {
        std::uint32_t offset = 0;
        const std::vector<Piece>& pieces = analysis_.pieces;
        for (std::size_t i = 0; i < pieces.size();) {
            const Piece& piece = pieces[i];
            offset = piece.offset;
            labelLine(offset);
            if (piece.kind == PieceKind::Code) {
                next_ = i + 1 < pieces.size() ? &pieces[i + 1] : nullptr;
                codeLine(piece);
                ++i;
                continue;
            }
            keys_ = KeyContext::None;
            readCharacter_ = false;
            if (piece.kind == PieceKind::Word && i > 0 && jumpsThroughOs(pieces[i - 1]) &&
                pieces[i - 1].offset + pieces[i - 1].length == piece.offset) {
                // The entry point of a B_JUMP, by its name as a bcall's.
                emit("\tdw " + romCallText(piece.operand), piece.offset, piece.length, SourceLine::Kind::Data);
                ++i;
                continue;
            }
            if (piece.kind == PieceKind::Word) {
                // Words of a table, several to a line until a label or a note.
                std::size_t j = i;
                std::string line = "\tdw ";
                do {
                    line += (j > i ? "," : "") + wordText(pieces[j].operand);
                    ++j;
                } while (j < pieces.size() && j - i < 4 && pieces[j].kind == PieceKind::Word &&
                         !labelAt_[pieces[j].offset] && !notes_.contains(pieces[j].offset));
                const std::uint32_t end = pieces[j - 1].offset + pieces[j - 1].length;
                emit(line, piece.offset, end - piece.offset, SourceLine::Kind::Data);
                i = j;
                continue;
            }
            dataLines(piece);
            ++i;
        }
        labelLine(analysis_.size);
        return assemble();
    }

private:
    std::uint8_t byte(std::uint32_t offset) const { return analysis_.bytes[offset]; }

    // What each place code reaches is, for its label: an interrupt handler,
    // a routine called, or a loop head (a jump back to it from after it).
    void findCodeRoles()
    {
        codeRole_.assign(analysis_.size + 1, Plain);
        // A handler before a routine called, a routine before a loop head.
        const auto rank = [](std::uint8_t role) { return role == Handler ? 3 : role == Routine ? 2 : role == Loop ? 1 : 0; };
        const auto mark = [&](std::uint32_t offset, LabelPrefix role) {
            if (offset < codeRole_.size() && rank(codeRole_[offset]) < rank(role))
                codeRole_[offset] = role;
        };
        for (const Piece& piece : analysis_.pieces) {
            if (piece.kind != PieceKind::Code)
                continue;
            const InstructionFacts& facts = tables_.commands.facts(piece.row);
            if (facts.flow != Flow::Call && facts.flow != Flow::Jump)
                continue;
            Instruction instruction;
            instruction.row = piece.row;
            instruction.facts = &facts;
            instruction.operand = piece.operand;
            const std::optional<std::uint16_t> address = instruction.target(addressOf(piece.offset));
            const std::optional<std::uint32_t> target = address ? inside(*address) : std::nullopt;
            if (!target)
                continue;
            if (facts.flow == Flow::Call)
                mark(*target, Routine);
            else if (*target <= piece.offset)
                mark(*target, Loop);
        }
        for (const std::uint32_t handler : analysis_.handlers)
            mark(handler, Handler);
    }

    LabelPrefix prefixOf(std::uint32_t offset) const
    {
        if (offset >= analysis_.size)
            return Plain;
        const Piece& piece = analysis_.pieces[analysis_.pieceAt(offset)];
        switch (piece.kind) {
        case PieceKind::Code:
            return static_cast<LabelPrefix>(codeRole_[offset]);
        case PieceKind::Text:
            return String;
        case PieceKind::Word:
            return Table;
        case PieceKind::Bytes:
            if (piece.operand > 0)
                return Sprite;
            [[fallthrough]];
        case PieceKind::Fill:
            break;
        }
        // A variable: a byte or a word with code or another label after it.
        std::uint32_t end = offset + 1;
        while (end < analysis_.size && end - offset <= LongestVariable && !labelAt_[end] &&
               !analysis_.isCode(end))
            ++end;
        return end - offset <= LongestVariable ? Variable : Table;
    }

    // A little more than the source's length, from its pieces and labels.
    std::size_t estimatedLength() const
    {
        std::size_t length = 8192;
        for (const Piece& piece : analysis_.pieces) {
            switch (piece.kind) {
            case PieceKind::Code:
                // Past FFFFh a relative jump is its bytes with its text beside them.
                length += relocated_ ? 30 : 24;
                break;
            case PieceKind::Word:
                length += 10;
                break;
            case PieceKind::Fill:
                length += 16;
                break;
            case PieceKind::Text:
            case PieceKind::Bytes:
                length += 6 * std::size_t{piece.length} + 8;
                break;
            }
        }
        const auto labels = static_cast<std::size_t>(std::count(labelAt_.begin(), labelAt_.end(), true));
        // A label line and the longer name where it is used: "sprite_9DA0:".
        return length + (relocated_ ? 30 : 18) * labels;
    }

    // Where the label for a reference stands: the start of the piece it falls in.
    std::uint32_t startOf(std::uint32_t offset) const
    {
        if (offset >= analysis_.size)
            return offset;
        const Piece& piece = analysis_.pieces[analysis_.pieceAt(offset)];
        return piece.kind == PieceKind::Code || piece.kind == PieceKind::Word ? piece.offset : offset;
    }

    std::string labelName(std::uint32_t offset) const
    {
        if (const auto user = userLabels_.find(offset); user != userLabels_.end())
            return user->second;
        return std::string(LabelPrefixes[prefixOf(offset)]) + hexWordDigits(addressOf(offset));
    }

    // The label text for an offset inside the program, used on the current line.
    std::string reference(std::uint32_t offset)
    {
        const std::uint32_t start = startOf(offset);
        std::string name = labelName(start);
        useLabel(name);
        if (start != offset)
            name += "+" + std::to_string(offset - start);
        return name;
    }

    void useLabel(const std::string& name)
    {
        if (!withMap_)
            return;
        std::vector<std::uint32_t>& lines = document_.uses[name];
        const auto line = static_cast<std::uint32_t>(lines_.size());
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
    }

    std::optional<std::uint32_t> inside(std::uint32_t address) const
    {
        if (address < LoadAddress || address - LoadAddress > analysis_.size)
            return std::nullopt;
        return address - LoadAddress;
    }

    void emit(const std::string& text, std::uint32_t offset, std::uint32_t length, SourceLine::Kind kind,
              const std::string& comment = {})
    {
        std::string remarks = comment;
        if (length > 0) {
            if (const auto note = notes_.find(offset); note != notes_.end()) {
                for (const std::string& line : note->second)
                    remarks += (remarks.empty() ? "" : "; ") + line;
                notes_.erase(note);
            }
        }
        body_ += remarks.empty() ? text : commented(text, remarks);
        body_ += '\n';
        if (withMap_)
            lines_.push_back({offset, length, kind});
    }

    void labelLine(std::uint32_t offset)
    {
        if (offset > analysis_.size || !labelAt_[offset])
            return;
        const std::string name = labelName(offset);
        if (withMap_)
            document_.labelLines.emplace(name, static_cast<std::uint32_t>(lines_.size()));
        emit(relocated_ ? name + ":\tequ " + hexNumber(addressOf(offset), 4) : name + ":", offset, 0,
             SourceLine::Kind::Label);
    }

    std::string wordText(std::uint16_t value)
    {
        if (const std::optional<std::uint32_t> at = inside(value))
            return reference(*at);
        return ramText(value).value_or(hexNumber(value, 4));
    }

    // A RAM address by the include's name, or a name and an offset.
    std::optional<std::string> ramText(std::uint16_t value)
    {
        if (value < platform::RamStart)
            return std::nullopt;
        const RamAddress* ram = tables_.names.ramName(value);
        if (!ram)
            ram = tables_.names.ramBase(value);
        if (!ram)
            return std::nullopt;
        equate(ram->name, hexNumber(ram->address, 4));
        return value == ram->address ? ram->name : ram->name + "+" + std::to_string(value - ram->address);
    }

    void equate(const std::string& name, const std::string& value) { equates_.emplace(name, value); }

    // The name of a routine outside the program that the code calls or jumps
    // to: the OS's at a fixed address, or a shell's.
    const std::string* calledRoutine(std::uint16_t address) const
    {
        if (const std::string* fixed = tables_.names.fixedRoutine(address))
            return fixed;
        return shellRoutine(address);
    }

    // The shell's name of a routine of its library the program calls: the
    // include of the shell whose header the program has first, Ion's names
    // first in an Ion program wherever they are.
    const std::string* shellRoutine(std::uint16_t address) const
    {
        static constexpr std::string_view Ion[] = {"ion", "dcs", "mirage"};
        static constexpr std::string_view Mirage[] = {"mirage", "dcs", "ion"};
        static constexpr std::string_view DoorsCs[] = {"dcs", "mirage", "ion"};
        switch (analysis_.shell) {
        case Shell::None:
            return nullptr;
        case Shell::Ion:
            return tables_.names.shellRoutine(Ion, address, "ion");
        case Shell::MirageOS:
            return tables_.names.shellRoutine(Mirage, address);
        case Shell::DoorsCS:
            return tables_.names.shellRoutine(DoorsCs, address);
        }
        return nullptr;
    }

    std::string opcodeBytes(const Piece& piece) const
    {
        std::string text = "\tdb ";
        for (std::uint32_t i = 0; i < piece.length; ++i)
            text += (i ? "," : "") + hexNumber(byte(piece.offset + i), 2);
        return text;
    }

    void codeLine(const Piece& piece)
    {
        const InstructionFacts& facts = tables_.commands.facts(piece.row);
        const std::string& mnemonic = tables_.commands.table().row(piece.row).Mnemonic;
        const KeyContext keys = keys_;
        keys_ = KeyContext::None;
        const bool characters = readCharacter_;
        readCharacter_ = false;
        if (facts.undocumented) {
            emit(opcodeBytes(piece), piece.offset, piece.length, SourceLine::Kind::Code, fixedText(mnemonic));
            return;
        }
        if (facts.flow == Flow::RomCall) {
            const std::string text = romCallText(piece.operand);
            usesBcall_ = true;
            emit("\tbcall(" + text + ")", piece.offset, piece.length, SourceLine::Kind::Code);
            if (equalIgnoringCase(text, "_GetKey"))
                keys_ = KeyContext::KeyCode;
            else if (equalIgnoringCase(text, "_GetCSC"))
                keys_ = KeyContext::ScanCode;
            return;
        }
        if (facts.flow == Flow::Restart) {
            if (const std::string* name = tables_.names.restart(facts.restartVector)) {
                equate(*name, hexNumber(facts.restartVector, 2));
                emit("\trst " + *name, piece.offset, piece.length, SourceLine::Kind::Code);
                return;
            }
        }
        std::string text = fixedText(mnemonic);
        if (facts.operand != OperandKind::None) {
            std::size_t position = facts.placeholderAt;
            std::size_t length = facts.placeholderLength;
            std::string written;
            switch (facts.operand) {
            case OperandKind::None:
                break;
            case OperandKind::Byte: {
                const std::string* key = nullptr;
                if (facts.action == Action::Compare && keys == KeyContext::KeyCode)
                    key = tables_.names.keyCode(static_cast<std::uint8_t>(piece.operand));
                else if (facts.action == Action::Compare && keys == KeyContext::ScanCode)
                    key = tables_.names.scanCode(static_cast<std::uint8_t>(piece.operand));
                if (key) {
                    written = *key;
                    equate(*key, hexNumber(piece.operand, 2));
                } else if (characterLiteral(piece.operand) && isCharacter(facts, characters)) {
                    written = std::string("'") + static_cast<char>(piece.operand) + "'";
                } else {
                    written = hexNumber(piece.operand, 2);
                }
                break;
            }
            case OperandKind::Relative: {
                const int displacement = piece.operand >= 0x80 ? piece.operand - 0x100 : piece.operand;
                const std::uint32_t target =
                    (addressOf(piece.offset) + facts.length + static_cast<std::uint32_t>(displacement)) & 0xFFFF;
                const std::optional<std::uint32_t> at = inside(target);
                written = at && !relocated_ ? reference(*at)
                                            : "$+" + std::to_string(facts.length) + signedNumber(displacement);
                // A jump whose target wraps round the 64 KiB (on from the last
                // bytes before FFFFh, or, placed from 0000h, back from the
                // first) leaves the assemblers' address space, and no operand
                // pasmo takes can say it: bytes, with the text beside them.
                const std::int64_t placedTarget =
                    (relocated_ ? std::int64_t{2} + piece.offset : std::int64_t{addressOf(piece.offset)}) +
                    facts.length + displacement;
                if (placedTarget < 0 || placedTarget > platform::LastAddress) {
                    text.replace(position, length, written);
                    emit(opcodeBytes(piece), piece.offset, piece.length, SourceLine::Kind::Code, text);
                    return;
                }
                break;
            }
            case OperandKind::Word:
                if (const std::optional<std::uint32_t> at = inside(piece.operand))
                    written = reference(*at);
                else if (const std::string* routine = facts.wordUse == WordUse::Target ? calledRoutine(piece.operand) : nullptr) {
                    written = *routine;
                    equate(*routine, hexNumber(piece.operand, 4));
                } else if (facts.wordUse == WordUse::Memory || (facts.wordUse == WordUse::Value && piece.operand < 0xFF00))
                    // A value from FF00h on is more often a small negative number.
                    written = ramText(piece.operand).value_or(hexNumber(piece.operand, 4));
                else
                    written = hexNumber(piece.operand, 4);
                break;
            case OperandKind::Displacement: {
                const int displacement = piece.operand >= 0x80 ? piece.operand - 0x100 : piece.operand;
                // "+XXh" goes together with its sign.
                --position;
                ++length;
                written = signedNumber(displacement);
                const IyFlag* group = facts.indexRegister == Register::IY && displacement >= 0
                                          ? tables_.names.group(displacement)
                                          : nullptr;
                if (!group)
                    break;
                groups_.emplace(group->group, group->offset);
                const bool bitInstruction = facts.action == Action::BitTest || facts.action == Action::BitSet ||
                                            facts.action == Action::BitReset;
                if (bitInstruction && facts.bitNumber >= 0) {
                    if (const IyFlag* flag = tables_.names.flag(displacement, facts.bitNumber)) {
                        flags_.emplace(flag->flag, flag->bit);
                        const char* operation = facts.action == Action::BitTest  ? "bit"
                                                : facts.action == Action::BitSet ? "set"
                                                                                 : "res";
                        emit("\t" + std::string(operation) + " " + flag->flag + ",(iy+" + group->group + ")",
                             piece.offset, piece.length, SourceLine::Kind::Code);
                        return;
                    }
                }
                written = "+" + group->group;
                break;
            }
            }
            text.replace(position, length, written);
        }
        emit("\t" + text, piece.offset, piece.length, SourceLine::Kind::Code);
        // A byte read through a pointer ("ld a,(hl)") is a character of
        // text for the next few instructions, while A keeps it: "ld a,(hl) /
        // inc hl / or a / ret z / cp ' '". A load into A, a call or an
        // operation with a number ends that.
        if (facts.action == Action::Load && facts.destination == Register::A && facts.source == Register::None &&
            (facts.operand == OperandKind::None || facts.operand == OperandKind::Displacement)) {
            readCharacter_ = true;
            sinceCharacter_ = 0;
        } else if (characters && ++sinceCharacter_ <= CharacterReach && facts.destination != Register::A &&
                   facts.flow != Flow::Call && facts.flow != Flow::RomCall && facts.flow != Flow::Restart &&
                   !endsPath(facts) && (facts.operand != OperandKind::Byte || facts.action == Action::Compare)) {
            readCharacter_ = true;
        }
        // A key code stays in A while the code only compares it and branches.
        // "or a" and "and a" only test it.
        if (keys != KeyContext::None && (facts.action == Action::Compare || facts.action == Action::TestA ||
                                         (facts.conditional && facts.flow != Flow::Call)))
            keys_ = keys;
    }

    // Whether the byte of "ld a,n" or "cp n" is a character: loaded and then
    // printed (_PutC) or stored into text, or compared with a character the
    // code read out of text.
    bool isCharacter(const InstructionFacts& facts, bool readCharacter) const
    {
        if (facts.action == Action::Compare)
            return readCharacter;
        if (facts.action != Action::Load || facts.destination != Register::A || !next_ ||
            next_->kind != PieceKind::Code)
            return false;
        const InstructionFacts& then = tables_.commands.facts(next_->row);
        if (then.flow == Flow::RomCall) {
            std::string name = entryName(next_->operand);
            if (name.empty())
                if (const std::string* sdk = tables_.names.romCall(next_->operand))
                    name = *sdk;
            return printsA(name);
        }
        if (then.action == Action::Load && then.wordUse == WordUse::Memory && then.source == Register::A)
            if (const std::optional<std::uint32_t> at = inside(next_->operand); at && *at < analysis_.size)
                return analysis_.pieces[analysis_.pieceAt(*at)].kind == PieceKind::Text;
        return false;
    }

    // The entry-point table's name of a ROM call, where it is a name both assemblers take.
    // A ROM entry point by the entry-point table's spelling, as the listing
    // shows it; the SDK's where the table has no name; else its number.
    std::string romCallText(std::uint16_t address)
    {
        std::string text = entryName(address);
        if (text.empty())
            if (const std::string* name = tables_.names.romCall(address))
                text = *name;
        if (text.empty())
            return hexNumber(address, 4);
        equate(text, hexNumber(address, 4));
        return text;
    }

    // A B_JUMP: call 50h, the entry point's word after it.
    bool jumpsThroughOs(const Piece& piece) const
    {
        return piece.kind == PieceKind::Code && isBJump(tables_.commands.facts(piece.row), piece.operand);
    }

    std::string entryName(std::uint16_t address) const
    {
        const std::string* name = tables_.entryPoints.nameAt(address);
        return name && isSymbol(*name) ? *name : std::string();
    }

    // db items for bytes: characters in quotes where asText, numbers otherwise.
    std::string items(std::uint32_t begin, std::uint32_t end, bool asText) const
    {
        std::string text;
        bool inQuotes = false;
        for (std::uint32_t i = begin; i < end; ++i) {
            const std::uint8_t b = byte(i);
            if (asText && quotable(b)) {
                if (!inQuotes)
                    text += (text.empty() ? "\"" : ",\"");
                inQuotes = true;
                text += static_cast<char>(b);
                continue;
            }
            if (inQuotes)
                text += '"';
            inQuotes = false;
            // The 0 that ends a string, as TI programmers write it: "HI",0.
            text += (text.empty() ? "" : ",") + (asText && b == 0 ? std::string("0") : hexNumber(b, 2));
        }
        if (inQuotes)
            text += '"';
        return text;
    }

    // Whether bytes read better as characters: mostly letters.
    bool mostlyText(std::uint32_t begin, std::uint32_t end) const
    {
        if (end - begin < 6)
            return false;
        std::uint32_t letters = 0;
        std::uint32_t printable = 0;
        std::set<std::uint8_t> different;
        for (std::uint32_t i = begin; i < end; ++i) {
            letters += isLetter(byte(i)) ? 1 : 0;
            printable += quotable(byte(i)) ? 1 : 0;
            if (different.size() < MinDifferentCharacters)
                different.insert(byte(i));
        }
        // "dddd" is a table of equal values, not words.
        return letters >= 4 && 2 * letters >= end - begin && 4 * printable >= 3 * (end - begin) &&
               different.size() >= MinDifferentCharacters;
    }

    // A piece of data, its lines broken where a label or a note stands.
    void dataLines(const Piece& piece)
    {
        const std::uint32_t end = piece.offset + piece.length;
        for (std::uint32_t begin = piece.offset; begin < end;) {
            if (begin > piece.offset)
                labelLine(begin);
            std::uint32_t stop = begin + 1;
            while (stop < end && !labelAt_[stop] && !notes_.contains(stop))
                ++stop;
            dataLines(piece, begin, stop);
            begin = stop;
        }
    }

    void dataLines(const Piece& piece, std::uint32_t begin, std::uint32_t end)
    {
        // A label can cut a fill short: the few bytes before it end the data
        // there ("db ...,0" of a list), they are no reserved space.
        if (piece.kind == PieceKind::Fill && end - begin >= ShortestSpace) {
            emit("\tds " + std::to_string(end - begin) + "," + hexNumber(byte(begin), 2), begin, end - begin,
                 SourceLine::Kind::Data);
            return;
        }
        if (piece.kind == PieceKind::Bytes && piece.operand > 0) {
            pictureLines(piece, begin, end);
            return;
        }
        const bool zeroEnded = piece.zeroEnded && end == piece.offset + piece.length;
        const bool text = piece.kind == PieceKind::Text || mostlyText(begin, end);
        const std::uint32_t perLine = text ? 48 : 8;
        for (std::uint32_t at = begin; at < end;) {
            std::uint32_t stop = std::min(end, at + perLine);
            // A string's 0 stays on its line.
            if (text && stop + 1 == end && zeroEnded)
                stop = end;
            emit("\tdb " + items(at, stop, text), at, stop - at, SourceLine::Kind::Data);
            at = stop;
        }
    }

    // A picture or sprite a row a line, its rows counted from its start: a
    // sprite 8 or 16 pixels wide in binary (%01100110), a picture 12 bytes
    // (96 pixels, the screen's width) a line.
    void pictureLines(const Piece& piece, std::uint32_t begin, std::uint32_t end)
    {
        const std::uint32_t width = piece.operand;
        const bool binary = width <= 2;
        for (std::uint32_t at = begin; at < end;) {
            const std::uint32_t rowEnd = piece.offset + ((at - piece.offset) / width + 1) * width;
            const std::uint32_t stop = std::min(end, rowEnd);
            std::string line = "\tdb ";
            for (std::uint32_t i = at; i < stop; ++i) {
                line += i > at ? "," : "";
                if (binary) {
                    line += '%';
                    for (int bit = 7; bit >= 0; --bit)
                        line += (byte(i) >> bit & 1) ? '1' : '0';
                } else {
                    line += hexNumber(byte(i), 2);
                }
            }
            emit(line, at, stop - at, SourceLine::Kind::Data);
            at = stop;
        }
    }

    std::string header() const
    {
        const std::uint32_t size = analysis_.size;
        std::string text = "; TI-83 Plus assembly program, " + std::to_string(size) + (size == 1 ? " byte" : " bytes");
        if (size > 0)
            text += ", " + hexNumber(LoadAddress, 4) + " to " + hexNumber((LoadAddress + size - 1) & 0xFFFF, 4);
        text += "\n; Written by Quorvel; pasmo and z80asm assemble it to the AsmComp token and the program's bytes.\n";
        // The calculator refuses to execute at C000h and above, so a longer
        // program must keep its code below that.
        if (LoadAddress + size > platform::ExecutionLimit)
            text += "; WARNING: the program runs past " + hexWordNotation(platform::ExecutionLimit) + " (more than " +
                    thousands(platform::MaxExecutableBytes) + " bytes from " + hexWordNotation(LoadAddress) + "); "
                    "the calculator does not execute code there.\n";
        if (LoadAddress + size > platform::LastAddress + 1)
            text += "; WARNING: the program runs past FFFFh, the end of the address space; "
                    "the calculator cannot hold it.\n"
                    "; So that the assemblers place every byte, it starts at 0000h and its labels are equ lines.\n";
        switch (analysis_.shell) {
        case Shell::None:
            break;
        case Shell::Ion:
            text += "; A program for Ion (and shells that run Ion programs).\n";
            break;
        case Shell::MirageOS:
            text += "; A program for MirageOS.\n";
            break;
        case Shell::DoorsCS:
            text += "; A program for Doors CS.\n";
            break;
        }
        return text;
    }

    SourceDocument assemble()
    {
        std::string text;
        std::uint32_t shift = 0;
        const auto add = [&](const std::string& line) {
            text += line;
            text += '\n';
            ++shift;
        };
        const std::string top = header();
        for (std::size_t start = 0; start < top.size();) {
            const std::size_t end = top.find('\n', start);
            add(top.substr(start, end - start));
            start = end + 1;
        }
        if (usesBcall_) {
            add("");
            add("bcall:\tmacro address");
            add("\trst " + hexNumber(platform::BCallVector, 2));
            add("\tdw 0+address");
            add("\tendm");
        }
        equate("t2ByteTok", hexNumber(T2ByteTok, 2));
        equate("tAsmCmp", hexNumber(TAsmCmp, 2));
        // The equ lines in one column, past the longest name.
        std::size_t longest = 0;
        for (const auto& entry : equates_)
            longest = std::max(longest, entry.first.size());
        for (const auto* names : {&groups_, &flags_})
            for (const auto& entry : *names)
                longest = std::max(longest, entry.first.size());
        const auto equLine = [&](const std::string& name, const std::string& value) {
            return name + ":" + std::string(longest + 2 - name.size(), ' ') + "equ " + value;
        };
        add("");
        for (const auto& [name, value] : equates_)
            add(equLine(name, value));
        if (!groups_.empty() || !flags_.empty()) {
            add("");
            for (const auto& [name, value] : groups_)
                add(equLine(name, std::to_string(value)));
            for (const auto& [name, value] : flags_)
                add(equLine(name, std::to_string(value)));
        }
        add("");
        add("\torg " + hexNumber(relocated_ ? 0 : TokenAddress, 4));
        add("\tdb t2ByteTok,tAsmCmp");
        body_.insert(0, text);
        document_.text = std::move(body_);
        if (withMap_) {
            lines_.insert(lines_.begin(), shift, SourceLine{0, 0, SourceLine::Kind::Other});
            document_.lines = std::move(lines_);
            for (auto& [name, line] : document_.labelLines)
                line += shift;
            for (auto& [name, uses] : document_.uses)
                for (std::uint32_t& line : uses)
                    line += shift;
        }
        return std::move(document_);
    }

    std::string digits_;
    const SourceTables& tables_;
    const Marks& marks_;
    Analysis analysis_;
    std::vector<bool> labelAt_;
    std::map<std::uint32_t, std::vector<std::string>> notes_;
    std::string body_;
    std::vector<SourceLine> lines_;
    std::map<std::uint32_t, std::string> userLabels_;
    bool withMap_ = true;
    bool relocated_ = false;
    SourceDocument document_;
    std::map<std::string, std::string> equates_;
    std::map<std::string, int> groups_;
    std::map<std::string, int> flags_;
    KeyContext keys_ = KeyContext::None;
    bool readCharacter_ = false;
    int sinceCharacter_ = 0; // instructions since the character was read
    const Piece* next_ = nullptr; // the piece after the code line being written
    std::vector<std::uint8_t> codeRole_; // LabelPrefix of each place code reaches
    bool usesBcall_ = false;
};

} // namespace

std::uint32_t SourceDocument::lineOf(std::uint32_t offset) const
{
    // Offsets never go down from one line to the next.
    const auto after = std::upper_bound(lines.begin(), lines.end(), offset,
                                        [](std::uint32_t value, const SourceLine& line) { return value < line.offset; });
    for (auto line = after; line != lines.begin();) {
        --line;
        if (line->length == 0)
            continue;
        if (offset < line->offset + line->length)
            return static_cast<std::uint32_t>(line - lines.begin());
        break;
    }
    for (auto line = after; line != lines.end(); ++line)
        if (line->length > 0)
            return static_cast<std::uint32_t>(line - lines.begin());
    return 0;
}

namespace {

// The digits in upper case, a last unpaired one left out; throws for any other character.
std::string checkedDigits(std::string_view programDigits)
{
    if (const std::optional<BadDigit> bad = findBadDigit(programDigits))
        throw std::invalid_argument(std::string("'") + bad->character + "' is not a hex digit");
    std::string digits = upperCased(programDigits);
    if (digits.size() % 2 != 0)
        digits.pop_back();
    return digits;
}

} // namespace

std::optional<EquateLine> equateLine(std::string_view line)
{
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos || !isSymbol(line.substr(0, colon)))
        return std::nullopt;
    std::size_t at = colon + 1;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    if (at == colon + 1 || line.substr(at, 4) != "equ ")
        return std::nullopt;
    return EquateLine{line.substr(0, colon), line.substr(at + 4)};
}

SourceDocument writeSource(std::string_view programDigits, const SourceTables& tables, const Marks& marks)
{
    return Writer(checkedDigits(programDigits), tables, marks, true).write();
}

std::string assemblerSource(std::string_view programDigits, const SourceTables& tables)
{
    return Writer(checkedDigits(programDigits), tables, {}, false).write().text;
}

} // namespace quorvel
