#include "construct/command_builder.h"

#include "core/comdec.h"
#include "core/instruction_facts.h"

namespace quorvel {

namespace {

std::string_view withoutLeadingZeros(std::string_view digits)
{
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return digits;
}

// Compares two decimal digit strings by value (the empty text is zero).
bool greaterThan(std::string_view left, std::string_view right)
{
    left = withoutLeadingZeros(left.empty() ? "0" : left);
    right = withoutLeadingZeros(right.empty() ? "0" : right);
    if (left.size() != right.size())
        return left.size() > right.size();
    return left > right;
}

bool isDigits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

// The table's notation of placeholders and of the ROM call is core's (see
// instruction_facts.h); a command being built is text that may be no row yet.
bool hasByteOperand(std::string_view command) { return holdsBytePlaceholder(command); }

bool hasWordOperand(std::string_view command) { return holdsWordPlaceholder(command); }

bool isRomCall(std::string_view command) { return isRomCallText(command); }

std::string fillOperand(std::string_view command, std::string_view value)
{
    std::string filled(command);
    if (const Placeholder placeholder = lastPlaceholder(command); placeholder.length != 0)
        filled.replace(placeholder.at, placeholder.length, value);
    return filled;
}

std::string operandBoxText(std::string_view typed, std::string_view limit)
{
    std::string text(typed);
    std::size_t caret = 0;
    Comdec::DigitsOnly(text, caret);
    if (text.empty())
        text = "0";
    // A limit that is no number counts as zero, as the box only ever gets 255 or 65535.
    const std::string_view limitDigits = isDigits(limit) ? limit : std::string_view();
    if (greaterThan(text, limitDigits))
        text.assign(limit);
    return text;
}

std::string operandHex(std::string_view boxText, std::string_view limit)
{
    const std::size_t width = withoutLeadingZeros(limit) == "255" ? 2 : 4;
    std::string hex = Comdec::ConvertBase(boxText, 10, 16);
    if (hex.size() < width)
        hex.insert(0, width - hex.size(), '0');
    return hex + "h";
}

} // namespace quorvel
