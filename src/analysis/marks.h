#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorvel {

// What the user has said about a program's bytes, which the analysis takes as
// fixed and works around: a stretch marked as code is followed from its first
// byte; the other kinds are data written in that form.
enum class MarkKind : std::uint8_t { Code, Bytes, Words, Text, Fill };

struct Mark {
    std::uint32_t offset = 0; // from the program's first byte
    std::uint32_t length = 0;
    MarkKind kind = MarkKind::Bytes;

    bool operator==(const Mark&) const = default;
};

struct Marks {
    std::vector<Mark> marks;                       // by offset, not overlapping
    std::map<std::uint32_t, std::string> labels;   // offset -> the user's name for the label there
    std::map<std::uint32_t, std::string> comments; // offset -> the user's comment on that line
    std::vector<std::uint32_t> breakpoints;         // offsets of the instructions a run stops before, in order
    // Lines the user typed that hold no bytes (comments on a line of their
    // own, blank lines, equ lines), as typed, standing before the line of the
    // byte at the offset (at the program's size: after the last line).
    std::map<std::uint32_t, std::vector<std::string>> typedLines;
    // The same typed in the source's head, before its org line.
    std::vector<std::string> headLines;

    bool empty() const
    {
        return marks.empty() && labels.empty() && comments.empty() && breakpoints.empty() && typedLines.empty() &&
               headLines.empty();
    }
    bool operator==(const Marks&) const = default;
};

} // namespace quorvel
