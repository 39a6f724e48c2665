#pragma once

// The calculator's reals: 9 bytes, a type/sign byte, an exponent biased by
// 80h and 14 BCD digits, normalised (the first digit is 0 only for zero).
// The arithmetic keeps 14 digits and rounds the 15th, as the OS's routines
// give them for the values programs use.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::simulator {

using RealBytes = std::array<std::uint8_t, 9>;

struct Real {
    bool negative = false;
    int exponent = 0;            // value = mantissa × 10^(exponent − 13)
    std::uint64_t mantissa = 0;  // 14 digits, 10^13 ≤ mantissa < 10^14, or 0

    static Real fromBytes(const std::uint8_t* bytes);
    RealBytes bytes(std::uint8_t type = 0x00) const;
    static Real fromInteger(std::int64_t value);
    // "5", "-2.5", "1E10", "3.14159": nothing for anything else.
    static std::optional<Real> parse(std::string_view text);
    bool isZero() const { return mantissa == 0; }
    // Up to 10 significant digits as the home screen shows them ("-2.5", "1E12").
    std::string text() const;
    double toDouble() const;
    static Real fromDouble(double value);
    // The integer part when it fits in 0–65535 (and the value is not negative).
    std::optional<std::uint16_t> toWord() const;
};

// The exponent range the calculator keeps: past it an operation overflows.
bool inRange(const Real& value);

Real add(const Real& a, const Real& b);
Real subtract(const Real& a, const Real& b);
Real multiply(const Real& a, const Real& b);
// Nothing when b is zero (ERR:DIVIDE BY 0).
std::optional<Real> divide(const Real& a, const Real& b);
int compare(const Real& a, const Real& b);

} // namespace quorvel::simulator
