#pragma once

// The Source window's colours without the window: a line of assembler source
// cut into the pieces that are coloured (label, instruction, directive, data,
// name, comment), and which lines of a shown source must be replaced when the
// source is written again.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quorvel {

class SourceViewState;

struct SourceToken {
    enum class Kind : std::uint8_t {
        Label,       // a label of the program, defined or used
        Name,        // a name the source defines with equ (or any other word starting a line)
        Instruction, // the mnemonic of an instruction
        Directive,   // a directive that lays down no bytes: #define, .if, bcall, .list
        Data,        // a directive that lays down bytes or gives a value (db, .dw, equ, org), or a string
        Comment,     // from ';' outside a string to the end of the line
    };
    std::size_t start = 0;  // byte offset in the line
    std::size_t length = 0; // bytes
    Kind kind = Kind::Instruction;

    bool operator==(const SourceToken&) const = default;
};

// Cuts lines of a source into tokens. The word that starts a line defines a
// label or a name; the next word is the instruction or a directive, as the
// assembler's own directive table reads it; words among the operands are
// tokens only when they are labels or names of the source. Letters, digits,
// '_' and every byte of a UTF-8 sequence make words.
class SourceLexer {
public:
    // The labels and equ names of the source about to be shown.
    void setNames(std::unordered_set<std::string> labels, std::unordered_set<std::string> names);
    // The labels of a written source and the names its equ lines define
    // before the program's first byte.
    void setNamesOf(const SourceViewState& state);

    // The line's tokens, in order, none overlapping.
    std::vector<SourceToken> tokens(std::string_view line) const;

private:
    std::unordered_set<std::string> labels_;
    std::unordered_set<std::string> names_;
};

// The stretch of lines that differs between a text shown and the text that
// replaces it: the lines both share at the start and at the end stay, so that
// the caret, the scroll position and the colours of the rest stay too.
// Lines first .. first+removed of `before` give way to lines first ..
// first+added of `after`; both counts are 0 when the two are the same.
struct ChangedLines {
    std::size_t first = 0;
    std::size_t removed = 0;
    std::size_t added = 0;

    bool operator==(const ChangedLines&) const = default;
};
ChangedLines changedLines(std::size_t beforeCount, std::size_t afterCount,
                          const std::function<bool(std::size_t before, std::size_t after)>& sameLine);
ChangedLines changedLines(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after);

} // namespace quorvel
