#include "data_tables.h"

#include <array>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace quorvel::tools {

namespace {

// The Z80 opcode byte read as x (bits 7-6), y (5-3), z (2-0), with y split into
// p (5-4) and q (3): the fields by which the instruction set is laid out.
struct Fields {
    int x, y, z, p, q;
    explicit Fields(int op) : x(op >> 6), y((op >> 3) & 7), z(op & 7), p((op >> 4) & 3), q((op >> 3) & 1) {}
};

constexpr std::array<const char*, 8> Registers = {"b", "c", "d", "e", "h", "l", "(hl)", "a"};
constexpr std::array<const char*, 4> Pairs = {"bc", "de", "hl", "sp"};
constexpr std::array<const char*, 4> StackPairs = {"bc", "de", "hl", "af"};
constexpr std::array<const char*, 8> Conditions = {"nz", "z", "nc", "c", "po", "pe", "p", "m"};
constexpr std::array<const char*, 8> Arithmetic = {"add a,", "adc a,", "sub ", "sbc a,",
                                                   "and ",   "xor ",   "or ",  "cp "};
constexpr std::array<const char*, 8> Rotations = {"rlc", "rrc", "rl", "rr", "sla", "sra", "sll", "srl"};
constexpr std::array<std::array<const char*, 4>, 4> BlockInstructions = {{
    {"ldi", "cpi", "ini", "outi"},
    {"ldd", "cpd", "ind", "outd"},
    {"ldir", "cpir", "inir", "otir"},
    {"lddr", "cpdr", "indr", "otdr"},
}};

// Operand placeholders of the command table.
constexpr const char* Byte8 = "xx";
constexpr const char* Word16 = "yyxx";

std::string hexByte(int value)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    return {Digits[(value >> 4) & 15], Digits[value & 15]};
}

// A number that is part of the command itself (the address of a restart, the
// value stored by ld (ix+d),n). Written with an upper-case H so that the
// encoder, which reads only two or four digits and a lower-case h as an
// operand, takes it as fixed text; a leading 0 keeps it a number for
// assemblers when its first digit is a letter ("38H", "0FFH").
std::string fixedNumber(int value)
{
    const std::string digits = hexByte(value);
    return (std::isalpha(static_cast<unsigned char>(digits[0])) ? "0" : "") + digits + "H";
}

enum class Operand { None, Byte, Word };

// One instruction of the unprefixed opcode page, or its DD/FD form, before
// its bytes are laid out.
struct Instruction {
    std::string text;
    Operand operand = Operand::None;
};

// Names the operands of one unprefixed opcode. With an index register, HL
// becomes IX or IY, (hl) becomes (ix+d), and H and L become the halves IXH and
// IXL, except in an instruction that also uses (hl), where they stay H and L.
class MainPage {
public:
    explicit MainPage(const char* index) : index_(index) {}

    // Nothing for the prefixes, and for the ROM call, which has its own row.
    std::optional<Instruction> decode(int op);

    // Whether the index prefix changed what the last decoded opcode does, and
    // whether it added a displacement byte.
    bool indexed() const { return indexed_; }
    bool displaced() const { return displaced_; }

private:
    std::string reg(int r, bool usesMemory)
    {
        if (index_ && r == 6) {
            indexed_ = displaced_ = true;
            return std::string("(") + index_ + "+" + Byte8 + ")";
        }
        if (index_ && !usesMemory && (r == 4 || r == 5)) {
            indexed_ = true;
            return std::string(index_) + (r == 4 ? "h" : "l");
        }
        return Registers[static_cast<std::size_t>(r)];
    }

    std::string pair(int p, const std::array<const char*, 4>& names)
    {
        if (index_ && p == 2) {
            indexed_ = true;
            return index_;
        }
        return names[static_cast<std::size_t>(p)];
    }

    std::string hl() { return pair(2, Pairs); }

    const char* index_;
    bool indexed_ = false;
    bool displaced_ = false;
};

