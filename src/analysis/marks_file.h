#pragma once

// The user's marks kept beside a program file (GAME.8xp -> GAME.8xp.quorvel):
// a small JSON text that a person can read and a script can write. It holds
// one record per program variable of the file (a group's programs each have
// theirs), each with the program's size, CRC-32 and bytes, so that marks are
// never applied to bytes they were not made for, and records that stopped
// fitting their program, kept aside rather than dropped.
//
//   {
//     "quorvel-marks": 2,
//     "programs": [{
//       "variable": "HELLO",
//       "program": {"size": 25, "crc32": "1A2B3C4D", "bytes": "EF4045..."},
//       "marks": [{"offset": 14, "length": 11, "kind": "text"}],
//       "labels": [{"offset": 3, "name": "Start"}],
//       "comments": [{"offset": 3, "text": "clear the screen"}],
//       "lines": [{"offset": 14, "text": "; the greeting"}],
//       "head": ["size equ 5"],
//       "breakpoints": [3, 14],
//       "unassembled": "...the source as typed, when it was saved unassembled..."
//     }],
//     "kept-aside": [{... a record, with "reason" ...}]
//   }
//
// Offsets count from the program's first byte (at 9D95h). kind is one of
// code, bytes, words, text, fill. "lines" are lines the user typed that hold
// no bytes, standing before the line of the byte at the offset; "head" those
// typed before the source's org line; "breakpoints" (which may be left
// out) are where the calculator window stops a run. Files of version 1 (one program's
// fields at the top, without "bytes") are read as one record with no variable.

#include "analysis/marks.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

inline constexpr std::string_view MarksFileSuffix = ".quorvel";

// The marks file that goes with a program file.
std::filesystem::path marksFilePath(const std::filesystem::path& programFile);

// CRC-32 (the polynomial of zip and PNG) of bytes, and of a program given as
// hex digits (either case; a last unpaired digit is ignored).
std::uint32_t crc32(std::span<const std::uint8_t> bytes);
std::uint32_t programCrc32(std::string_view programDigits);

// One program's record.
struct MarksRecord {
    std::string variable;    // the program variable's name; empty when the file's only program has none
    std::uint32_t size = 0;  // the program it was made for
    std::uint32_t crc = 0;
    std::string digits;      // that program's bytes as hex digits; empty in files of version 1
    Marks marks;
    std::string unassembled; // source edits saved without being assembled, or empty
    std::string reason;      // for a record kept aside: why

    bool fits(std::string_view programDigits) const;
    bool operator==(const MarksRecord&) const = default;
};

struct MarksFileContents {
    std::vector<MarksRecord> records;   // one per program variable
    std::vector<MarksRecord> keptAside; // records that stopped fitting their program

    bool operator==(const MarksFileContents&) const = default;
};

// The record of marks made on the program programDigits. Marks past the
// program's end are left out, and those running past it are cut there, so
// the record always fits the program it names.
MarksRecord marksRecord(std::string_view programDigits, const Marks& marks, std::string variable = {},
                        std::string unassembled = {});

// The text of a marks file, and a file's text read back: false with the
// reason in problem when it is not a marks file (bad JSON, a missing or wrong
// field, overlapping marks, a label that is no name).
std::string marksFileText(const MarksFileContents& contents);
bool parseMarksText(std::string_view text, MarksFileContents& contents, std::string& problem);

// The text of a file of one record, for marks made on the program programDigits.
std::string marksFileText(std::string_view programDigits, const Marks& marks);

// The record of a file that speaks for a program: the one of its variable,
// else the one without a variable (for no variable, the file's only record);
// null when there is none.
const MarksRecord* recordFor(const MarksFileContents& contents, std::string_view variable);

struct MarksRead {
    enum class Status { Loaded, Absent, Refused };
    Status status = Status::Absent;
    Marks marks;
    std::string unassembled; // Loaded: the source edits saved unassembled, if any
    // For Refused: why, as a sentence to follow the file's name ("FILE: ...").
    std::string problem;
    // Refused because the record was made for other bytes: that record (the
    // file is sound; the record is kept aside when the program is saved), and
    // of its labels and comments those whose bytes the program still has, at
    // their place now.
    std::optional<MarksRecord> stale;
    Marks stillFitting;

    bool loaded() const { return status == Status::Loaded; }
};

// Reads a marks file's text for the program programDigits (the variable of
// that name in its file): Loaded; Absent when the file has no record for it;
// or Refused with the reason when the text is not a marks file or the record
// was made for another program (other size or CRC-32).
MarksRead readMarksText(std::string_view text, std::string_view programDigits, std::string_view variable = {});

// The same from a file: Absent when there is no such file.
MarksRead readMarksFile(const std::filesystem::path& path, std::string_view programDigits,
                        std::string_view variable = {});

// The largest marks file read.
inline constexpr std::size_t MarksFileLimit = std::size_t{16} << 20;

// Saving one program's record into the file's text (none when there is no
// file yet): the other programs' records and those kept aside stay as they
// were. The record the file holds for the same program is replaced when it is
// `previous` (the one read when the program was opened, or last written);
// any other is kept aside with its reason, never overwritten.
struct MarksUpdate {
    std::string text;
    bool unchanged = false;   // text is the file's text as it was: nothing to write
    bool unreadable = false;  // the old text is no marks file: keep a copy of it before writing
    std::string keptAside;    // what was set aside, as a sentence, or empty
};
MarksUpdate updateMarksText(const std::optional<std::string>& existing, const MarksRecord& record,
                            const std::optional<MarksRecord>& previous);

// Whether name can be a label: a letter or "_" and then letters, digits or
// "_", at most 64 characters.
bool isLabelName(std::string_view name);

} // namespace quorvel
