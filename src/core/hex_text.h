#pragma once

// The rules of hex text, in one scanner that takes the text piece by piece:
// the reader of a whole file and quorvel-cli's listing of a file read in
// chunks both go through it, so they agree on every digit and every message.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quorvel {

// A byte as a message shows it: the character in quotes when it is printable
// ASCII ("'G'"), its hex value otherwise ("byte 80h").
std::string shownByte(std::uint8_t byte);

// The note for a text whose digits end with one without partner (AsTyped).
std::string unpairedDigitNote(char digit);

// Hex text: a UTF-8 byte-order mark at its start is skipped, blanks (space,
// tab, vertical tab, form feed) and line ends (LF, CR LF, a lone CR) are
// skipped, lower-case digits are taken as upper case, and anything else stops
// the scan with a message naming its line and column as an editor shows them.
// A piece may end anywhere, inside a CR LF or the byte-order mark too.
class HexTextScanner {
public:
    // Writes the digits of the next piece at out, which has room for
    // piece.size() characters, and returns their end; nullptr at a character
    // that is not allowed, which problem() then describes.
    char* scan(std::span<const std::uint8_t> piece, char* out);
    // The text has ended: false when it ended inside what began as a
    // byte-order mark (its first byte is then the character refused).
    bool finish();

    // "line 3, column 7: 'G' is not a hex digit"
    const std::string& problem() const { return problem_; }

private:
    char* refuse(std::uint8_t byte, std::size_t position);

    std::size_t consumed_ = 0;  // bytes of the pieces before this one
    std::size_t line_ = 1;
    std::size_t lineStart_ = 0; // position of the current line's first byte
    std::size_t markBytes_ = 0; // bytes of the byte-order mark seen so far
    bool atStart_ = true;       // still where a byte-order mark may be
    bool pendingCr_ = false;    // the last piece ended with a CR
    std::string problem_;
};

} // namespace quorvel
