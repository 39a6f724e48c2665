#pragma once

// What the calculator window's panel shows while a program runs, without the
// window: the registers and flags with the ones that changed marked, the top
// of the stack with return addresses named by the program's labels, and
// memory named by what is there (the program's labels, plotSScreen,
// saveSScreen and the OS's other RAM areas).

#include "core/command_set.h"
#include "simulator/simulator.h"
#include "source/source_names.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorvel::debugger {

// Names for addresses: the program's labels inside it, the OS's RAM names outside.
struct AddressNames {
    std::map<std::uint16_t, std::string> labels; // address -> label
    std::uint16_t programEnd = simulator::ProgramStart; // the byte after the program
    const SourceNames* ram = nullptr;

    // "Loop", "Loop+3", "plotSScreen+245"; empty for an address nothing names.
    std::string nameOf(std::uint16_t address) const;
};

// The instruction at address in the simulator's memory, as the command table
// has it; nullptr where no instruction decodes.
const InstructionFacts* factsAt(const simulator::Simulator& simulator, const CommandSet& commands,
                                std::uint16_t address);

struct RegisterRow {
    std::string name;  // "HL", "AF'", "IM"
    std::string value; // "9340"
    std::string note;  // what a pair points at: "plotSScreen", "Loop+3"
    bool changed = false;
};

// AF BC DE HL IX IY SP PC, the alternate set, I R, the interrupt mode and IFF.
std::vector<RegisterRow> registerRows(const simulator::Registers& now, const simulator::Registers& before,
                                      const AddressNames& names);

struct FlagCell {
    std::string name; // "S", "Z", "H", "P/V", "N", "C"
    bool set = false;
    bool changed = false;
};
std::vector<FlagCell> flagCells(const simulator::Registers& now, const simulator::Registers& before);

struct StackRow {
    std::uint16_t address = 0; // where the word is
    std::uint16_t value = 0;
    std::string note;          // "return to Loop+3", "return to the OS", or what the value names
    bool returnAddress = false;
};

// The top count words of the stack, SP first, never past the word the OS
// left (at initialSp).
std::vector<StackRow> stackRows(const simulator::Simulator& simulator, const CommandSet& commands,
                                const AddressNames& names, std::uint16_t initialSp, int count);

struct MemoryRow {
    std::uint16_t address = 0;
    std::string name; // what the row's first byte is: "plotSScreen+16"
    std::array<std::uint8_t, 8> bytes{};
};
std::vector<MemoryRow> memoryRows(const simulator::Simulator& simulator, const AddressNames& names,
                                  std::uint16_t start, int rows);

// The places the memory view offers by name, in this order.
struct MemoryPlace {
    std::string name;
    std::uint16_t address = 0;
};
std::vector<MemoryPlace> memoryPlaces();

} // namespace quorvel::debugger