std::optional<Instruction> MainPage::decode(int op)
{
    indexed_ = displaced_ = false;
    const Fields f(op);
    const auto y = static_cast<std::size_t>(f.y);
    const std::string word = Word16;
    const std::string byte = Byte8;

    switch (f.x) {
    case 0:
        switch (f.z) {
        case 0:
            if (f.y == 0)
                return Instruction{"nop"};
            if (f.y == 1)
                return Instruction{"ex af,af'"};
            if (f.y == 2)
                return Instruction{"djnz " + byte, Operand::Byte};
            if (f.y == 3)
                return Instruction{"jr " + byte, Operand::Byte};
            return Instruction{std::string("jr ") + Conditions[y - 4] + "," + byte, Operand::Byte};
        case 1:
            if (f.q == 0)
                return Instruction{"ld " + pair(f.p, Pairs) + "," + word, Operand::Word};
            return Instruction{"add " + hl() + "," + pair(f.p, Pairs)};
        case 2: {
            static constexpr std::array<const char*, 2> Indirect = {"(bc)", "(de)"};
            if (f.p < 2)
                return f.q == 0 ? Instruction{std::string("ld ") + Indirect[static_cast<std::size_t>(f.p)] + ",a"}
                                : Instruction{std::string("ld a,") + Indirect[static_cast<std::size_t>(f.p)]};
            if (f.p == 2)
                return f.q == 0 ? Instruction{"ld (" + word + ")," + hl(), Operand::Word}
                                : Instruction{"ld " + hl() + ",(" + word + ")", Operand::Word};
            return f.q == 0 ? Instruction{"ld (" + word + "),a", Operand::Word}
                            : Instruction{"ld a,(" + word + ")", Operand::Word};
        }
        case 3:
            return Instruction{(f.q == 0 ? "inc " : "dec ") + pair(f.p, Pairs)};
        case 4:
            return Instruction{"inc " + reg(f.y, f.y == 6)};
        case 5:
            return Instruction{"dec " + reg(f.y, f.y == 6)};
        case 6:
            return Instruction{"ld " + reg(f.y, f.y == 6) + "," + byte, Operand::Byte};
        default: {
            static constexpr std::array<const char*, 8> Names = {"rlca", "rrca", "rla", "rra",
                                                                 "daa",  "cpl",  "scf", "ccf"};
            return Instruction{Names[y]};
        }
        }
    case 1:
        if (f.y == 6 && f.z == 6)
            return Instruction{"halt"};
        {
            const bool usesMemory = f.y == 6 || f.z == 6;
            const std::string target = reg(f.y, usesMemory);
            return Instruction{"ld " + target + "," + reg(f.z, usesMemory)};
        }
    case 2:
        return Instruction{Arithmetic[y] + reg(f.z, f.z == 6)};
    default:
        switch (f.z) {
        case 0:
            return Instruction{std::string("ret ") + Conditions[y]};
        case 1:
            if (f.q == 0)
                return Instruction{"pop " + pair(f.p, StackPairs)};
            switch (f.p) {
            case 0: return Instruction{"ret"};
            // "exx" would hold the letter pair "xx", which the command table
            // reserves for the operand placeholder: written in capitals.
            case 1: return Instruction{"EXX"};
            case 2: return Instruction{"jp (" + hl() + ")"};
            default: return Instruction{"ld sp," + hl()};
            }
        case 2:
            return Instruction{std::string("jp ") + Conditions[y] + "," + word, Operand::Word};
        case 3:
            switch (f.y) {
            case 0: return Instruction{"jp " + word, Operand::Word};
            case 1: return std::nullopt; // CB prefix
            case 2: return Instruction{"out (" + byte + "),a", Operand::Byte};
            case 3: return Instruction{"in a,(" + byte + ")", Operand::Byte};
            case 4: return Instruction{"ex (sp)," + hl()};
            case 5: return Instruction{"ex de,hl"}; // HL here is not the pair the prefixes replace
            case 6: return Instruction{"di"};
            default: return Instruction{"ei"};
            }
        case 4:
            return Instruction{std::string("call ") + Conditions[y] + "," + word, Operand::Word};
        case 5:
            if (f.q == 0)
                return Instruction{"push " + pair(f.p, StackPairs)};
            if (f.p == 0)
                return Instruction{"call " + word, Operand::Word};
            return std::nullopt; // DD, ED and FD prefixes
        case 6:
            return Instruction{Arithmetic[y] + byte, Operand::Byte};
        default:
            // rst 28h is the TI-83 Plus ROM call; the table's b_call row stands for EF.
            if (op == 0xEF)
                return std::nullopt;
            return Instruction{"rst " + fixedNumber(f.y * 8)};
        }
    }
}

// Lays out the bytes: the prefix and opcode, then the displacement, then the
// immediate operand, low byte first.
CommandRow layOut(std::vector<std::string> opcode, const Instruction& instruction, bool displaced)
{
    CommandRow row{instruction.text, std::move(opcode)};
    if (displaced)
        row.bytes.push_back("XX");
    if (instruction.operand == Operand::Byte)
        row.bytes.push_back("XX");
    if (instruction.operand == Operand::Word) {
        row.bytes.push_back("XX");
        row.bytes.push_back("YY");
    }
    return row;
}

