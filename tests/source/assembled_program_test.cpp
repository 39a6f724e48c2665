// "Assemble into the program": the program text the Source window and
// quorvel-cli assemble take from an assembler run, with the AsmComp token
// left out only where the calculator's file holds it, and the check that the
// program was assembled for 9D95h.

#include "source/assembled_program.h"

#include "data_files/committed_tables.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorvel {
namespace {

using namespace testing_support;

assembler::Result assembled(std::string_view source)
{
    static const EquateSet NoNames;
    assembler::Options options;
    options.wantListing = true;
    const assembler::Result result = assembler::assemble(source, committedCommands(), NoNames, options);
    EXPECT_TRUE(result.ok()) << source << "\n" << (result.errors.empty() ? "" : result.errors.front().message);
    return result;
}

TEST(AssembledProgram, LeavesOutTheTokenOnlyBeforeTheLoadAddress)
{
    const struct {
        std::string_view source;
        std::string_view digits;
        bool tokenLeftOut;
        std::optional<std::uint32_t> start; // none where no byte gives it
        bool startsAtLoadAddress;
    } cases[] = {
        {"\torg 9D93h\n\tdb 0BBh,6Dh\n\tret\n", "C9", true, 0x9D95, true},
        {"\tret\n", "C9", false, 0x9D95, true},
        // At 9D95h the same two bytes are the program's own instructions.
        {"\torg 9D95h\n\tcp e\n\tld l,l\n\tret\n", "BB6DC9", false, 0x9D95, true},
        {"\torg 9D93h\n\tret\n\tret\n", "C9C9", false, 0x9D93, false},
        {"\torg 0\n\tdb 0BBh,6Dh\n\tret\n", "BB6DC9", false, 0x0000, false},
        // Nothing assembled starts nowhere in particular: nothing to refuse.
        {"\torg 8000h\n", "", false, std::nullopt, true},
        {"\torg 9D93h\n\tdb 0BBh,6Dh\n", "", true, 0x9D95, true},
    };
    for (const auto& c : cases) {
        const AssembledProgram program = assembledProgram(assembled(c.source), assembler::Options().fileName);
        EXPECT_EQ(program.digits, c.digits) << c.source;
        EXPECT_EQ(program.tokenLeftOut, c.tokenLeftOut) << c.source;
        if (c.start) {
            EXPECT_EQ(program.start, *c.start) << c.source;
        }
        EXPECT_EQ(program.startsAtLoadAddress(), c.startsAtLoadAddress) << c.source;
    }
}

TEST(AssembledProgram, PlacesEachLineByItsOffsetInTheProgram)
{
    const std::string source = "\torg 9D93h\n\tdb 0BBh,6Dh\nstart:\tld a,1\n; a comment\n\tret\n";
    const AssembledProgram program = assembledProgram(assembled(source), assembler::Options().fileName);
    ASSERT_EQ(program.lines.size(), 2u);
    // Lines count from 0, offsets from the byte after the token.
    EXPECT_EQ(program.lines[0].line, 2u);
    EXPECT_EQ(program.lines[0].offset, 0u);
    EXPECT_EQ(program.lines[0].length, 2u);
    EXPECT_EQ(program.lines[1].line, 4u);
    EXPECT_EQ(program.lines[1].offset, 2u);
    EXPECT_EQ(program.lines[1].length, 1u);
    // Lines of another file (an include) are not the window's to place.
    EXPECT_TRUE(assembledProgram(assembled(source), "other.z80").lines.empty());
}

} // namespace
} // namespace quorvel
