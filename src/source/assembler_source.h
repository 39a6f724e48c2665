#pragma once

#include "core/command_set.h"
#include "core/entry_points.h"
#include "source/source_names.h"

#include <string>
#include <string_view>

namespace quorvel {

// What writing a source needs: the decoder, the ROM-call names, and the names
// of RAM, IY flags and the SDK include.
struct SourceTables {
    const CommandSet& commands;
    const EntryPointSet& entryPoints;
    const SourceNames& names;
};

// The assembler source of a program, in the one dialect that both pasmo and
// z80asm assemble back to exactly the AsmComp token (BBh 6Dh) and the
// program's bytes, as TI programmers write it: a header comment, the bcall
// macro, an equ line for every name used (SDK names where equates.txt is
// there: ROM calls, RAM addresses with offsets, key and scan codes where the
// code compares them, restart vectors; the OS's flag bytes and bits), then
// "org 9D93h" and "db t2ByteTok,tAsmCmp", then code and data as the analysis
// (analysis/analysis.h) splits them, with labels at every address that code
// or a table refers to inside the program. A program past FFFFh is said so at
// the top and placed from 0000h, its labels given by equ.
//
// programDigits holds hex digits only (either case; a last unpaired digit is
// ignored, as the decompile walk does). Throws std::invalid_argument for any
// other character and TableRowError when the command table has a row the
// decoder cannot use. The text of writeSource (source/source_document.h).
std::string assemblerSource(std::string_view programDigits, const SourceTables& tables);

} // namespace quorvel
