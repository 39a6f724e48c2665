// The names and marks of the calculator window's panel.

#include "debugger/watch.h"

#include "programs.h"

#include <gtest/gtest.h>

namespace quorvel::debugger {
namespace {

using namespace testing_support;

// These are the labels of the Calls program from programs.h. programEnd is one past Inner's ret at
// 9DA5h, so addresses from 9D95h to 9DA5h take label names and all others take RAM names.
AddressNames callsNames()
{
    AddressNames names;
    names.labels = {{0x9D95, "Main"}, {0x9D9D, "Sub"}, {0x9DA3, "Inner"}};
    names.programEnd = 0x9DA6;
    names.ram = &ramNames();
    return names;
}

TEST(AddressNames, NameLabelsInsideTheProgramAndRamOutsideIt)
{
    const AddressNames names = callsNames();
    const struct {
        std::uint16_t address;
        std::string name;
    } cases[] = {
        {0x9D95, "Main"},           {0x9D97, "Main+2"},         {0x9DA2, "Sub+5"},
        {0x9DA5, "Inner+2"},        {0x9340, "plotSScreen"},    {0x9348, "plotSScreen+8"},
        {0x86EC, "saveSScreen"},    {0x86EC + 767, "saveSScreen+767"},
        {0x4000, ""}, // ROM: no RAM name
    };
    // Inside the program an address is named by the nearest label at or before it plus the
    // distance, so 9DA2h is 9DA2h − 9D9Dh = 5 past Sub. Outside, RAM names work the same way, and
    // 4000h in ROM gets an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(names.nameOf(c.address), c.name) << std::hex << c.address;
    AddressNames unlabelled = names;
    unlabelled.labels = {{0x9D9D, "Sub"}};
    // 9D96h lies inside the program but has no label at or before it, so it gets no name and does
    // not fall back to a RAM name.
    EXPECT_EQ(unlabelled.nameOf(0x9D96), ""); // before the first label
}

TEST(RegisterRows, MarkWhatChangedAndNameWhatPairsPointAt)
{
    simulator::Registers before;
    before.hl = 0x0001;
    before.bc = 0x1234;
    // F is AF's low byte: 40h sets bit 6 (Z) and 41h adds bit 0 (C). From before to now, C turns
    // on, Z stays set and S (bit 7) stays clear.
    before.af = 0x0040;
    before.r = 1;
    simulator::Registers now = before;
    now.hl = 0x9340;
    now.af = 0x0041;
    now.r = 9;
    std::map<std::string, RegisterRow> rows;
    for (const RegisterRow& row : registerRows(now, before, callsNames()))
        rows[row.name] = row;
    EXPECT_TRUE(rows.at("HL").changed);
    EXPECT_EQ(rows.at("HL").value, "9340");
    // HL now holds 9340h, the address of plotSScreen, so its row names it in the note.
    EXPECT_EQ(rows.at("HL").note, "plotSScreen");
    EXPECT_FALSE(rows.at("BC").changed);
    EXPECT_TRUE(rows.at("AF").changed);
    EXPECT_FALSE(rows.at("R").changed); // R moves with every instruction

    std::map<std::string, FlagCell> flags;
    for (const FlagCell& cell : flagCells(now, before))
        flags[cell.name] = cell;
    EXPECT_TRUE(flags.at("C").set);
    EXPECT_TRUE(flags.at("C").changed);
    EXPECT_TRUE(flags.at("Z").set);
    EXPECT_FALSE(flags.at("Z").changed);
    EXPECT_FALSE(flags.at("S").set);
}

TEST(StackRows, NameReturnAddressesByTheLabelsAndTheOsReturn)
{
    simulator::Simulator simulator(runTables());
    std::string problem;
    ASSERT_TRUE(simulator.load(bytesOf(Calls), problem)) << problem;
    const std::uint16_t initialSp = simulator.registers().sp;
    // Stopping in Inner leaves three return addresses on the stack: 9DA2h pushed by Sub's call,
    // 9D98h pushed by Main's call, and the OS return at initialSp.
    simulator.addBreakpoint(0x9DA3); // in Inner, two calls deep
    const simulator::Outcome outcome = simulator.run(100000);
    ASSERT_EQ(outcome.stop, simulator::Stop::Breakpoint) << outcome.message;
    const auto rows = stackRows(simulator, runTables().commands, callsNames(), initialSp, 8);
    ASSERT_EQ(rows.size(), 3u);
    // Rows start at the top of the stack. 9DA2h is Sub+5 and 9D98h is Main+3.
    EXPECT_EQ(rows[0].value, 0x9DA2);
    EXPECT_EQ(rows[0].note, "return to Sub+5");
    EXPECT_EQ(rows[1].note, "return to Main+3");
    EXPECT_EQ(rows[2].note, "return to the OS");
    EXPECT_EQ(rows[2].address, initialSp);
    for (const StackRow& row : rows)
        EXPECT_TRUE(row.returnAddress);

    const auto memory = memoryRows(simulator, callsNames(), 0x9D95, 2);
    ASSERT_EQ(memory.size(), 2u);
    EXPECT_EQ(memory[0].name, "Main");
    EXPECT_EQ(memory[0].bytes[0], 0xCD);
    // The second row starts at 9D9Dh, eight bytes after Main, and takes Sub's label as its name.
    EXPECT_EQ(memory[1].address, 0x9D9D);
    EXPECT_EQ(memory[1].name, "Sub");
}

} // namespace
} // namespace quorvel::debugger
