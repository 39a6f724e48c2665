/*
 * Tests Real, the simulator's nine-byte calculator real: a sign byte, an exponent byte offset from
 * 0x80, and fourteen decimal digits packed two per byte. The tests check parsing, the round trip
 * through bytes, arithmetic kept to fourteen digits, and home-screen text. They also check
 * conversion to a 16-bit word, which gives nothing outside 0 to 65535.
 */
#include "simulator/floats.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::simulator {
namespace {

// Each byte becomes two hex digits and a space, and the last space is dropped. part holds exactly
// "XX " and its terminator.
std::string hex(const RealBytes& bytes)
{
    std::string text;
    char part[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(part, sizeof part, "%02X ", b);
        text += part;
    }
    text.pop_back();
    return text;
}

// A parse failure is recorded, and a default Real is returned so the remaining checks still run.
Real real(std::string_view text)
{
    const std::optional<Real> value = Real::parse(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(Real{});
}

// The calculator's own encodings of these values, from its developer guide.
TEST(Reals, EncodeAndDecodeAsTheCalculatorStoresThem)
{
    // Take "234.5": the exponent byte is 0x80 + 2 for ten squared, and the digits 2, 3, 4, 5 are
    // packed as 23 45. A negative value only sets the first byte to 80.
    const struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"0", "00 80 00 00 00 00 00 00 00"},         {"1", "00 80 10 00 00 00 00 00 00"},
        {"-2.5", "80 80 25 00 00 00 00 00 00"},      {"234.5", "00 82 23 45 00 00 00 00 00"},
        {"-234.5", "80 82 23 45 00 00 00 00 00"},    {"0.25", "00 7F 25 00 00 00 00 00 00"},
        {"1E99", "00 E3 10 00 00 00 00 00 00"},      {"65535", "00 84 65 53 50 00 00 00 00"},
        {"3.1415926535898", "00 80 31 41 59 26 53 58 98"},
    };
    for (const auto& c : cases) {
        const Real value = real(c.text);
        EXPECT_EQ(hex(value.bytes()), c.bytes) << c.text;
        const RealBytes bytes = value.bytes();
        // Decoding the encoded bytes and encoding them again must give the same bytes.
        const Real back = Real::fromBytes(bytes.data());
        EXPECT_EQ(hex(back.bytes()), c.bytes) << c.text;
    }
    // Any mantissa starting with a 0 digit is zero, whatever the rest holds.
    const std::uint8_t odd[9] = {0x80, 0x85, 0x01, 0x23, 0, 0, 0, 0, 0};
    EXPECT_TRUE(Real::fromBytes(odd).isZero());
}

TEST(Reals, ArithmeticKeepsFourteenDigits)
{
    const struct {
        char op;
        const char *a, *b, *result;
    } cases[] = {
        {'+', "2.5", "4", "6.5"},     {'+', "1", "-1", "0"},           {'-', "1", "2.5", "-1.5"},
        {'*', "2.5", "4", "10"},      {'*', "-3", "0.5", "-1.5"},      {'/', "7", "2", "3.5"},
        {'/', "1", "3", ".3333333333"}, {'+', "1E20", "1", "1E20"},    {'*', "1E50", "1E49", "1E99"},
        {'-', "0.1", "0.3", "-.2"},   {'/', "-10", "4", "-2.5"},       {'+', "99999", "1", "100000"},
    };
    for (const auto& c : cases) {
        const Real a = real(c.a), b = real(c.b);
        Real result;
        switch (c.op) {
        case '+': result = add(a, b); break;
        case '-': result = subtract(a, b); break;
        case '*': result = multiply(a, b); break;
        default: result = divide(a, b).value(); break;
        }
        EXPECT_EQ(result.text(), c.result) << c.a << ' ' << c.op << ' ' << c.b;
    }
    // Division by zero gives an empty optional instead of a value.
    EXPECT_FALSE(divide(real("1"), real("0")));
    // 1/3 keeps 14 threes: times 3 it is 0.99999999999999, not 1.
    const Real third = divide(real("1"), real("3")).value();
    EXPECT_EQ(hex(multiply(third, real("3")).bytes()), "00 7F 99 99 99 99 99 99 99");
    // 1E99 times 10 is 1E100, past the largest exponent. multiply still returns a value, and
    // inRange reports it out of range.
    EXPECT_FALSE(inRange(multiply(real("1E99"), real("10"))));
}

TEST(Reals, TextAndWordsAsTheHomeScreenAndConvOP1GiveThem)
{
    const struct {
        const char *value, *text;
    } texts[] = {{"0", "0"}, {"12", "12"}, {"-0.5", "-.5"}, {"1E10", "1E10"}, {"123456789", "123456789"},
                 {"0.001", ".001"}, {"0.0001", "1E-4"}, {"3.14159265358979", "3.141592654"}};
    for (const auto& t : texts)
        EXPECT_EQ(real(t.value).text(), t.text) << t.value;
    // toWord drops the fraction, so 9999.9 gives 9999 and 0.5 gives 0.
    EXPECT_EQ(real("9999.9").toWord(), 9999);
    EXPECT_EQ(real("0.5").toWord(), 0);
    EXPECT_EQ(real("65535").toWord(), 65535);
    EXPECT_FALSE(real("65536").toWord());
    EXPECT_FALSE(real("-1").toWord());
    // Parsing refuses an empty text, a lone sign, a second point, an exponent or mantissa without
    // digits, trailing letters, and an exponent of 100.
    for (const char* bad : {"", "-", "1.2.3", "1E", "E5", "12a", "1E100"})
        EXPECT_FALSE(Real::parse(bad)) << bad;
}

} // namespace
} // namespace quorvel::simulator