void addMainPage(std::vector<CommandRow>& rows)
{
    MainPage page(nullptr);
    for (int op = 0; op < 256; ++op) {
        if (op == 0xEF) {
            rows.push_back({"b_call(yyxx)", {"EF", "XX", "YY"}});
            continue;
        }
        if (const std::optional<Instruction> instruction = page.decode(op))
            rows.push_back(layOut({hexByte(op)}, *instruction, false));
    }
}

void addBitPage(std::vector<CommandRow>& rows)
{
    for (int op = 0; op < 256; ++op) {
        const Fields f(op);
        const std::string target = Registers[static_cast<std::size_t>(f.z)];
        std::string text;
        if (f.x == 0)
            text = std::string(Rotations[static_cast<std::size_t>(f.y)]) + " " + target;
        else
            text = std::string(f.x == 1 ? "bit " : f.x == 2 ? "res " : "set ") + std::to_string(f.y) + "," + target;
        rows.push_back({text, {"CB", hexByte(op)}});
    }
}

// The ED page without its duplicates: the mirrors of neg, retn and im, ED 63
// and ED 6B (which repeat ld (nn),hl and ld hl,(nn)) and the opcodes that do
// nothing. in f,(c) and out (c),0 are kept: programs use them.
void addExtendedPage(std::vector<CommandRow>& rows)
{
    for (int op = 0; op < 256; ++op) {
        const Fields f(op);
        const auto y = static_cast<std::size_t>(f.y);
        const std::string code = hexByte(op);
        std::optional<Instruction> instruction;
        if (f.x == 1) {
            switch (f.z) {
            case 0:
                instruction = Instruction{f.y == 6 ? "in f,(c)" : std::string("in ") + Registers[y] + ",(c)"};
                break;
            case 1:
                instruction = Instruction{f.y == 6 ? "out (c),0" : std::string("out (c),") + Registers[y]};
                break;
            case 2:
                instruction = Instruction{std::string(f.q == 0 ? "sbc hl," : "adc hl,") +
                                          Pairs[static_cast<std::size_t>(f.p)]};
                break;
            case 3:
                if (f.p != 2) {
                    const std::string pair = Pairs[static_cast<std::size_t>(f.p)];
                    instruction = f.q == 0
                                      ? Instruction{std::string("ld (") + Word16 + ")," + pair, Operand::Word}
                                      : Instruction{"ld " + pair + ",(" + Word16 + ")", Operand::Word};
                }
                break;
            case 4:
                if (f.y == 0)
                    instruction = Instruction{"neg"};
                break;
            case 5:
                if (f.y <= 1)
                    instruction = Instruction{f.y == 0 ? "retn" : "reti"};
                break;
            case 6: {
                static constexpr std::array<const char*, 8> Modes = {"im 0", nullptr, "im 1", "im 2",
                                                                     nullptr, nullptr, nullptr, nullptr};
                if (Modes[y])
                    instruction = Instruction{Modes[y]};
                break;
            }
            default: {
                static constexpr std::array<const char*, 8> Names = {"ld i,a", "ld r,a", "ld a,i", "ld a,r",
                                                                     "rrd",    "rld",    nullptr,  nullptr};
                if (Names[y])
                    instruction = Instruction{Names[y]};
                break;
            }
            }
        } else if (f.x == 2 && f.z <= 3 && f.y >= 4) {
            instruction = Instruction{BlockInstructions[y - 4][static_cast<std::size_t>(f.z)]};
        }
        if (instruction)
            rows.push_back(layOut({"ED", code}, *instruction, false));
    }
}

// The DD (IX) or FD (IY) page: every unprefixed instruction that the prefix
// changes. ld (ix+d),n carries two operands while a row holds one
// placeholder, so it has one row for each n, with d as the placeholder.
void addIndexPage(std::vector<CommandRow>& rows, const char* index, const std::string& prefix)
{
    MainPage page(index);
    for (int op = 0; op < 256; ++op) {
        const std::optional<Instruction> instruction = page.decode(op);
        if (!instruction || !page.indexed())
            continue;
        if (page.displaced() && instruction->operand == Operand::Byte) {
            const std::string head = instruction->text.substr(0, instruction->text.size() - 2);
            for (int n = 0; n < 256; ++n)
                rows.push_back({head + fixedNumber(n), {prefix, hexByte(op), "XX", hexByte(n)}});
            continue;
        }
        rows.push_back(layOut({prefix, hexByte(op)}, *instruction, page.displaced()));
    }

    // DD CB d op and FD CB d op: the bit page on (ix+d). Only the opcodes that
    // name (hl) on the CB page; the others also copy the result into a register
    // or repeat bit, and are left out.
    const std::string target = std::string("(") + index + "+" + Byte8 + ")";
    for (int op = 0; op < 256; ++op) {
        const Fields f(op);
        if (f.z != 6)
            continue;
        std::string text;
        if (f.x == 0)
            text = std::string(Rotations[static_cast<std::size_t>(f.y)]) + " " + target;
        else
            text = std::string(f.x == 1 ? "bit " : f.x == 2 ? "res " : "set ") + std::to_string(f.y) + "," + target;
        rows.push_back({text, {prefix, "CB", "XX", hexByte(op)}});
    }
}

