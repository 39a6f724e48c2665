#pragma once

// Which program of a calculator file to open, when it holds several assembly
// programs (a group .8xg, or a .8xp saved with more than one variable): the
// short list the user picks from, and what each entry opens.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvel::files {

struct ProgramChoice {
    std::string variableName; // for readDocument(): opens this program
    std::string label;        // "GAME (compiled, 120 bytes, archived)"
};

// One entry per assembly program of the file, in file order; empty when there
// is nothing to choose: hex text, a file that does not read, or a file with
// at most one assembly program (which readDocument() opens by itself).
std::vector<ProgramChoice> programChoices(std::span<const std::uint8_t> fileBytes);

} // namespace quorvel::files
