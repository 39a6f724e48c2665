#pragma once

// The data files as the build puts them beside the executables, loaded once,
// and the operand values the table tests try on every row.

#include "core/command_set.h"
#include "core/entry_points.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quorvel::testing_support {

const CommandSet& committedCommands();
const EntryPointSet& committedEntryPoints();

// The records of a data file in canonical form, one a line, each line ended by
// CR LF; nothing when the text holds a lone CR or LF or lacks the last CR LF.
std::optional<std::vector<std::string>> crlfLines(const std::string& text);

// Seed of the random operand values and programs: QUORVEL_TEST_SEED when set,
// else a fresh one. Tests name it in their failure messages.
std::uint32_t testSeed();

// One row filled with operand bytes: the instruction's opcode digits.
struct Instance {
    int row = 0; // 1-based, file order
    std::string opcode;
};

// The row's opcode with XX replaced by low and YY by high.
std::string fillOperand(const CommandRecord& record, int low, int high);

// Every row, once without operand or, with one, for each of these values:
// 8-bit 00, 7F, 80, FF and a random one; 16-bit 7F00, 807F, FF80, 00FF and a
// random one whose two bytes differ.
std::vector<Instance> operandInstances(const CommandTable& table, std::mt19937& random);

} // namespace quorvel::testing_support
