#pragma once

#include "analysis/marks.h"
#include "source/source_document.h"

#include <cstddef>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Digits of the program text: the first (0-based) and how many.
struct DigitSpanOfLine {
    std::size_t start = 0;
    std::size_t length = 0;
};

// One line of a source edited in the window and the program bytes the
// assembler made of it: line counts from 0, offset from the program's first
// byte. Lines that gave no bytes may be left out.
struct AssembledLine {
    std::uint32_t line = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// Which line of `before` each line of `after` is, unchanged (-1 for a line
// typed or changed): the lines both keep in order, and lines moved as they
// were when the text of each is found once on either side.
std::vector<std::int32_t> matchLines(const std::vector<std::string_view>& before,
                                     const std::vector<std::string_view>& after);

// What the Source window shows and what the user does in it, without the
// window: the written source of the program with the user's marks, which
// source line holds which digits of the program text, the names in it, the
// places jumped from, and the marks, renames and comments with their undo.
class SourceViewState {
public:
    explicit SourceViewState(const SourceTables& tables);

    // The program text as the program box holds it: hex digits (either case,
    // a last unpaired digit ignored). Anything else leaves the source empty
    // and problem() says why. Marks stay as they are (they are kept by offset
    // and cut to the program when written).
    void setProgram(std::string_view programText);
    const std::string& program() const { return digits_; }
    const std::string& problem() const { return problem_; }
    const SourceDocument& document() const { return document_; }
    std::uint32_t lineCount() const { return static_cast<std::uint32_t>(document_.lines.size()); }
    std::string_view lineText(std::uint32_t line) const;
    // The address of a line's first byte, for the margin; none for a line without bytes.
    std::optional<std::uint32_t> addressOf(std::uint32_t line) const;

    // The program digits a line stands for; none for a line without bytes.
    std::optional<DigitSpanOfLine> digitsOf(std::uint32_t line) const;
    // The line that holds the byte of digit (0-based); none when the program is empty.
    std::optional<std::uint32_t> lineOfDigit(std::size_t digit) const;

    // The name (letters, digits, _) at a column (0-based) of a line, or empty.
    std::string wordAt(std::uint32_t line, std::uint32_t column) const;
    // The line that defines a label.
    std::optional<std::uint32_t> definitionOf(const std::string& label) const;
    // What a name stands for, for a tooltip: a label and where it is used; a
    // ROM call, RAM address or flag and its value. Empty for any other word.
    std::string describe(const std::string& name) const;

    // Jumps: the line left is remembered (by its byte, so that it survives
    // the source being written again); back() gives the line to return to.
    void noteJumpFrom(std::uint32_t line);
    std::optional<std::uint32_t> back();
    bool canGoBack() const { return !jumps_.empty(); }

    // Corrections. Each returns empty when done, else why not (nothing changed).
    std::string markLines(std::uint32_t firstLine, std::uint32_t lastLine, MarkKind kind);
    std::string clearMarks(std::uint32_t firstLine, std::uint32_t lastLine);
    std::string renameLabel(const std::string& label, const std::string& newName);
    // An empty text removes the line's comment.
    std::string setComment(std::uint32_t line, const std::string& text);
    // The user's comment on a line's byte, or empty.
    std::string commentOf(std::uint32_t line) const;

    // The source as edited in the window and assembled into programDigits:
    // the program becomes those bytes, and every correction (label names,
    // comments, marks) moves with the line it was made on to wherever that
    // line's bytes now stand; one on a deleted line goes with it. Lines the
    // user typed that hold no bytes (comments, blank lines, equ lines), end-
    // of-line comments and label names typed into the text are kept as
    // corrections too, so the source written again shows them. One undo step.
    void adoptEdits(std::string_view editedText, const std::vector<AssembledLine>& lines,
                    std::string_view programDigits);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // Each returns whether the program's bytes changed with the step (an
    // assembled edit undone or redone): program() holds them.
    bool undo();
    bool redo();

    const Marks& marks() const { return marks_; }
    // Marks read from a file: they replace the current ones and the undo history.
    void loadMarks(Marks marks);
    // Whether the marks changed since they were loaded or saved.
    bool marksModified() const { return marks_ != savedMarks_; }
    void marksSaved() { savedMarks_ = marks_; }

private:
    // The span of bytes the lines hold; none when they hold none.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> bytesOf(std::uint32_t firstLine,
                                                                    std::uint32_t lastLine) const;
    // Marks the lines' bytes as kind, or takes the marks off them.
    std::string putMark(std::uint32_t firstLine, std::uint32_t lastLine, std::optional<MarkKind> kind);
    void change(Marks marks);
    void rewrite();

    SourceTables tables_;
    std::string digits_;
    std::string problem_;
    SourceDocument document_;
    std::vector<std::size_t> lineStarts_;
    Marks marks_;
    Marks savedMarks_;
    // A step of the history: the corrections before it and, for an assembled
    // edit, the program's digits before it.
    struct Step {
        Marks marks;
        std::optional<std::string> digits;
    };
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    bool step(std::vector<Step>& from, std::vector<Step>& to);
    std::vector<std::uint32_t> jumps_; // byte offsets
};

} // namespace quorvel
