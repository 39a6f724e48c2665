#pragma once

// The program text as the user keeps it: hex digits with blanks, tabs and line
// breaks between them wherever the user likes (calculator programs are typed
// and pasted line by line). The separators stay in the text as typed; the pass,
// byte positions, the caret and error marks count digits only. This maps one
// way of counting to the other.

#include "decompiler/error_location.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// A blank, tab or line break: a separator between digits, never a digit. Every
// other character counts as a digit, as the pass has always taken them.
constexpr bool isDigitSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A stretch of the text, in characters: [start, start + length).
struct TextSpan {
    std::size_t start = 0;
    std::size_t length = 0;

    std::size_t end() const { return start + length; }
    bool operator==(const TextSpan&) const = default;
};

class ProgramDigits {
public:
    ProgramDigits() = default;
    explicit ProgramDigits(std::string_view text);

    // The digits alone, in order, a to z upper-cased as the pass reads them.
    const std::string& digits() const { return digits_; }
    std::size_t digitCount() const { return digits_.size(); }
    std::size_t textLength() const { return textLength_; }
    bool hasSeparators() const { return !separators_.empty(); }

    // The number of digits in the text's first position characters (a caret
    // at position sits after that many digits).
    std::size_t digitsBefore(std::size_t position) const;
    // The text position of digit index (0-based); the text's length for an
    // index at or past the digit count.
    std::size_t positionOfDigit(std::size_t index) const;
    // Where a caret after count digits goes: right after the count-th digit,
    // before any separators that follow it (0 for count 0).
    std::size_t positionAfterDigits(std::size_t count) const;

    // The characters that hold digits [first, first + count): from the first
    // digit to just past the last, separators between them included. An empty
    // range gives an empty span where positionAfterDigits(first) is.
    TextSpan textSpan(std::size_t first, std::size_t count) const;
    TextSpan textSpan(const DigitSpan& span) const;

private:
    std::string digits_;
    std::size_t textLength_ = 0;
    // For each separator, in text order, the number of digits before it.
    std::vector<std::size_t> separators_;
};

// The digits of text (separators left out, a to z upper-cased): what the pass walks.
std::string digitsOf(std::string_view text);

} // namespace quorvel
