// Every source Quorvel writes of a program assembles back to exactly that
// program: every row of the command table with the operand values that matter,
// random code, random bytes, 16 KiB programs and the source writer's golden
// sources.

#include "assembler/assembler.h"
#include "assembler_support.h"
#include "data_files/committed_tables.h"
#include "support/committed_source.h"
#include "data_files/z80_reference.h"
#include "program_maker.h"
#include "core/platform.h"
#include "source/assembler_source.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvel::assembler {
namespace {

using namespace testing_support;

std::string digitsOf(const std::vector<std::uint8_t>& bytes)
{
    return hexFromBytes(std::string(bytes.begin(), bytes.end()));
}

std::string seedNote() { return " (seed " + std::to_string(testSeed()) + ", QUORVEL_TEST_SEED repeats it)"; }

// Assembling the source of digits gives digits, from the load address on.
void expectRoundTrip(const std::string& digits, const std::string& what)
{
    const std::string source = sourceOf(digits);
    const Result result = assemble(source, committedCommands(), testEquates());
    if (!result.ok()) {
        const Error& first = result.errors.front();
        ADD_FAILURE() << what << ": " << result.errors.size() << " errors, first at line " << first.line << ":"
                      << first.column << ": " << first.message << "\n  " << first.lineText;
        return;
    }
    // The source starts with the AsmComp token, two bytes before the program.
    std::vector<std::uint8_t> bytes = result.bytes;
    std::uint32_t origin = result.origin;
    if (origin + 2 == platform::LoadAddress && bytes.size() >= 2 && bytes[0] == 0xBB && bytes[1] == 0x6D) {
        bytes.erase(bytes.begin(), bytes.begin() + 2);
        origin += 2;
    }
    if (digits.empty()) {
        EXPECT_TRUE(bytes.empty()) << what;
        return;
    }
    EXPECT_EQ(origin, platform::LoadAddress) << what;
    const std::string got = digitsOf(bytes);
    if (got == digits)
        return;
    std::size_t at = 0;
    while (at < std::min(got.size(), digits.size()) && got[at] == digits[at])
        ++at;
    ADD_FAILURE() << what << ": " << got.size() / 2 << " bytes for " << digits.size() / 2
                  << ", first difference at byte " << at / 2 << ": " << got.substr(at & ~1u, 8) << " for "
                  << digits.substr(at & ~1u, 8);
}

std::string randomDigits(std::size_t count, std::mt19937& random)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>(random() & 0xFF));
    return hexFromBytes(bytes);
}

// Each row alone with 00, 7F, 80, FF and random operands: the source writer
// writes it as an instruction, with names, or as bytes, and each way must
// come back.
TEST(RoundTrip, EveryRowWithEveryKindOfOperand)
{
    std::mt19937 random(testSeed());
    for (const Instance& instance : operandInstances(committedCommands().table(), random)) {
        expectRoundTrip(instance.opcode, "row " + std::to_string(instance.row) + " " + instance.opcode);
        // Followed by a return, so that the flow reads it as code.
        expectRoundTrip(instance.opcode + "C9", "row " + std::to_string(instance.row) + " " + instance.opcode + "C9");
    }
}

// Every row in one program with operands that name flag bytes, bits, RAM
// addresses and places in the program.
TEST(RoundTrip, EveryRowWithNamedOperands)
{
    std::string named;
    for (const CommandRecord& row : committedCommands().table().rows())
        named += fillOperand(row, 0x05, 0x84) + fillOperand(row, 0x9D, 0x9D) + fillOperand(row, 0x40, 0x93);
    named += "C9";
    expectRoundTrip(named, "every row with names");
}

TEST(RoundTrip, RandomCodeAndRandomBytes)
{
    std::mt19937 random(testSeed());
    for (int i = 0; i < 12; ++i) {
        const std::size_t size = 1 + random() % 3000;
        const std::string code = bench::randomProgram(committedCommands(), size, static_cast<unsigned>(random()));
        expectRoundTrip(code, "random code of " + std::to_string(size) + " bytes" + seedNote());
        const std::string bytes = randomDigits(size, random);
        expectRoundTrip(bytes, "random bytes of " + std::to_string(size) + seedNote());
    }
    expectRoundTrip("", "the empty program");
}

TEST(RoundTrip, SixteenKilobytePrograms)
{
    std::mt19937 random(testSeed());
    expectRoundTrip(bench::randomProgram(committedCommands(), 16384, static_cast<unsigned>(random())),
                    "16 KiB of code" + seedNote());
    expectRoundTrip(randomDigits(16384, random), "16 KiB of bytes" + seedNote());
}

// The golden sources of the source writer's tests, assembled here and by pasmo.
TEST(RoundTrip, GoldenSourcesAssembleAsPasmoAssemblesThem)
{
    const std::filesystem::path folder = std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests/source/golden";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".asm")
            continue;
        ++count;
        const std::string source = readBinaryFile(entry.path());
        const Result result = assemble(source, committedCommands(), testEquates());
        ASSERT_TRUE(result.ok()) << entry.path().filename() << ": " << result.errors.front().message;
        EXPECT_EQ(digitsOf(result.bytes), hexFromBytes(pasmoBytes(source))) << entry.path().filename();
    }
    EXPECT_GT(count, 0);
}

} // namespace
} // namespace quorvel::assembler
