#pragma once

// The user's marks kept beside a program file (GAME.8xp -> GAME.8xp.quorvel):
// a small JSON text that a person can read and a script can write, holding
// the program's size and CRC-32 so that marks are never applied to bytes
// they were not made for.
//
//   {
//     "quorvel-marks": 1,
//     "program": {"size": 25, "crc32": "1A2B3C4D"},
//     "marks": [{"offset": 14, "length": 11, "kind": "text"}],
//     "labels": [{"offset": 3, "name": "Start"}],
//     "comments": [{"offset": 3, "text": "clear the screen"}],
//     "breakpoints": [3, 14]
//   }
//
// Offsets count from the program's first byte (at 9D95h). kind is one of
// code, bytes, words, text, fill. breakpoints (which may be left out) are
// where the calculator window stops a run.

#include "analysis/marks.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace quorvel {

inline constexpr std::string_view MarksFileSuffix = ".quorvel";

// The marks file that goes with a program file.
std::filesystem::path marksFilePath(const std::filesystem::path& programFile);

// CRC-32 (the polynomial of zip and PNG) of bytes, and of a program given as
// hex digits (either case; a last unpaired digit is ignored).
std::uint32_t crc32(std::span<const std::uint8_t> bytes);
std::uint32_t programCrc32(std::string_view programDigits);

// The marks file's text for marks made on the program programDigits. Marks
// past the program's end are left out, and those running past it are cut
// there, so the file always fits the program it names.
std::string marksFileText(std::string_view programDigits, const Marks& marks);

struct MarksRead {
    enum class Status { Loaded, Absent, Refused };
    Status status = Status::Absent;
    Marks marks;
    // For Refused: why, as a sentence to follow the file's name ("FILE: ...").
    std::string problem;

    bool loaded() const { return status == Status::Loaded; }
};

// Reads a marks file's text for the program programDigits: Loaded, or Refused
// with the reason when the text is not a marks file (bad JSON, a missing or
// wrong field, overlapping marks, a label that is no name) or was made for
// another program (other size or CRC-32).
MarksRead readMarksText(std::string_view text, std::string_view programDigits);

// The same from a file: Absent when there is no such file.
MarksRead readMarksFile(const std::filesystem::path& path, std::string_view programDigits);

// Whether name can be a label: a letter or "_" and then letters, digits or
// "_", at most 64 characters.
bool isLabelName(std::string_view name);

} // namespace quorvel
