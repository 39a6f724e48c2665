#pragma once

// What a file opened as a program may be, for the window and quorvel-cli
// alike: a regular file no larger than the reader's limit, holding a TI-83
// Plus file (.8xp, a group .8xg), an assembler's binary or hex text. Each
// program puts the file's name before the words and ends the sentence its own way.

#include "core/file_read.h"
#include "files/calculator_file.h"
#include "files/program_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::files {

// Why a file could not be opened to be read as a program ("it is a FIFO (a
// named pipe), not a file"; "it is 9000000 bytes, larger than any calculator
// program (at most 262144 bytes are read)"). limit is the most the reader takes.
std::string openingProblem(const FileRead& refused, std::size_t limit);

// Why a stream read past limit bytes is refused ("is larger than any
// calculator program (more than 8388608 bytes)").
std::string grownTooLargeProblem(std::size_t limit);

struct ProgramOpening {
    HexTextRule rule = HexTextRule::WholeBytes;
    // From a TI-83 Plus file, the assembly program of this name (case
    // ignored); empty for the first. Any other file is then refused.
    std::string_view variableName = {};
    // The most bytes of a file (MaxWindowFileSize, MaxFileSize): a stream of
    // unknown size read past it is refused.
    std::size_t limit = MaxFileSize;
    // Whether a program larger than any calculator holds is refused (one
    // opened to be edited and saved); a listing takes it.
    bool calculatorSized = false;
};

struct OpenedProgram {
    ProgramDocument document;
    enum class Refusal : std::uint8_t {
        None,
        TooLarge,        // more bytes than the limit
        NoProgram,       // the bytes hold no program that reads (readDocument's problem)
        WithoutNames,    // a variable was asked of a file with one program and no name
        LargerThanMemory // a program larger than a calculator holds (calculatorSized)
    } refusal = Refusal::None;
    std::string problem; // the words after the file's name, without a full stop

    bool ok() const { return refusal == Refusal::None; }
};

// The program of a file's whole bytes, as the opening asks.
OpenedProgram openProgram(std::span<const std::uint8_t> bytes, const ProgramOpening& opening);
OpenedProgram openProgram(std::string_view bytes, const ProgramOpening& opening);

} // namespace quorvel::files
