#pragma once

#include "core/command_set.h"
#include "core/executable_folder.h"

#include <filesystem>
#include <string>

namespace quorvel::bench {

// A program of whole instructions drawn at random from the rows of commands,
// with random operand bytes, bytes long at most, as upper-case hex digits.
// Every instruction in it decodes (rows that cannot be told apart are skipped).
std::string randomProgram(const CommandSet& commands, std::size_t bytes, unsigned seed);

} // namespace quorvel::bench
