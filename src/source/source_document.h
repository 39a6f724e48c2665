#pragma once

#include "analysis/marks.h"
#include "source/assembler_source.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// One line of a written source and the program bytes it stands for; lines
// without bytes (comments, equates, blank lines, a label alone) have length 0
// and the offset of the next byte. Typed lines are the user's own, as typed.
struct SourceLine {
    std::uint32_t offset = 0; // from the program's first byte
    std::uint32_t length = 0;
    enum class Kind : std::uint8_t { Other, Label, Code, Data, Typed } kind = Kind::Other;
};

// A program's assembler source with what a window needs to show it beside the
// program: which bytes each line holds, and where each label is defined and used.
struct SourceDocument {
    std::string text;
    std::vector<SourceLine> lines;                           // one per line of text, in order
    std::map<std::string, std::uint32_t> labelLines;         // label -> the line that defines it
    std::map<std::string, std::vector<std::uint32_t>> uses;  // label -> the lines that use it

    // The line holding the byte at offset (the first line with bytes at or
    // after it when no line covers it); 0 for an empty document.
    std::uint32_t lineOf(std::uint32_t offset) const;
};

// An equ line of a written source, "_PutS:  equ 450Ah": its name and value
// text; nothing for any other line.
struct EquateLine {
    std::string_view name;
    std::string_view value;
};
std::optional<EquateLine> equateLine(std::string_view line);

// The source assemblerSource() writes, with its line map, taking the user's
// marks, label names and comments as fixed.
SourceDocument writeSource(std::string_view programDigits, const SourceTables& tables, const Marks& marks = {});

// Puts the lines the user typed (marks.typedLines and headLines) into a
// written source at their places: before the label or the line of the byte
// they stand before, and the head's before the org line.
void insertTypedLines(SourceDocument& document, const Marks& marks);

// writeSource with the user's typed lines in it: the source the Source window
// shows and quorvel-cli source prints.
SourceDocument writeUserSource(std::string_view programDigits, const SourceTables& tables, const Marks& marks);

} // namespace quorvel
