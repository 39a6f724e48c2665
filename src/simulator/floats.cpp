#include "simulator/floats.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace quorvel::simulator {

namespace {

using Wide = __int128;

constexpr std::uint64_t Low = 10'000'000'000'000ull;   // 10^13: the smallest normal mantissa
constexpr std::uint64_t High = 100'000'000'000'000ull; // 10^14

Wide power10(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// m × 10^(e − 13), m of any size: rounded to 14 digits (half away from zero).
Real normalised(bool negative, Wide m, int e)
{
    if (m < 0) {
        negative = !negative;
        m = -m;
    }
    if (m == 0)
        return {};
    int digits = 0;
    for (Wide t = m; t != 0; t /= 10)
        ++digits;
    // Example: m = 123456789012345678 (18 digits), e = 13 is cut to 123456789012345, rounded to
    // 12345678901235 with e = 17, giving 1.2345678901235E17; a carry such as 999999999999995
    // reaching 10^14 takes the division below.
    if (digits > 14) {
        const Wide divisor = power10(digits - 15);
        m /= divisor;                // 15 digits left
        m = (m + 5) / 10;            // rounded to 14
        e += digits - 14;
        if (m >= static_cast<Wide>(High)) {
            m /= 10;
            ++e;
        }
    } else if (digits < 14) {
        m *= power10(14 - digits);
        e -= 14 - digits;
    }
    return {negative, e, static_cast<std::uint64_t>(m)};
}

} // namespace

Real Real::fromBytes(const std::uint8_t* bytes)
{
    Real value;
    // A leading digit of 0 reads as zero, whatever the other bytes hold.
    if ((bytes[2] >> 4) == 0)
        return value;
    for (int i = 2; i < 9; ++i)
        value.mantissa = value.mantissa * 100 + (bytes[i] >> 4) * 10 + (bytes[i] & 0x0F);
    value.negative = (bytes[0] & 0x80) != 0;
    value.exponent = static_cast<int>(bytes[1]) - 0x80;
    return value;
}

RealBytes Real::bytes(std::uint8_t type) const
{
    RealBytes out{};
    // Zero is written unsigned with exponent byte 0x80; digits go two to a byte, the higher in the
    // upper nibble, filled from byte 8 back to byte 2.
    out[0] = static_cast<std::uint8_t>(type | (negative && mantissa != 0 ? 0x80 : 0));
    out[1] = static_cast<std::uint8_t>(mantissa == 0 ? 0x80 : exponent + 0x80);
    std::uint64_t m = mantissa;
    for (int i = 8; i >= 2; --i) {
        const auto low = static_cast<std::uint8_t>(m % 10);
        m /= 10;
        const auto high = static_cast<std::uint8_t>(m % 10);
        m /= 10;
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return out;
}

Real Real::fromInteger(std::int64_t value)
{
    // The integer scaled up to 14 digits: 5 becomes mantissa 50000000000000 with exponent 0.
    return normalised(false, value, 13);
}

std::optional<Real> Real::parse(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    Wide m = 0;
    int digits = 0, shift = 0, significant = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        ++digits;
        // At most 20 significant digits are kept and leading zeros are skipped, each one after the
        // point lowering the scale: "0.05" leaves m = 5, shift = −2.
        if (significant < 20 && (m != 0 || c != '0')) {
            m = m * 10 + (c - '0');
            ++significant;
            if (point)
                --shift;
        } else if (m != 0 && !point) {
            ++shift; // a digit past the 20 kept: the value is ten times larger
        } else if (point && m == 0) {
            --shift;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            negativeExponent = text[i++] == '-';
        int exponent = 0, exponentDigits = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++exponentDigits)
            exponent = exponent * 10 + (text[i] - '0');
        // The exponent needs one to three digits, so "1E" and "1E1000" are refused, as is any text
        // left over.
        if (exponentDigits == 0 || exponentDigits > 3)
            return std::nullopt;
        shift += negativeExponent ? -exponent : exponent;
    }
    if (i != text.size())
        return std::nullopt;
    const Real value = normalised(negative, m, shift + 13);
    if (!inRange(value))
        return std::nullopt;
    return value;
}

bool inRange(const Real& value)
{
    return value.mantissa == 0 || (value.exponent >= -99 && value.exponent <= 99);
}

std::string Real::text() const
{
    if (mantissa == 0)
        return "0";
    // Shown to 10 significant digits, trailing zeros dropped; 99999999995000 rounds up to 10^10
    // and moves to the next exponent.
    std::uint64_t m = (mantissa + 5'000) / 10'000; // 10 significant digits
    int e = exponent;
    if (m >= 10'000'000'000ull) {
        m /= 10;
        ++e;
    }
    std::string digits = std::to_string(m);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = negative ? "-" : "";
    // Exponents −3 to 9 are written out: 1.25 with exponent 2 is "125", with exponent −2 ".0125",
    // with no leading 0; others as "1.25E10".
    if (e >= 10 || e < -3) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(e);
    } else if (e >= 0) {
        if (digits.size() <= static_cast<std::size_t>(e) + 1) {
            out += digits + std::string(static_cast<std::size_t>(e) + 1 - digits.size(), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(e) + 1) + "." + digits.substr(static_cast<std::size_t>(e) + 1);
        }
    } else {
        out += "." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
    }
    return out;
}

double Real::toDouble() const
{
    std::string text = std::to_string(mantissa) + "E" + std::to_string(exponent - 13);
    const double value = std::strtod(text.c_str(), nullptr);
    return negative ? -value : value;
}

Real Real::fromDouble(double value)
{
    char buffer[64];
    // %.13E gives the 14 digits parse keeps; infinities, NaN and magnitudes beyond exponent ±99
    // fail to parse and become zero.
    std::snprintf(buffer, sizeof buffer, "%.13E", value);
    return parse(buffer).value_or(Real{});
}

std::optional<std::uint16_t> Real::toWord() const
{
    if (negative && mantissa != 0)
        return std::nullopt;
    // Fractions are truncated: 0.7 gives 0, 65535.9 gives 65535; negatives and 65536 or more give
    // none.
    if (mantissa == 0 || exponent < 0)
        return 0;
    if (exponent > 4)
        return std::nullopt;
    std::uint64_t whole = mantissa;
    for (int i = 0; i < 13 - exponent; ++i)
        whole /= 10;
    if (whole > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(whole);
}

Real add(const Real& a, const Real& b)
{
    if (a.mantissa == 0)
        return b;
    if (b.mantissa == 0)
        return a;
    const Real& big = a.exponent >= b.exponent ? a : b;
    const Real& small = a.exponent >= b.exponent ? b : a;
    const int gap = big.exponent - small.exponent;
    // A value over 20 exponents smaller cannot change the larger one's 14 rounded digits.
    if (gap > 20)
        return big;
    // Both are lined up on the smaller exponent's scale; the scaled mantissa stays below 10^34,
    // within 128 bits.
    const Wide bigPart = static_cast<Wide>(big.mantissa) * power10(gap) * (big.negative ? -1 : 1);
    const Wide smallPart = static_cast<Wide>(small.mantissa) * (small.negative ? -1 : 1);
    return normalised(false, bigPart + smallPart, small.exponent);
}

Real subtract(const Real& a, const Real& b)
{
    Real negated = b;
    negated.negative = !negated.negative;
    return add(a, negated);
}

Real multiply(const Real& a, const Real& b)
{
    if (a.mantissa == 0 || b.mantissa == 0)
        return {};
    // The product has up to 28 digits; subtracting 13 leaves one factor of 10^−13 of the two in
    // the scale.
    return normalised(a.negative != b.negative, static_cast<Wide>(a.mantissa) * b.mantissa,
                      a.exponent + b.exponent - 13);
}

std::optional<Real> divide(const Real& a, const Real& b)
{
    if (b.mantissa == 0)
        return std::nullopt;
    if (a.mantissa == 0)
        return Real{};
    // Scaling by 10^20 keeps about 20 quotient digits for normalised to round: 1/3 gives
    // 33333333333333333333 with exponent −7, that is 3.3333333333333E−1.
    const Wide scaled = static_cast<Wide>(a.mantissa) * power10(20);
    Wide quotient = scaled / b.mantissa;
    if ((scaled % b.mantissa) * 2 >= static_cast<Wide>(b.mantissa))
        ++quotient;
    return normalised(a.negative != b.negative, quotient, a.exponent - b.exponent - 7);
}

int compare(const Real& a, const Real& b)
{
    const Real difference = subtract(a, b);
    if (difference.mantissa == 0)
        return 0;
    return difference.negative ? -1 : 1;
}

} // namespace quorvel::simulator
