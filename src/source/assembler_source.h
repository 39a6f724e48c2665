#pragma once

#include "core/command_set.h"
#include "core/entry_points.h"
#include "source/source_names.h"

#include <string>
#include <string_view>

namespace quorvel {

// What writing a source needs: the decoder, the ROM-call names and the RAM and
// IY-flag names.
struct SourceTables {
    const CommandSet& commands;
    const EntryPointSet& entryPoints;
    const SourceNames& names;
};

// The assembler source of a program, in the one dialect that both pasmo and
// z80asm assemble back to exactly the program's bytes: a header comment, an
// equ line for every name used, org 9D95h, then code and data as the flow
// analysis (analysis/flow.h) separates them, with labels at every address
// that code refers to inside the program.
//
// programDigits holds hex digits only (either case; a last unpaired digit is
// ignored, as the decompile walk does). Throws std::invalid_argument for any
// other character and TableRowError when the command table has a row the
// decoder cannot use.
std::string assemblerSource(std::string_view programDigits, const SourceTables& tables);

} // namespace quorvel
