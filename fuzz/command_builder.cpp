// Compiler mode's text logic on anything typed: the "Integer #" box and the
// operand it makes, put into a command of the real table (or into any text)
// and encoded, as the constructor does.
//
// Input: byte 0 picks a row of the command table (with byte 1), bytes 2 on
// are what was typed into the box; a line end in them starts a text used as
// the box's limit and then as a command of its own.

#include "construct/command_builder.h"
#include "fuzz_support.h"

using namespace quorvel;
using quorvel::fuzzing::asText;
using quorvel::fuzzing::isUpperHex;
using quorvel::fuzzing::realTables;

namespace {

bool isDigits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Compares decimal digit strings by value.
bool notAbove(std::string_view value, std::string_view limit)
{
    const auto trimmed = [](std::string_view digits) {
        while (digits.size() > 1 && digits.front() == '0')
            digits.remove_prefix(1);
        return digits;
    };
    value = trimmed(value);
    limit = trimmed(limit);
    return value.size() != limit.size() ? value.size() < limit.size() : value <= limit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const CommandSet& commands = realTables().commands;
    const CommandTable& table = commands.table();
    const int row = 1 + (data[0] | data[1] << 8) % table.count();
    const std::string_view rest = asText(data + 2, size - 2);
    const std::size_t lineEnd = rest.find('\n');
    const std::string_view typed = rest.substr(0, lineEnd);
    const std::string_view other = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);

    // As the window does it: a word operand takes up to 65535, a byte operand 255.
    const std::string& mnemonic = table.row(row).Mnemonic;
    const std::string limit = hasWordOperand(mnemonic) ? "65535" : "255";
    const std::string box = operandBoxText(typed, limit);
    QUORVEL_CHECK(!box.empty() && isDigits(box) && notAbove(box, limit));
    const std::string hex = operandHex(box, limit);
    QUORVEL_CHECK(hex.size() == (limit == "255" ? 3u : 5u) && hex.back() == 'h');
    QUORVEL_CHECK(isUpperHex(std::string_view(hex).substr(0, hex.size() - 1)));
    if (hasByteOperand(mnemonic)) {
        // Every command the list offers, with any value the box allows, encodes,
        // and its bytes decode to the very text built.
        const std::string filled = fillOperand(mnemonic, hex);
        std::string opcode;
        QUORVEL_CHECK(commands.AsmToOP(filled, opcode) == 1);
        std::string decoded;
        QUORVEL_CHECK(commands.FindCmd(opcode, decoded) == 1);
        QUORVEL_CHECK(decoded == filled);
    }

    // Any other limit and command text: nothing may go wrong, and a limit of
    // digits still bounds the box.
    const std::string otherBox = operandBoxText(typed, other);
    if (!other.empty() && isDigits(other))
        QUORVEL_CHECK(isDigits(otherBox) && notAbove(otherBox, other));
    const std::string otherHex = operandHex(otherBox, other);
    QUORVEL_CHECK(otherHex.back() == 'h');
    const std::string filled = fillOperand(other, typed);
    if (!hasByteOperand(other))
        QUORVEL_CHECK(filled == other);
    std::string opcode;
    commands.AsmToOP(filled, opcode);
    return 0;
}