std::string quoted(const std::string& item) { return "\"" + item + "\""; }

} // namespace

std::vector<CommandRow> z80CommandRows()
{
    std::vector<CommandRow> rows;
    addMainPage(rows);
    addBitPage(rows);
    addExtendedPage(rows);
    addIndexPage(rows, "ix", "DD");
    addIndexPage(rows, "iy", "FD");
    return rows;
}

std::string commandFileText(const std::vector<CommandRow>& rows)
{
    std::string text;
    for (const CommandRow& row : rows) {
        text += quoted(row.mnemonic) + "," + quoted(std::to_string(row.bytes.size()));
        for (std::size_t field = 0; field < 4; ++field)
            text += "," + quoted(field < row.bytes.size() ? row.bytes[field] : "");
        text += "\r\n";
    }
    return text;
}

std::string entryFileText(std::string_view csv)
{
    std::string text;
    std::size_t lineNumber = 0;
    while (!csv.empty()) {
        const std::size_t end = csv.find('\n');
        std::string_view line = csv.substr(0, end);
        csv = end == std::string_view::npos ? std::string_view() : csv.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (lineNumber == 1)
            continue; // the header "name,address"
        if (line.empty())
            continue;

        const auto fail = [&](const std::string& problem) {
            throw std::runtime_error("ROM-call list line " + std::to_string(lineNumber) + ": " + problem);
        };
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos || line.find(',', comma + 1) != std::string_view::npos)
            fail("expected name,address");
        const std::string_view name = line.substr(0, comma);
        const std::string_view address = line.substr(comma + 1);
        if (name.empty() || name.find('"') != std::string_view::npos)
            fail("the name is empty or holds a double quote");
        if (address.size() != 4)
            fail("the address is not four hex digits");
        std::string digits;
        for (const char c : address) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                fail("the address is not four hex digits");
            digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        text += quoted(std::string(name)) + "," + quoted(digits + "h") + "\r\n";
    }
    return text;
}

namespace {

// The lines of a CSV list after its header, split at commas into exactly
// `fields` items, each with its line number for the messages.
struct CsvLine {
    std::size_t number;
    std::vector<std::string_view> items;
};

std::vector<CsvLine> csvLines(std::string_view csv, std::size_t fields, const std::string& listName)
{
    std::vector<CsvLine> lines;
    std::size_t lineNumber = 0;
    while (!csv.empty()) {
        const std::size_t end = csv.find('\n');
        std::string_view line = csv.substr(0, end);
        csv = end == std::string_view::npos ? std::string_view() : csv.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (lineNumber == 1 || line.empty())
            continue; // the header names the columns
        CsvLine parsed{lineNumber, {}};
        for (std::size_t start = 0;;) {
            const std::size_t comma = line.find(',', start);
            parsed.items.push_back(line.substr(start, comma - start));
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
        if (parsed.items.size() != fields)
            throw std::runtime_error(listName + " line " + std::to_string(lineNumber) + ": expected " +
                                     std::to_string(fields) + " comma-separated items");
        lines.push_back(std::move(parsed));
    }
    return lines;
}

[[noreturn]] void failLine(const std::string& listName, std::size_t line, const std::string& problem)
{
    throw std::runtime_error(listName + " line " + std::to_string(line) + ": " + problem);
}

// A name an assembler can define: a letter or underscore, then letters, digits, underscores.
bool isSymbol(std::string_view name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())))
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

std::optional<int> decimalNumber(std::string_view text, int largest)
{
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value <= largest ? std::optional<int>(value) : std::nullopt;
}

} // namespace

std::string ramFileText(std::string_view csv)
{
    const std::string list = "RAM-address list";
    std::string text;
    for (const CsvLine& line : csvLines(csv, 2, list)) {
        const std::string_view name = line.items[0];
        const std::string_view address = line.items[1];
        if (!isSymbol(name))
            failLine(list, line.number, "the name is not a symbol an assembler can define");
        std::string digits;
        for (const char c : address) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                break;
            digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (address.size() != 4 || digits.size() != 4)
            failLine(list, line.number, "the address is not four hex digits");
        text += quoted(std::string(name)) + "," + quoted(digits + "h") + "\r\n";
    }
    return text;
}

