#pragma once

// quorvel-cli's program input: one place that reads FILE or standard input
// and explains what went wrong, shared by every command that takes a program.

#include "files/program_file.h"

#include <string>
#include <string_view>

namespace quorvel::cli {

struct ProgramInput {
    files::Program program; // program.digits: upper-case hex, two per byte
    // 0 when program holds the input; otherwise the message is printed and
    // this is the status to exit with: 1 a bad file, 2 a file that cannot be read.
    int exitStatus = 0;

    bool ok() const { return exitStatus == 0; }
};

// Reads source, a file name or "-" for standard input: a TI-83 Plus file
// (recognised by its signature) or hex text, taken by rule (decompile lists
// hex text as typed, as it always has; commands that keep the program need
// whole bytes). Prints on standard error what is wrong, or the file's notes.
// Files larger than files::MaxFileSize are refused before they are read.
ProgramInput readProgramInput(const std::string& source,
                              files::HexTextRule rule = files::HexTextRule::AsTyped);

// text as a message may show it: each byte that is not printable ASCII as <NNh>.
std::string printable(std::string_view text);

} // namespace quorvel::cli
