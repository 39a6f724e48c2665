/*
 * Tests EntryPointSet. LookupEntryPoint swaps the address in a decoded "b_call(....h)" text for
 * the name of the table row with that address, and nameAt finds a name from a numeric address.
 * Matching is by exact text, so the case, padding and suffix of the address must agree with the
 * table.
 */
#include "core/entry_points.h"
#include "support/tables.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing_support::entryPointSet;

TEST(LookupEntryPoint, NamesTheFirstRowWithExactlyThatAddress)
{
    // The address key is characters 8 to 12 of the decoded text, compared exactly with each row in
    // order, and the first equal row wins. So _ClrLCDFull beats _Alias, and _Upper and _Padded
    // never match "4540h". The output is rebuilt as "b_call(" + name + ")", whatever the first
    // seven characters were. On no match the output is left as it was.
    const EntryPointSet entries = entryPointSet({{"_Upper", "4540H"},
                                                 {"_Bare", "4540"},
                                                 {"_Padded", "04540h"},
                                                 {"_ClrLCDFull", "4540h"},
                                                 {"_Alias", "4540h"},
                                                 {"_GetKey", "4972h"}});
    struct Case {
        std::string decoded;
        int result;
        std::string named;
    };
    const Case cases[] = {
        {"b_call(4540h)", 1, "b_call(_ClrLCDFull)"},
        {"b_call(4972h)", 1, "b_call(_GetKey)"},
        {"b_call 4540h)", 1, "b_call(_ClrLCDFull)"}, // only characters 8 to 12 count
        {"b_call(1234h)", 0, "old"},
        {"b_call(4540", 1, "b_call(_Bare)"},  // a short text gives a short key
        {"", 0, "old"},
    };
    for (const Case& c : cases) {
        std::string named = "old";
        EXPECT_EQ(entries.LookupEntryPoint(c.decoded, named), c.result) << c.decoded;
        EXPECT_EQ(named, c.named) << c.decoded;
    }
}

TEST(LookupEntryPoint, SameTextInAndOut)
{
    const EntryPointSet entries = entryPointSet({{"_ClrLCDFull", "4540h"}});
    std::string text = "b_call(4540h)";
    // The same string may serve as input and output. On a match it is overwritten, and otherwise
    // it is kept.
    EXPECT_EQ(entries.LookupEntryPoint(text, text), 1);
    EXPECT_EQ(text, "b_call(_ClrLCDFull)");
    text = "b_call(1111h)";
    EXPECT_EQ(EntryPointSet().LookupEntryPoint(text, text), 0);
    EXPECT_EQ(text, "b_call(1111h)");
}

// By a number: the row LookupEntryPoint names for the address written as the
// listing writes it, so an address the table spells otherwise has no name.
TEST(LookupEntryPoint, ByAddressFindsTheSameRow)
{
    // The address is written as four upper-case digits and a lower-case h: 0x00A0 becomes "00A0h",
    // which matches _Low, while 0x00A1 becomes "00A1h", which no row spells. nameAt returns
    // nullptr when there is no match.
    const EntryPointSet entries = entryPointSet(
        {{"_Upper", "4540H"}, {"_ClrLCDFull", "4540h"}, {"_Alias", "4540h"}, {"_Low", "00A0h"}, {"_Odd", "0a1h"}});
    const struct {
        std::uint16_t address;
        const char* name; // nullptr: none
    } cases[] = {
        {0x4540, "_ClrLCDFull"},
        {0x00A0, "_Low"},
        {0x00A1, nullptr},
        {0x1234, nullptr},
    };
    for (const auto& c : cases) {
        const std::string* name = entries.nameAt(c.address);
        ASSERT_EQ(name != nullptr, c.name != nullptr) << c.address;
        if (name) {
            EXPECT_EQ(*name, c.name);
        }
    }
}

} // namespace
} // namespace quorvel
