/*
 * Converts whole numbers between bases 2 and 36 by reading each character's value from
 * DigitAlphabet. The number builds up in 64 bits when it fits and in 32-bit limbs otherwise, and
 * its digits come out least significant first, then reversed. Alongside are a 1-based character
 * lookup, a cut at the first non-digit, and a test for a visible regular file.
 */
#include "core/comdec.h"

#include "core/text.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace quorvel::Comdec {

namespace {

bool validBase(std::int16_t base) { return base >= 2 && base <= 36; }

// Digit values of text in base, most significant first; false when one is not a digit of base.
bool digitValues(std::string_view text, int base, std::vector<std::uint32_t>& values)
{
    values.reserve(text.size());
    for (char c : text) {
        // CharPosition is 1-based with 0 for not found, so subtracting one gives the digit value
        // or -1. In base 16, 'F' gives 15 and 'G' gives 16, which is refused.
        const int value = CharPosition(std::string_view(&c, 1), DigitAlphabet) - 1;
        if (value < 0 || value >= base)
            return false;
        values.push_back(static_cast<std::uint32_t>(value));
    }
    return true;
}

// Little-endian limbs of 32 bits: an unbounded whole number.
using BigNumber = std::vector<std::uint32_t>;

void multiplyAdd(BigNumber& number, std::uint32_t factor, std::uint32_t addend)
{
    // The 64-bit sum of a limb times factor plus a carry below 2^32 cannot overflow, and a carry
    // left over becomes a new top limb.
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : number) {
        const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0)
        number.push_back(static_cast<std::uint32_t>(carry));
}

// Divides number in place and returns the remainder.
std::uint32_t divide(BigNumber& number, std::uint32_t divisor)
{
    std::uint64_t remainder = 0;
    // Long division from the top limb down. remainder stays below divisor, so remainder << 32 |
    // limb fits in 64 bits. Zero top limbs are trimmed afterwards, so an empty vector means zero
    // and ends the caller's loop.
    for (std::size_t i = number.size(); i-- > 0;) {
        const std::uint64_t current = (remainder << 32) | number[i];
        number[i] = static_cast<std::uint32_t>(current / divisor);
        remainder = current % divisor;
    }
    while (!number.empty() && number.back() == 0)
        number.pop_back();
    return static_cast<std::uint32_t>(remainder);
}

} // namespace

std::string ConvertBase(std::string_view numberText, std::int16_t fromBase, std::int16_t toBase)
{
    if (!validBase(fromBase) || !validBase(toBase))
        return {};
    std::vector<std::uint32_t> digits;
    if (!digitValues(upperCased(numberText), fromBase, digits))
        return {};

    const auto to = static_cast<std::uint32_t>(toBase);
    std::string result;
    // Numbers that fit in 64 bits, every address and operand among them, take the short way.
    std::uint64_t small = 0;
    bool fits = true;
    for (std::uint32_t digit : digits) {
        // Tests before multiplying whether small * base + digit would pass UINT64_MAX, so a large
        // number moves to the limb path instead of wrapping.
        if (small > (UINT64_MAX - digit) / static_cast<std::uint64_t>(fromBase)) {
            fits = false;
            break;
        }
        small = small * static_cast<std::uint64_t>(fromBase) + digit;
    }
    if (fits) {
        // The do-while writes "0" for zero, including for empty text, which reaches here with
        // small still 0.
        do {
            result.push_back(DigitAlphabet[small % to]);
            small /= to;
        } while (small != 0);
    } else {
        BigNumber number;
        for (std::uint32_t digit : digits)
            multiplyAdd(number, static_cast<std::uint32_t>(fromBase), digit);
        do {
            result.push_back(DigitAlphabet[divide(number, to)]);
        } while (!number.empty());
    }
    std::reverse(result.begin(), result.end());
    return result;
}

int CharPosition(std::string_view character, std::string_view alphabet)
{
    if (character.size() != 1)
        return 0;
    const std::size_t found = alphabet.find(character.front());
    return found == std::string_view::npos ? 0 : static_cast<int>(found + 1);
}

bool DigitsOnly(std::string& text, std::size_t& caret)
{
    const auto firstNonDigit =
        std::find_if(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
    if (firstNonDigit == text.end())
        return false;
    text.erase(firstNonDigit, text.end());
    caret = text.size();
    return true;
}

bool FileExists(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    const std::filesystem::path file(path);
    // With an error_code, a missing or unreadable path gives false rather than throwing.
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    const std::string name = file.filename().string();
    return !name.empty() && name.front() != '.';
}

} // namespace quorvel::Comdec
