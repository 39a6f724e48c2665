/*
 * Checks that parseEquates turns quoted name and value records into an EquateSet whose find
 * matches a name regardless of case, and that a bad record throws a DataFileError naming the file
 * and line. When two names differ only in case, find returns the first one, but all() still keeps
 * both.
 */
#include "data/equates.h"
#include "data/item_reader.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(Equates, FoundWithoutRegardToCaseTheFirstOfTwoSpellingsWinning)
{
    // kEnter and KENTER differ only in case, so kenter finds the first one, with value 5, and not
    // 0105h. The later spelling is still counted in all(), which is why the size below is 4.
    const EquateSet names(parseEquates("\"tasmCmp\",\"006Dh\"\r\n\"kEnter\",\"0005h\"\r\n"
                                       "\"KENTER\",\"0105h\"\r\n\"_PutS\",\"450Ah\"\r\n",
                                       "equates.txt"));
    struct Case {
        const char* wanted;
        const char* found; // nullptr: not a name
        std::uint16_t value;
    };
    for (const Case& c : {Case{"tAsmCmp", "tasmCmp", 0x6D}, Case{"TASMCMP", "tasmCmp", 0x6D},
                          Case{"kenter", "kEnter", 5}, Case{"_puts", "_PutS", 0x450A}, Case{"_PutS2", nullptr, 0},
                          Case{"", nullptr, 0}, Case{"kEnte", nullptr, 0}}) {
        const Equate* equate = names.find(c.wanted);
        if (!c.found) {
            EXPECT_EQ(equate, nullptr) << c.wanted;
            continue;
        }
        ASSERT_NE(equate, nullptr) << c.wanted;
        EXPECT_EQ(equate->name, c.found);
        EXPECT_EQ(equate->value, c.value) << c.wanted;
    }
    EXPECT_EQ(names.all().size(), 4u);
}

TEST(Equates, ARecordThatIsNotANameAndFourDigitsIsRefusedWithItsLine)
{
    for (const char* bytes : {"\"kEnter\",\"0005h\"\r\n\"2bad\",\"0001h\"\r\n", "\"kEnter\",\"0005h\"\r\n\"kClear\",\"9h\"\r\n"}) {
        try {
            parseEquates(bytes, "equates.txt");
            ADD_FAILURE() << bytes;
        } catch (const DataFileError& error) {
            EXPECT_NE(std::string(error.what()).find("equates.txt"), std::string::npos) << error.what();
            EXPECT_EQ(error.line(), 2) << error.what();
        }
    }
}

} // namespace
} // namespace quorvel
