// ConvertBase on any text between any two bases, valid or not: the first two
// bytes choose the bases, the rest is the number.

#include "core/comdec.h"
#include "fuzz_support.h"

#include <cstdlib>

using namespace quorvel;
using quorvel::fuzzing::asText;

namespace {

// Mostly the bases 2-36; a byte with the high bit set gives one from -10 to 117.
std::int16_t base(std::uint8_t byte)
{
    return (byte & 0x80) ? static_cast<std::int16_t>((byte & 0x7F) - 10)
                         : static_cast<std::int16_t>(2 + byte % 35);
}

// The number as ConvertBase writes it: upper case, no leading zeros, "0" for none.
std::string canonical(std::string_view digits)
{
    std::string text;
    for (char c : digits)
        text.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
    const std::size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::int16_t from = base(data[0]);
    const std::int16_t to = base(data[1]);
    const std::string_view number = asText(data + 2, size - 2);

    const std::string converted = Comdec::ConvertBase(number, from, to);
    bool valid = from >= 2 && from <= 36 && to >= 2 && to <= 36;
    for (char c : number) {
        const int value = Comdec::CharPosition(std::string(1, c), Comdec::DigitAlphabet) - 1;
        const int lower = (c >= 'a' && c <= 'z') ? c - 'a' + 10 : -1;
        if (!((value >= 0 && value < from) || (lower >= 0 && lower < from)))
            valid = false;
    }
    if (!valid) {
        QUORVEL_CHECK(converted.empty());
        return 0;
    }

    QUORVEL_CHECK(!converted.empty());
    QUORVEL_CHECK(converted == "0" || converted.front() != '0');
    for (char c : converted) {
        const int value = Comdec::CharPosition(std::string(1, c), Comdec::DigitAlphabet) - 1;
        QUORVEL_CHECK(value >= 0 && value < to);
    }
    QUORVEL_CHECK(Comdec::ConvertBase(converted, to, from) == canonical(number));

    // Numbers that fit in 64 bits agree with the C library.
    const std::string digits = canonical(number);
    if (digits.size() <= 12) {
        const unsigned long long value = std::strtoull(digits.c_str(), nullptr, from);
        QUORVEL_CHECK(Comdec::ConvertBase(converted, to, 10) == std::to_string(value));
    }
    return 0;
}
