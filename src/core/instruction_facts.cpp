/*
 * Works out each command-table row's InstructionFacts from its Size, its command text and its byte
 * fields, and computes where a decoded instruction sends control. instructionFacts checks the
 * size, splits the lower-cased text into an operation and comma-separated operands, then fills the
 * facts in three passes: the operand and its placeholder, the control flow and a word's use, and
 * the register actions and undocumented forms. The exported helpers read placeholders, table
 * numbers and ROM-call text by the same rules.
 */
#include "core/instruction_facts.h"
#include "core/platform.h"

#include "core/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace quorvel {

namespace {

// findOperand searches the row's own text, not the lower-cased copy, so only these lower-case
// spellings count as placeholders.
constexpr std::string_view WordPlaceholder = "yyxx";
constexpr std::string_view BytePlaceholder = "xx";
constexpr std::string_view RomCallOperation = "b_call";

// The command text cut into its operation and operands: "ld (ix+xx),b" gives
// "ld" and {"(ix+xx)", "b"}; "b_call(yyxx)" gives "b_call" and {"yyxx"}.
struct Parts {
    std::string operation;
    std::vector<std::string> operands;
};

// Splits at the first space or opening parenthesis, then at commas, without trimming spaces after
// a comma; text with neither gives an operation and no operands, and a rest of only blanks gives
// no operands either.
Parts split(std::string_view mnemonic)
{
    const std::string text = lowerCased(mnemonic);
    Parts parts;
    std::size_t end = text.find_first_of(" (");
    if (end == std::string::npos) {
        parts.operation = text;
        return parts;
    }
    parts.operation = text.substr(0, end);
    std::string rest = text.substr(end);
    // Only for b_call are the surrounding parentheses dropped, so its one operand is the bare
    // "yyxx".
    if (rest.starts_with("(") && rest.ends_with(")") && parts.operation == "b_call")
        rest = rest.substr(1, rest.size() - 2);
    rest.erase(0, rest.find_first_not_of(' '));
    std::size_t start = 0;
    while (start <= rest.size() && !rest.empty()) {
        const std::size_t comma = rest.find(',', start);
        parts.operands.push_back(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

// Matches exact lower-case names only: memory forms such as "(hl)" and numbers give None, and the
// halves of IX and IY give Other.
Register registerNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Register> names[] = {
        {"a", Register::A},   {"b", Register::B},   {"c", Register::C},   {"d", Register::D},
        {"e", Register::E},   {"h", Register::H},   {"l", Register::L},   {"i", Register::I},
        {"r", Register::R},   {"af", Register::AF}, {"bc", Register::BC}, {"de", Register::DE},
        {"hl", Register::HL}, {"sp", Register::SP}, {"ix", Register::IX}, {"iy", Register::IY},
        {"ixh", Register::Other}, {"ixl", Register::Other}, {"iyh", Register::Other}, {"iyl", Register::Other},
    };
    for (const auto& [text, reg] : names)
        if (text == name)
            return reg;
    return Register::None;
}

void findOperand(const CommandRecord& record, const Parts& parts, InstructionFacts& facts)
{
    // Placeholders are lower case: the table writes the exchange "EXX" so that
    // it holds none.
    const std::string& text = record.Mnemonic;
    // A word placeholder wins over a byte one; with neither, the row keeps OperandKind::None and
    // placeholderLength 0.
    const Placeholder placeholder = lastPlaceholder(text);
    const std::size_t at = placeholder.at;
    if (placeholder.length == WordPlaceholder.size()) {
        facts.operand = OperandKind::Word;
        facts.placeholderLength = 4;
    } else if (placeholder.length == BytePlaceholder.size()) {
        facts.placeholderLength = 2;
        // jr and djnz take a byte relative to the next instruction; otherwise a byte right after
        // "ix+" or "iy+", as in "ld a,(ix+xx)", is an index displacement, and any other is a plain
        // byte.
        if (parts.operation == "jr" || parts.operation == "djnz")
            facts.operand = OperandKind::Relative;
        else if (at >= 3 && (text.compare(at - 3, 3, "ix+") == 0 || text.compare(at - 3, 3, "iy+") == 0))
            facts.operand = OperandKind::Displacement;
        else
            facts.operand = OperandKind::Byte;
    } else {
        return;
    }
    facts.placeholderAt = static_cast<std::uint8_t>(at);
    // The first of byte fields 1 to 4 that reads XX is the operand's first byte, its low byte for
    // a word; when none does, operandByte stays 0.
    for (int field = 1; field <= 4; ++field)
        if (byteField(record, field) == "XX") {
            facts.operandByte = static_cast<std::uint8_t>(field - 1);
            break;
        }
}

void findFlow(const Parts& parts, InstructionFacts& facts)
{
    const std::string& op = parts.operation;
    const std::size_t count = parts.operands.size();
    // A single parenthesised jp operand is a computed jump: "jp (ix)" records IX from the text
    // between the parentheses, while "jp (hl)" leaves indexRegister None.
    if (op == "jp" && count == 1 && parts.operands[0].starts_with("(")) {
        facts.flow = Flow::ComputedJump;
        facts.indexRegister = registerNamed(parts.operands[0].substr(1, parts.operands[0].size() - 2));
        if (facts.indexRegister == Register::HL)
            facts.indexRegister = Register::None;
    } else if (op == "jp" || op == "jr") {
        facts.flow = Flow::Jump;
        // A condition adds an operand: "jp nz,yyxx" has two, while "ret z" has one, hence count ==
        // 1 for returns.
        facts.conditional = count == 2;
    } else if (op == "djnz") {
        facts.flow = Flow::Jump;
        facts.conditional = true;
    } else if (op == "call") {
        facts.flow = Flow::Call;
        facts.conditional = count == 2;
    } else if (op == "ret" || op == "reti" || op == "retn") {
        facts.flow = Flow::Return;
        facts.conditional = count == 1;
    } else if (op == "rst" && count == 1) {
        facts.flow = Flow::Restart;
        // "38h" gives 56; an operand tableNumber cannot read gives -1, clamped to vector 0.
        facts.restartVector = static_cast<std::uint8_t>(std::max(0, tableNumber(parts.operands[0])));
    } else if (op == RomCallOperation) {
        facts.flow = Flow::RomCall;
    } else if (op == "halt") {
        facts.flow = Flow::Halt;
    }
    if (facts.operand != OperandKind::Word)
        return;
    // A Word operand is a ROM call's entry point, a jump's or call's target, a memory address when
    // an operand is exactly "(yyxx)", and otherwise a value as in "ld hl,yyxx".
    if (facts.flow == Flow::RomCall)
        facts.wordUse = WordUse::RomCall;
    else if (facts.flow == Flow::Jump || facts.flow == Flow::Call)
        facts.wordUse = WordUse::Target;
    else if (std::any_of(parts.operands.begin(), parts.operands.end(),
                         [](const std::string& operand) { return operand == "(yyxx)"; }))
        facts.wordUse = WordUse::Memory;
    else
        facts.wordUse = WordUse::Value;
}

// May set indexRegister again after findFlow; the last operand starting with "(ix" or "(iy" wins.
void findAction(const Parts& parts, InstructionFacts& facts)
{
    const std::string& op = parts.operation;
    const std::vector<std::string>& operands = parts.operands;
    for (const std::string& operand : operands) {
        if (operand.starts_with("(ix"))
            facts.indexRegister = Register::IX;
        else if (operand.starts_with("(iy"))
            facts.indexRegister = Register::IY;
        const Register reg = registerNamed(operand);
        if (reg == Register::Other)
            facts.undocumented = true;
    }
    // Undocumented by operation and operands alone: sll, "in f,(c)" and "out (c),0".
    if (op == "sll" || (op == "in" && operands.size() == 2 && operands[0] == "f") ||
        (op == "out" && operands.size() == 2 && operands[1] == "0"))
        facts.undocumented = true;

    if (op == "ld" && operands.size() == 2) {
        facts.action = Action::Load;
        facts.destination = registerNamed(operands[0]);
        facts.source = registerNamed(operands[1]);
    } else if ((op == "push" || op == "pop") && operands.size() == 1) {
        facts.action = op == "push" ? Action::Push : Action::Pop;
        facts.destination = registerNamed(operands[0]);
    } else if (op == "cp") {
        facts.action = Action::Compare;
        // cp takes its last operand, so "cp b" gives B and "cp (hl)" gives None.
        facts.source = operands.empty() ? Register::None : registerNamed(operands.back());
    } else if (op == "ex" && operands.size() == 2 && operands[0] == "(sp)") {
        facts.action = Action::ExchangeStack;
        facts.destination = registerNamed(operands[1]);
    } else if ((op == "bit" || op == "set" || op == "res") && operands.size() >= 2) {
        facts.action = op == "bit" ? Action::BitTest : op == "set" ? Action::BitSet : Action::BitReset;
        facts.bitNumber = static_cast<std::int8_t>(tableNumber(operands[0]));
    } else if (op == "im" && operands.size() == 1) {
        facts.action = Action::InterruptMode;
        facts.bitNumber = static_cast<std::int8_t>(tableNumber(operands[0]));
    } else if (op == "ldir" || op == "lddr") {
        facts.action = Action::BlockCopy;
    } else if ((op == "or" || op == "and") && operands.size() == 1 && operands[0] == "a") {
        facts.action = Action::TestA;
    } else if (op == "xor" && operands.size() == 1) {
        facts.action = Action::Xor;
        facts.source = registerNamed(operands[0]);
    } else if (op == "inc" && operands.size() == 1) {
        facts.action = Action::Increment;
        facts.destination = registerNamed(operands[0]);
    } else if (op == "add" && operands.size() == 2) {
        facts.action = Action::Add;
        facts.destination = registerNamed(operands[0]);
        facts.source = registerNamed(operands[1]);
    }
}

} // namespace

// The word is searched first because each "yyxx" also holds "xx": "ld hl,yyxx" gives at 6, length
// 4, not the "xx" at 8.
Placeholder lastPlaceholder(std::string_view text)
{
    if (const std::size_t word = text.rfind(WordPlaceholder); word != std::string_view::npos)
        return {word, WordPlaceholder.size()};
    if (const std::size_t byte = text.rfind(BytePlaceholder); byte != std::string_view::npos)
        return {byte, BytePlaceholder.size()};
    return {};
}

// Trace "0a0h": the h marks hex and is dropped, then 0, A, 0 give 0*16+10 = 10 and 10*16+0 = 160;
// without the h, any A-F digit returns -1.
int tableNumber(std::string_view text)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return -1;
    const bool hex = !text.empty() && (text.back() == 'h' || text.back() == 'H');
    if (hex)
        text.remove_suffix(1);
    int value = 0;
    for (const char c : text) {
        const int digit = isHexDigit(c) ? static_cast<int>(hexDigitValue(c)) : -1;
        if (digit < 0 || (!hex && digit > 9))
            return -1;
        value = value * (hex ? 16 : 10) + digit;
    }
    return text.empty() ? -1 : value;
}

bool holdsBytePlaceholder(std::string_view text) { return text.find(BytePlaceholder) != std::string_view::npos; }

bool holdsWordPlaceholder(std::string_view text) { return text.find(WordPlaceholder) != std::string_view::npos; }

bool isRomCallText(std::string_view text) { return text.starts_with(RomCallOperation); }

bool isBJump(const InstructionFacts& facts, std::uint16_t operand)
{
    return facts.flow == Flow::Call && !facts.conditional && facts.operand == OperandKind::Word &&
           operand == platform::BJumpVector;
}

// Expects facts to be set. A relative target wraps to 16 bits: a jr at 9D95h of length 2 with
// operand FEh (displacement -2) gives 9D95h + 2 - 2 = 9D95h; computed jumps, returns and ROM calls
// give nothing.
std::optional<std::uint16_t> Instruction::target(std::uint32_t address) const
{
    switch (facts->flow) {
    case Flow::Jump:
    case Flow::Call:
        if (facts->operand == OperandKind::Relative)
            return static_cast<std::uint16_t>(address + facts->length + displacement());
        if (facts->operand == OperandKind::Word)
            return operand;
        return std::nullopt;
    case Flow::Restart:
        return facts->restartVector;
    default:
        return std::nullopt;
    }
}

// Keeps one entry per row in table order, rows with an unusable Size included with default facts
// and length 0, so each row's facts stay at its index.
std::vector<InstructionFacts> instructionFacts(const CommandTable& table)
{
    std::vector<InstructionFacts> all;
    all.reserve(table.rows().size());
    for (const CommandRecord& record : table.rows()) {
        InstructionFacts& facts = all.emplace_back();
        const std::optional<double> size = parseSize(record.Size);
        // The size must be a whole number from 1 to 4; 2.5 or 0 leaves the row undecoded.
        if (!size || *size < 1 || *size > 4 || *size != std::floor(*size))
            continue;
        facts.length = static_cast<std::uint8_t>(*size);
        const Parts parts = split(record.Mnemonic);
        // findOperand must come first: findFlow chooses a word's use from the operand kind it
        // sets.
        findOperand(record, parts, facts);
        findFlow(parts, facts);
        findAction(parts, facts);
    }
    return all;
}

} // namespace quorvel
