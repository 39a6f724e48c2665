#pragma once

// "Assemble into the program": what the assembler made of a source, as the
// program text and a program file hold it. The Source window's Ctrl+Enter and
// quorvel-cli assemble both take the program from here.

#include "assembler/assembler.h"
#include "source/source_view_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

struct AssembledProgram {
    // The program's bytes from 9D95h on, as hex digits: all of the
    // assembler's bytes, less the AsmComp token (BB 6D) when the source put
    // it just before 9D95h (org 9D93h), where the calculator's file holds it.
    std::string digits;
    // Whether that token was left out.
    bool tokenLeftOut = false;
    // The address the program's first byte was assembled for: 9D95h for a
    // program the calculator runs as it was assembled.
    std::uint32_t start = 0;
    // Which line of the main source gave which bytes of the program.
    std::vector<AssembledLine> lines;

    // Whether the program was assembled for where the calculator runs it (or is empty).
    bool startsAtLoadAddress() const { return digits.empty() || start == platform::LoadAddress; }
};

// The program of an assembler run without errors. mainFile is the name the
// run gave the main source (assembler::Options::fileName); lines come from
// the listing, when the run made one.
AssembledProgram assembledProgram(const assembler::Result& result, const std::string& mainFile);

} // namespace quorvel
