#pragma once

// Which form a program is saved in, as the output file's extension says: the
// rule that Save As in the window and `quorvel-cli pack -o` share.

#include "files/program_file.h"

#include <optional>
#include <string_view>

namespace quorvel::files {

enum class FileForm {
    ProgramFile, // .8xp (and .8xg): a TI-83 Plus file, compiled or AsmPrgm
    HexText,     // .hex, .txt: the hex digits and a line break
    RawBytes,    // .bin: the program's bytes, as an assembler writes them
};

// The form path's extension names (case ignored), or nothing for any other
// extension or none, where the caller's own choice stands.
std::optional<FileForm> formForPath(std::string_view path);

// How the form is named in a message: "a TI-83 Plus program file", "hex text", "raw bytes".
std::string_view formName(FileForm form);

// The file holding digits in form: writeProgram(digits, name, kind) for a
// program file (kind Compiled or Hex), the digits and a line break for hex
// text, the bytes themselves for raw bytes (name and kind unused by both).
WriteResult writeProgramAs(FileForm form, std::string_view digits, std::string_view name, ProgramKind kind);

} // namespace quorvel::files
