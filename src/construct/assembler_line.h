#pragma once

#include "construct/prepared_command.h"
#include "core/command_set.h"
#include "core/entry_points.h"
#include "data/equates.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel {

// A line typed into the command box that is no command of the list but one
// whole instruction in assembler form ("ld a,0FFh", "jp 9DA0h", "bcall(_PutS)",
// "jr $-4"), assembled where it will stand (address: "$" in the line) and
// shown as the listing shows those bytes ("ld a,FFh", "b_call(_PutS)").
// When the line is not exactly one instruction of the command table, the
// command is the line as typed, with no opcode and the problem said.
PreparedCommand prepareAssemblerLine(std::string_view line, std::uint32_t address,
                                                    const CommandSet& commands, const EntryPointSet& entryPoints,
                                                    const EquateSet& names);

} // namespace quorvel