std::string equatesFileText(std::string_view csv)
{
    const std::string list = "SDK-name list";
    std::string text;
    for (const CsvLine& line : csvLines(csv, 2, list)) {
        const std::string_view name = line.items[0];
        const std::string_view value = line.items[1];
        if (!isSymbol(name))
            failLine(list, line.number, "the name is not a symbol an assembler can define");
        std::string digits;
        for (const char c : value) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                break;
            digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (value.size() != 4 || digits.size() != 4)
            failLine(list, line.number, "the value is not four hex digits");
        text += quoted(std::string(name)) + "," + quoted(digits + "h") + "\r\n";
    }
    return text;
}

// The first `count` items of each line after the header (the lists' later
// columns hold quoted notes with commas, which are not read).
static std::vector<CsvLine> leadingItems(std::string_view csv, std::size_t count, const std::string& listName)
{
    std::vector<CsvLine> lines;
    std::size_t lineNumber = 0;
    while (!csv.empty()) {
        const std::size_t end = csv.find('\n');
        std::string_view line = csv.substr(0, end);
        csv = end == std::string_view::npos ? std::string_view() : csv.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (lineNumber == 1 || line.empty())
            continue;
        CsvLine parsed{lineNumber, {}};
        std::size_t start = 0;
        while (parsed.items.size() < count) {
            const std::size_t comma = line.find(',', start);
            if (comma == std::string_view::npos)
                throw std::runtime_error(listName + " line " + std::to_string(lineNumber) + ": expected " +
                                         std::to_string(count) + " items or more");
            parsed.items.push_back(line.substr(start, comma - start));
            start = comma + 1;
        }
        lines.push_back(std::move(parsed));
    }
    return lines;
}

static std::string fourDigits(std::string_view value, const std::string& list, std::size_t line)
{
    std::string digits;
    for (const char c : value) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            break;
        digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (value.size() != 4 || digits.size() != 4)
        failLine(list, line, "the value is not four hex digits");
    return digits;
}

std::string includesFileText(std::string_view communityCsv, std::string_view shellCsv)
{
    std::string text;
    const std::string community = "community-name list";
    for (const CsvLine& line : leadingItems(communityCsv, 2, community)) {
        if (!isSymbol(line.items[0]))
            failLine(community, line.number, "the name is not a symbol an assembler can define");
        text += quoted("ti83plus") + "," + quoted(std::string(line.items[0])) + "," +
                quoted(fourDigits(line.items[1], community, line.number) + "h") + "\r\n";
    }
    const std::string shells = "shell-name list";
    for (const CsvLine& line : leadingItems(shellCsv, 3, shells)) {
        const std::string_view include = line.items[2];
        if (include != "ion" && include != "mirage" && include != "dcs")
            failLine(shells, line.number, "the include is not ion, mirage or dcs");
        if (!isSymbol(line.items[0]))
            failLine(shells, line.number, "the name is not a symbol an assembler can define");
        text += quoted(std::string(include)) + "," + quoted(std::string(line.items[0])) + "," +
                quoted(fourDigits(line.items[1], shells, line.number) + "h") + "\r\n";
    }
    return text;
}

std::string iyFlagFileText(std::string_view csv)
{
    const std::string list = "IY-flag list";
    std::string text;
    for (const CsvLine& line : csvLines(csv, 4, list)) {
        const std::string_view group = line.items[0];
        const std::string_view flag = line.items[2];
        if (!isSymbol(group))
            failLine(list, line.number, "the group is not a symbol an assembler can define");
        // (iy+d) reaches 127 bytes past IY.
        const std::optional<int> offset = decimalNumber(line.items[1], 127);
        if (!offset)
            failLine(list, line.number, "the offset is not a number from 0 to 127");
        std::string bit;
        if (!flag.empty() || !line.items[3].empty()) {
            if (!isSymbol(flag))
                failLine(list, line.number, "the flag is not a symbol an assembler can define");
            const std::optional<int> number = decimalNumber(line.items[3], 7);
            if (!number)
                failLine(list, line.number, "the bit is not a number from 0 to 7");
            bit = std::to_string(*number);
        }
        text += quoted(std::string(group)) + "," + quoted(std::to_string(*offset)) + "," +
                quoted(std::string(flag)) + "," + quoted(bit) + "\r\n";
    }
    return text;
}

} // namespace quorvel::tools
