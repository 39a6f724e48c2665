#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Number-base helpers shared by the windows and the decompiler.
namespace quorvel::Comdec {

inline constexpr std::string_view DigitAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// numberText, a whole number written in fromBase, rewritten in toBase: upper-case
// digits, no sign, prefix, suffix or leading zeros ("255", 10, 16 gives "FF").
// Letter digits are read in either case and the empty text is zero. Exact for
// numbers of any length. Gives the empty text when a base lies outside 2-36 or
// a character is not a digit of fromBase.
std::string ConvertBase(std::string_view numberText, std::int16_t fromBase, std::int16_t toBase);

// 1-based position of the first character of alphabet equal to character, or 0.
// A character text of other than one character never matches.
int CharPosition(std::string_view character, std::string_view alphabet);

// Cuts text at its first character that is not a decimal digit ("12a34" becomes
// "12") and puts the caret at the new end. Returns whether the text changed;
// when it did not, the caret is left alone.
bool DigitsOnly(std::string& text, std::size_t& caret);

// Whether path names an ordinary, visible file: folders and hidden files (names
// starting with ".") do not count. The path is taken literally, not as a pattern.
bool FileExists(const std::string& path);

} // namespace quorvel::Comdec
