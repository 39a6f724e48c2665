// The walk over hex text read in chunks, with the committed tables: on random
// programs, laid out as people type them and read in chunks down to one byte
// (and reads shorter than asked), it must give exactly the lines, failure and
// messages of a whole walk over the text read whole.

#include "data_files/committed_tables.h"
#include "decompiler/error_location.h"
#include "decompiler/hex_text_walk.h"
#include "files/program_file.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvel {
namespace {

using namespace testing_support;

// Whole instructions, now and then a byte that may start nothing, laid out
// with blanks and line ends of every kind, lower case here and there, and at
// times a byte-order mark, an unpaired last digit or a bad character late on.
std::string randomText(std::mt19937& random)
{
    const CommandTable& table = committedCommands().table();
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n)(random); };
    static constexpr char Hex[] = "0123456789ABCDEFabcdef";
    static const char* const Gaps[] = {" ", "\t", "\n", "\r\n", "\r", "\r\r\n", "  \v\f"};
    std::string text = pick(4) == 0 ? "\xEF\xBB\xBF" : "";
    const int count = pick(3) == 0 ? pick(8) : pick(120);
    for (int i = 0; i < count; ++i) {
        std::string piece = pick(40) == 0 ? std::string{Hex[pick(15)], Hex[pick(15)]}
                                          : fillOperand(table.row(1 + pick(table.count() - 1)), pick(255), pick(255));
        for (char& c : piece)
            if (pick(5) == 0 && c >= 'A' && c <= 'F')
                c = static_cast<char>(c - 'A' + 'a');
        text += piece;
        if (pick(3) == 0)
            text += Gaps[pick(6)];
    }
    if (pick(4) == 0)
        text += Hex[pick(21)];
    if (pick(6) == 0)
        text.insert(text.end() - pick(static_cast<int>(text.size()) / 4), 'G');
    return text;
}

// A reader of text in pieces of at most chunk bytes, some of them shorter.
HexTextWalk::Reader readerOf(const std::string& text, std::mt19937& random)
{
    return [&text, &random, at = std::size_t{0}](std::span<std::uint8_t> buffer) mutable -> std::ptrdiff_t {
        std::size_t count = std::min(buffer.size(), text.size() - at);
        if (count > 1 && random() % 3 == 0)
            count = 1 + random() % count;
        std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(at), count, buffer.begin());
        at += count;
        return static_cast<std::ptrdiff_t>(count);
    };
}

void expectSameAsWhole(const std::string& text, std::size_t chunk, std::mt19937& random)
{
    const CommandSet& commands = committedCommands();
    const EntryPointSet& entries = committedEntryPoints();
    const files::ReadResult whole = files::readProgram(text, files::HexTextRule::AsTyped);

    HexTextWalk walk(readerOf(text, random), commands, entries, chunk);
    if (!whole.ok()) {
        while (walk.skip()) {
        }
        walk.scanToEnd();
        EXPECT_EQ(walk.outcome(), HexTextWalk::Outcome::BadText);
        EXPECT_EQ(walk.problem(), whole.problem);
        return;
    }
    const std::string& digits = whole.program.digits;
    DecompileWalk reference(digits, commands, entries);
    while (reference.next()) {
        ASSERT_TRUE(walk.next()) << "line " << reference.line().lineNumber;
        ASSERT_EQ(walk.line().lineNumber, reference.line().lineNumber);
        ASSERT_EQ(walk.line().offset, reference.line().offset);
        ASSERT_EQ(walk.line().command, reference.line().command);
        ASSERT_EQ(walk.line().opCode, reference.line().opCode);
    }
    EXPECT_FALSE(walk.next());
    walk.scanToEnd();
    EXPECT_EQ(walk.failedByte(), reference.failedByte());
    EXPECT_EQ(walk.outcome(), reference.failedByte() ? HexTextWalk::Outcome::Undecodable : HexTextWalk::Outcome::Done);
    if (reference.failedByte()) {
        const DigitSpan span = failingDigits(reference.failedByte(), static_cast<std::int64_t>(digits.size()));
        EXPECT_EQ(walk.failingDigits(), digits.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.length)));
    }
    EXPECT_EQ(walk.digitCount(), digits.size());
    EXPECT_EQ(walk.unpairedDigit().has_value(), !whole.program.notes.empty());
    if (walk.unpairedDigit()) {
        EXPECT_EQ(whole.program.notes.front(), unpairedDigitNote(*walk.unpairedDigit()));
    }
}

TEST(HexTextWalk, ListsRandomProgramsInChunksAsAWholeWalkDoes)
{
    const std::uint32_t seed = testSeed();
    std::mt19937 random(seed);
    for (int program = 0; program < 300; ++program) {
        const std::string text = randomText(random);
        for (const std::size_t chunk : {1, 2, 3, 7, 8, 9, 64, 65536}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", chunk " + std::to_string(chunk) + ", text " + text);
            expectSameAsWhole(text, chunk, random);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

TEST(HexTextWalk, StopsWhenTheTextCannotBeRead)
{
    const CommandSet& commands = committedCommands();
    int reads = 0;
    HexTextWalk walk(
        [&reads](std::span<std::uint8_t> buffer) -> std::ptrdiff_t {
            if (++reads > 2)
                return -1;
            std::fill_n(buffer.begin(), 4, std::uint8_t{'0'});
            return 4;
        },
        commands, committedEntryPoints(), 4);
    int lines = 0;
    while (walk.next())
        ++lines;
    EXPECT_EQ(walk.outcome(), HexTextWalk::Outcome::ReadError);
    // Only the nop with the longest instruction's 8 digits read after its start.
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(walk.next());
}

} // namespace
} // namespace quorvel
