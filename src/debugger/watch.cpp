/*
 * Builds what the debugger's panel shows from the simulator's registers and memory, keeping no
 * state of its own. AddressNames turns addresses into label or RAM names; the register and flag
 * rows mark what differs from a snapshot; stackRows walks up from SP and uses factsAt to tell a
 * return address by the call or rst just before it; memoryRows reads 8 bytes a row.
 */
#include "debugger/watch.h"
#include "core/platform.h"
#include "core/text.h"

#include <cstdio>

namespace quorvel::debugger {

using simulator::Registers;

namespace {

// E.g. "Loop" at offset 0 and "Loop+3" at offset 3; the offset is decimal.
std::string withOffset(const std::string& name, unsigned offset)
{
    return offset == 0 ? name : name + "+" + std::to_string(offset);
}

} // namespace

std::string AddressNames::nameOf(std::uint16_t address) const
{
    if (address >= simulator::ProgramStart && address < programEnd) {
        // upper_bound finds the first label above the address, and one back is the nearest at or
        // below it: with Loop at 9D95h and End at 9DA0h, 9D98h gives Loop+3. An address before the
        // first label gets no name.
        auto label = labels.upper_bound(address);
        if (label == labels.begin())
            return {};
        --label;
        return withOffset(label->second, address - label->first);
    }
    // Outside the program, names come only from RamStart up and only when ram is set; ROM
    // addresses stay unnamed.
    if (ram && address >= platform::RamStart)
        if (const RamAddress* base = ram->ramBase(address))
            return withOffset(base->name, address - base->address);
    return {};
}

const InstructionFacts* factsAt(const simulator::Simulator& simulator, const CommandSet& commands,
                                std::uint16_t address)
{
    std::string digits;
    // Four bytes as hex digits, decoded as if starting at offset 0; the uint16 cast wraps reads
    // past FFFFh round to 0000h.
    for (int i = 0; i < 4; ++i)
        digits += hexByteDigits(simulator.read(static_cast<std::uint16_t>(address + i)));
    try {
        const auto instruction = commands.decodeAt(digits, 0);
        return instruction ? instruction->facts : nullptr;
    } catch (const std::exception&) {
        return nullptr; // a broken table decodes nothing; the run itself goes on
    }
}

std::vector<RegisterRow> registerRows(const Registers& now, const Registers& before, const AddressNames& names)
{
    std::vector<RegisterRow> rows;
    const auto pair = [&](const char* name, std::uint16_t value, std::uint16_t old, bool named) {
        // Only pairs passed with named true get a note; changed compares against the snapshot.
        rows.push_back({name, hexWordDigits(value), named ? names.nameOf(value) : std::string(), value != old});
    };
    pair("AF", now.af, before.af, false);
    pair("BC", now.bc, before.bc, true);
    pair("DE", now.de, before.de, true);
    pair("HL", now.hl, before.hl, true);
    pair("IX", now.ix, before.ix, true);
    pair("IY", now.iy, before.iy, true);
    pair("SP", now.sp, before.sp, false);
    pair("PC", now.pc, before.pc, true);
    pair("AF'", now.af2, before.af2, false);
    pair("BC'", now.bc2, before.bc2, false);
    pair("DE'", now.de2, before.de2, false);
    pair("HL'", now.hl2, before.hl2, false);
    rows.push_back({"I", hexByteDigits(now.i), {}, now.i != before.i});
    // R counts every instruction: marking it would mark it always.
    rows.push_back({"R", hexByteDigits(now.r), {}, false});
    rows.push_back({"IM", std::to_string(now.interruptMode), {}, now.interruptMode != before.interruptMode});
    // Only iff1 is shown and compared; the note carries "halted".
    rows.push_back({"IFF", now.iff1 ? "on" : "off", now.halted ? "halted" : "", now.iff1 != before.iff1});
    return rows;
}

std::vector<FlagCell> flagCells(const Registers& now, const Registers& before)
{
    // F is the low byte of AF. XOR shows changed bits: F going from 44h to 40h gives 04h, so only
    // P/V is marked.
    const auto f = static_cast<std::uint8_t>(now.af & 0xFF);
    const auto old = static_cast<std::uint8_t>(before.af & 0xFF);
    const std::pair<const char*, std::uint8_t> bits[] = {{"S", 0x80}, {"Z", 0x40}, {"H", 0x10},
                                                         {"P/V", 0x04}, {"N", 0x02}, {"C", 0x01}};
    std::vector<FlagCell> cells;
    for (const auto& [name, bit] : bits)
        cells.push_back({name, (f & bit) != 0, ((f ^ old) & bit) != 0});
    return cells;
}

std::vector<StackRow> stackRows(const simulator::Simulator& simulator, const CommandSet& commands,
                                const AddressNames& names, std::uint16_t initialSp, int count)
{
    std::vector<StackRow> rows;
    std::uint16_t address = simulator.registers().sp;
    for (int i = 0; i < count; ++i, address = static_cast<std::uint16_t>(address + 2)) {
        // Words above the OS's word are not shown; an initialSp of 0 sets no limit.
        if (initialSp != 0 && address > initialSp)
            break;
        StackRow row;
        row.address = address;
        // Words are little-endian: the byte at address is the low one.
        row.value = static_cast<std::uint16_t>(simulator.read(address) |
                                               simulator.read(static_cast<std::uint16_t>(address + 1)) << 8);
        if (address == initialSp) {
            row.note = "return to the OS";
            row.returnAddress = true;
        } else {
            // A return address follows a call (3 bytes) or an rst (1 byte) that leads to it.
            for (const int back : {3, 1}) {
                // E.g. a value of 9D98h is a return address if a 3-byte call decodes at 9D95h, or
                // a 1-byte rst at 9D97h.
                const auto site = static_cast<std::uint16_t>(row.value - back);
                const InstructionFacts* facts = factsAt(simulator, commands, site);
                if (facts && facts->length == back && (facts->flow == Flow::Call || facts->flow == Flow::Restart)) {
                    row.returnAddress = true;
                    const std::string name = names.nameOf(row.value);
                    row.note = "return to " + (name.empty() ? hexWordDigits(row.value) + "h" : name);
                    break;
                }
            }
            if (!row.returnAddress)
                row.note = names.nameOf(row.value);
        }
        rows.push_back(std::move(row));
        // The word at FFFEh is the last: the next address would wrap round to 0000h.
        if (address == 0xFFFE)
            break;
    }
    return rows;
}

std::vector<MemoryRow> memoryRows(const simulator::Simulator& simulator, const AddressNames& names,
                                  std::uint16_t start, int rows)
{
    std::vector<MemoryRow> out;
    for (int row = 0; row < rows; ++row) {
        MemoryRow shown;
        // Rows are 8 bytes apart, with addresses wrapping at FFFFh.
        shown.address = static_cast<std::uint16_t>(start + row * 8);
        shown.name = names.nameOf(shown.address);
        for (int i = 0; i < 8; ++i)
            shown.bytes[static_cast<std::size_t>(i)] = simulator.read(static_cast<std::uint16_t>(shown.address + i));
        out.push_back(std::move(shown));
    }
    return out;
}

std::vector<MemoryPlace> memoryPlaces()
{
    // The memory view lists these in this order.
    return {{"the program", simulator::ProgramStart}, {"plotSScreen", 0x9340},     {"saveSScreen", 0x86EC},
            {"appBackUpScreen", 0x9872},             {"textShadow", 0x8508},        {"OP1", 0x8478},
            {"flags (IY)", 0x89F0}};
}

} // namespace quorvel::debugger
