/*
 * Tests CommandSet against small tables of rows. Each row holds a mnemonic, a size in bytes and up
 * to four byte fields, where XX and YY stand for operand bytes. FindCmd decodes hex text,
 * returning 1 for a single matching row, 0 when several rows match and -1 when none does, and
 * writes the command only on 1. AsmToOP encodes a typed command, returning 1 or 0. A row whose
 * size cannot be used throws TableRowError naming the row. A randomized test checks both lookups
 * against row-by-row scans from the support code.
 */
#include "core/command_set.h"
#include "core/text.h"
#include "support/row_scan.h"
#include "support/tables.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvel {
namespace {

using testing_support::commandSet;
using testing_support::LoadA;
using testing_support::RomCall;

struct DecodeCase {
    std::string opcode;
    int result;
    std::string command; // what commandText holds afterwards; it starts as "old text"
};

TEST(FindCmd, DecodesOneInstructionExactly)
{
    // The table holds the LoadA and RomCall rows plus a three-byte "ld hl,yyxx" row whose operand
    // is XX then YY.
    const CommandSet commands = commandSet({LoadA, RomCall, {"ld hl,yyxx", "3", "21", "XX", "YY", ""}});
    // A fixed field must match exactly and a placeholder field takes any two characters. The text
    // must be exactly twice the row size long. A word operand is written YY first: "214523" gives
    // "2345h".
    const DecodeCase cases[] = {
        {"3E0A", 1, "ld a,0Ah"},
        {"3E0a", 1, "ld a,0ah"},   // operand digits are copied as they stand
        {"3e0A", -1, "old text"},  // Byte1 is compared case-sensitively
        {"3EZZ", 1, "ld a,ZZh"},   // a placeholder takes any two characters
        {"EF4045", 1, "b_call(4540h)"},
        {"214523", 1, "ld hl,2345h"},
        {"3E0", -1, "old text"},
        {"", -1, "old text"},
        {"3E0AC9", -1, "old text"},  // only 3-byte rows are candidates for 6 digits
        {"EF40", -1, "old text"},
    };
    for (const DecodeCase& c : cases) {
        std::string command = "old text";
        EXPECT_EQ(commands.FindCmd(c.opcode, command), c.result) << c.opcode;
        EXPECT_EQ(command, c.command) << c.opcode;
    }
}

TEST(FindCmd, SeveralMatchingRowsAreAmbiguous)
{
    const CommandSet commands =
        commandSet({{"set xx", "2", "CB", "XX", "", ""}, {"rlc b", "2", "CB", "00", "", ""}});
    std::string command = "old text";
    // "CB00" fits both rows, because XX takes 00, so the result is 0 and the command is left
    // alone. "CB01" fits only "set xx".
    EXPECT_EQ(commands.FindCmd("CB00", command), 0);
    EXPECT_EQ(command, "old text");
    EXPECT_EQ(commands.FindCmd("CB01", command), 1);
    EXPECT_EQ(command, "set 01h");
}

TEST(FindCmd, EmptyTableMatchesNothing)
{
    std::string command;
    for (const char* opcode : {"", "00", "3E0A", "EF4045"})
        EXPECT_EQ(CommandSet().FindCmd(opcode, command), -1) << opcode;
}

TEST(FindCmd, RowWithSizeThatIsNoNumberFailsEveryCallNamingIt)
{
    // The row with size "one" is reported as row 2 on every call. This includes "3E0A", which
    // LoadA alone would match, and "zz", which is no hex at all.
    const CommandSet commands = commandSet({LoadA, {"nop", "one", "00", "", "", ""}, RomCall});
    std::string command;
    for (const char* opcode : {"3E0A", "00", "zz"}) {
        try {
            commands.FindCmd(opcode, command);
            FAIL() << "decoding must report the broken row";
        } catch (const TableRowError& error) {
            EXPECT_EQ(error.row(), 2);
            EXPECT_NE(std::string(error.what()).find("\"one\""), std::string::npos);
        }
    }
}

TEST(FindCmd, OperandsGoWhereTheTemplateSaysOnlyOnce)
{
    // The scan for "xx" covers the template as it was; later copies stay.
    const CommandSet commands = commandSet({{"xxxx", "2", "01", "XX", "", ""},
                                            {"yy-xx", "3", "02", "XX", "YY", ""},
                                            {"ld (ix+xx),3FH", "4", "DD", "36", "XX", "3F"}});
    std::string command;
    // With XX = AB, only the first "xx" of "xxxx" becomes "ABh". In "yy-xx", yy takes the YY
    // digits bare and xx takes the XX digits with h. The fixed 3F field must match, and the "3FH"
    // in the template stays as written.
    ASSERT_EQ(commands.FindCmd("01AB", command), 1);
    EXPECT_EQ(command, "ABhxx");
    ASSERT_EQ(commands.FindCmd("023412", command), 1);
    EXPECT_EQ(command, "12-34h");
    ASSERT_EQ(commands.FindCmd("DD36803F", command), 1);
    EXPECT_EQ(command, "ld (ix+80h),3FH");
}

struct EncodeCase {
    std::string command;
    int result;
    std::string opcode;
};

TEST(AsmToOP, EncodesOneCommandWithItsOperand)
{
    // The last four rows test the output text: "cut" has more fields than its size, "short" has
    // fewer, and "weird" puts its placeholders in unusual fields.
    const CommandSet commands = commandSet({{"nop", "1", "00", "", "", ""},
                                            LoadA,
                                            RomCall,
                                            {"ld hl,yyxx", "3", "21", "XX", "YY", ""},
                                            {"cut", "1", "ED", "B0", "", ""},
                                            {"short", "4", "C3", "", "", ""},
                                            {"weird", "4", "01", "YY", "", "XX"}});
    // An operand is only two or four upper-case hex digits followed by a lower-case h. It is
    // replaced by xx or yyxx, and that text is looked up. The output is the row's fields joined
    // and cut to 2×Size digits, with the operand low byte first. When nothing matches, the opcode
    // is left empty.
    const EncodeCase cases[] = {
        {"nop", 1, "00"},
        {"ld a,3Fh", 1, "3E3F"},
        {"ld a,xx", 1, "3E"},          // a placeholder left in gives the fixed bytes
        {"ld a,3fh", 0, ""},           // lower-case digits are no operand
        {"ld a,3FH", 0, ""},           // nor is an upper-case suffix
        {"ld a,63", 0, ""},
        {"b_call(4540h)", 1, "EF4045"}, // low byte first
        {"ld hl,1234h", 1, "213412"},
        {"ld hl,12h", 0, ""},          // looked up as "ld hl,xx"
        {"ld hl,12345h", 0, ""},       // "ld hl,1yyxx"
        {"cut", 1, "ED"},              // cut to 2 x Size digits
        {"short", 1, "C3"},            // shorter text is not padded
        {"weird", 1, "01YYXX"},        // placeholders out of place are copied
        {"", 0, ""},
        {"n", 0, ""},
        {"no", 0, ""},
    };
    for (const EncodeCase& c : cases) {
        std::string opcode = "old";
        EXPECT_EQ(commands.AsmToOP(c.command, opcode), c.result) << c.command;
        EXPECT_EQ(opcode, c.opcode) << c.command;
    }
}

TEST(AsmToOP, LastMatchingRowWins)
{
    const CommandSet commands =
        commandSet({{"neg", "2", "ED", "44", "", ""}, {"neg", "2", "ED", "4C", "", ""}});
    std::string opcode;
    // When two rows share a mnemonic the last one is used, and this is not reported as ambiguous.
    EXPECT_EQ(commands.AsmToOP("neg", opcode), 1);
    EXPECT_EQ(opcode, "ED4C");
}

TEST(AsmToOP, FixedNumberInAMnemonicCannotBeTyped)
{
    const CommandSet commands =
        commandSet({{"rst 38h", "1", "FF", "", "", ""}, {"rst 38H", "1", "FF", "", "", ""}});
    std::string opcode;
    // "38h" reads as an operand, so the lookup is "rst xx", which no row has. With an upper-case H
    // it is plain text and matches its row.
    EXPECT_EQ(commands.AsmToOP("rst 38h", opcode), 0); // looked up as "rst xx"
    EXPECT_EQ(commands.AsmToOP("rst 38H", opcode), 1);
    EXPECT_EQ(opcode, "FF");
}

TEST(AsmToOP, MatchingRowWithUnusableSizeIsReported)
{
    const CommandSet commands = commandSet(
        {{"nop", "x", "00", "", "", ""}, {"halt", "-1", "76", "", "", ""}, LoadA});
    std::string opcode;
    // Sizes "x" and "-1" throw only when their row matches the typed command.
    EXPECT_THROW(commands.AsmToOP("nop", opcode), TableRowError);
    EXPECT_THROW(commands.AsmToOP("halt", opcode), TableRowError);
    EXPECT_EQ(commands.AsmToOP("ld a,01h", opcode), 1); // rows that do not match are not read
}

TEST(CommandSet, IndexedLookupsAgreeWithPlainScans)
{
    // The fixed seed makes every round repeat the same tables and probes.
    std::mt19937 random(20261213);
    const char* pieces[] = {"00", "CB", "DD", "ED", "XX", "YY", "", "3E", "0", "cb"};
    const char* sizes[] = {"1", "2", "3", "4", "1.5", "0", "0.5", "2.0", "5", " 3"};
    const char* mnemonics[] = {"a", "b xx", "c yyxx", "xx d", "e 12h", "f 1234h"};
    const char* commandsTyped[] = {"a", "b 3Fh", "c 1234h", "c 12h", "0Ah d", "e 12h",
                                   "e xx", "f 1234h", "f yyxx", "b 3fh", "c 123h", "b 3F"};
    // Draws one entry from an array by taking the generator's output modulo its length.
    auto pick = [&](const auto& from) { return std::string(from[random() % std::size(from)]); };

    for (int round = 0; round < 400; ++round) {
        std::vector<CommandRecord> decodingRows;
        std::vector<CommandRecord> encodingRows;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 1; i <= count; ++i) {
            CommandRecord row{"", pick(sizes), pick(pieces), pick(pieces), pick(pieces), pick(pieces)};
            // Decoding rows are named by their position, so the decoded command shows which row
            // matched.
            row.Mnemonic = "row " + std::to_string(i); // names the row that decoded
            decodingRows.push_back(row);
            row.Mnemonic = pick(mnemonics);
            encodingRows.push_back(row);
        }
        const CommandTable decodingTable(decodingRows);
        const CommandTable encodingTable(encodingRows);
        const CommandSet decoding(decodingTable);
        const CommandSet encoding(encodingTable);
        for (int probe = 0; probe < 60; ++probe) {
            std::string text;
            const int pieceCount = static_cast<int>(random() % 6);
            for (int i = 0; i < pieceCount; ++i)
                text += pick(pieces);
            std::string command = "untouched";
            const int result = decoding.FindCmd(text, command);
            const row_scan::Decoded expected = row_scan::decodeRowByRow(decodingTable, text);
            ASSERT_EQ(result, expected.result) << "text " << text;
            // The command is compared only on a result of 1; otherwise it must still read
            // "untouched".
            EXPECT_EQ(command, result == 1 ? expected.command : "untouched");

            const std::string typed = pick(commandsTyped);
            std::string opcode;
            const int found = encoding.AsmToOP(typed, opcode);
            const row_scan::Encoded encoded = row_scan::encodeRowByRow(encodingTable, typed);
            // A result other than 1 maps to "(none)" on both sides, so only the opcodes of
            // successful encodings are compared.
            EXPECT_EQ(found == 1 ? opcode : "(none)", encoded.result == 1 ? encoded.opcode : "(none)") << typed;
        }
    }
}

} // namespace
} // namespace quorvel
