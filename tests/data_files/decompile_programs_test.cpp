// Whole programs through the decompile walk with the committed tables.

#include "data_files/committed_tables.h"
#include "data_files/z80_reference.h"
#include "decompiler/decompile.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace testing_support;

TEST(DecompileProgram, TypicalProgramListsItsRomCallsByName)
{
    // Clear the screen, print HELLO in inverse text, wait for a key, return;
    // the string follows the ret and is listed as the instructions its bytes are.
    struct Line {
        const char* address;
        const char* command;
        const char* opcode;
    };
    // The table is both the program, made by joining the opcodes, and the expected listing. Each
    // address adds the previous opcode's byte count: EF4045 is three bytes, so 9D95 is followed by
    // 9D98.
    const Line expected[] = {
        {"9D95:", "b_call(_ClrLCDFull)", "EF4045"},
        {"9D98:", "b_call(_HomeUp)", "EF5845"},
        {"9D9B:", "set 3,(iy+05h)", "FDCB05DE"}, // textInverse of textFlags
        {"9D9F:", "ld hl,9DB0h", "21B09D"},
        {"9DA2:", "b_call(_PutS)", "EF0A45"},
        {"9DA5:", "res 3,(iy+05h)", "FDCB059E"},
        {"9DA9:", "b_call(_NewLine)", "EF2E45"},
        {"9DAC:", "b_call(_GetKey)", "EF7249"},
        {"9DAF:", "ret", "C9"},
        {"9DB0:", "ld c,b", "48"}, // "HELLO", 0
        {"9DB1:", "ld b,l", "45"},
        {"9DB2:", "ld c,h", "4C"},
        {"9DB3:", "ld c,h", "4C"},
        {"9DB4:", "ld c,a", "4F"},
        {"9DB5:", "nop", "00"},
    };
    std::string program;
    for (const Line& line : expected)
        program += line.opcode;

    const DecompileResult result = decompile(program, committedCommands(), committedEntryPoints());
    // On failure, failedByte tells where decoding stopped.
    ASSERT_TRUE(result.succeeded()) << "stopped at byte " << result.failedByte;
    ASSERT_EQ(result.lines.size(), std::size(expected));
    // Addresses are worked out by lineAddresses from the opcodes of the result, not read from the
    // lines.
    const std::vector<std::int64_t> addresses = lineAddresses(result.lines);
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        EXPECT_EQ(addressText(addresses[i]), expected[i].address);
        EXPECT_EQ(result.lines[i].AsmCommand, expected[i].command);
        EXPECT_EQ(result.lines[i].OpCode, expected[i].opcode);
    }
}

TEST(DecompileProgram, RandomProgramSplitsWhereObjdumpDoes)
{
    const std::optional<std::string> objdump = findProgram("z80-unknown-coff-objdump");
    ASSERT_TRUE(objdump) << "z80-unknown-coff-objdump is not installed: the Debian package binutils-z80 "
                            "provides it (scripts/setup-debian.sh test installs it)";

    // 4000 instructions of random rows with random operands. The ROM call is
    // left out: objdump reads EF as rst 28h and its address bytes as code.
    const CommandTable& table = committedCommands().table();
    // Seeding from testSeed means a failing program can be rebuilt by setting QUORVEL_TEST_SEED to
    // the seed in the trace.
    std::mt19937 random(testSeed());
    std::uniform_int_distribution<int> anyRow(1, table.count());
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::vector<std::string> instructions;
    std::string program;
    while (instructions.size() < 4000) {
        const CommandRecord& record = table.row(anyRow(random));
        if (record.Byte1 == "EF")
            continue;
        // Every row gets fresh low and high bytes. fillOperand ignores them for rows without XX or
        // YY.
        instructions.push_back(fillOperand(record, anyByte(random), anyByte(random)));
        program += instructions.back();
    }
    SCOPED_TRACE("program seed " + std::to_string(testSeed()) + ", QUORVEL_TEST_SEED repeats it");

    const DecompileResult result = decompile(program, committedCommands(), committedEntryPoints());
    ASSERT_TRUE(result.succeeded()) << "stopped at byte " << result.failedByte;
    ASSERT_EQ(result.lines.size(), instructions.size());
    // Matching each opcode proves the program was split at the same boundaries it was joined at,
    // before any text is compared.
    for (std::size_t i = 0; i < instructions.size(); ++i)
        ASSERT_EQ(result.lines[i].OpCode, instructions[i]) << "line " << i + 1;

    // The bytes go to objdump as binary. The result pairs each instruction's start offset with its
    // text, in order.
    const auto disassembly = disassemble(*objdump, bytesFromHex(program));
    ASSERT_EQ(disassembly.size(), result.lines.size());
    auto line = disassembly.begin();
    // Offsets count from 0, the first byte given to objdump. Each line moves the offset on by half
    // its opcode's digit count, one byte per two digits.
    std::uint32_t address = 0;
    for (const ListingRecord& record : result.lines) {
        ASSERT_EQ(line->first, address) << "objdump starts an instruction elsewhere, near line " << record.LineNumber;
        // Both spellings are reduced to one comparable form. The decoded text also gets the line's
        // offset, since its meaning can depend on where the instruction sits.
        EXPECT_EQ(meaningOfDecoded(record.AsmCommand, address), meaningOfObjdump(line->second.text))
            << "line " << record.LineNumber << " " << record.OpCode;
        address += static_cast<std::uint32_t>(record.OpCode.size() / 2);
        ++line;
    }
}

} // namespace
} // namespace quorvel
