#include "core/hex_text.h"

#include "core/text.h"

#include <array>

namespace quorvel {

namespace {

constexpr std::array<std::uint8_t, 3> ByteOrderMark = {0xEF, 0xBB, 0xBF};

// What each byte is to the scanner: a digit as its upper-case character (all
// at or above '0'), or one of the small kinds below.
enum Kind : std::uint8_t { Refused = 0, Blank = 1, LineFeed = 2, CarriageReturn = 3 };

constexpr std::array<std::uint8_t, 256> Kinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    for (int c = '0'; c <= '9'; ++c)
        kinds[c] = static_cast<std::uint8_t>(c);
    for (int c = 'A'; c <= 'F'; ++c) {
        kinds[c] = static_cast<std::uint8_t>(c);
        kinds[c - 'A' + 'a'] = static_cast<std::uint8_t>(c);
    }
    for (int c : {' ', '\t', '\v', '\f'})
        kinds[c] = Blank;
    kinds['\n'] = LineFeed;
    kinds['\r'] = CarriageReturn;
    return kinds;
}();

} // namespace

std::string shownByte(std::uint8_t byte)
{
    if (byte >= 0x20 && byte < 0x7F)
        return std::string("'") + static_cast<char>(byte) + "'";
    return "byte " + hexByteDigits(byte) + "h";
}

std::string unpairedDigitNote(char digit)
{
    return std::string("the last digit, ") + digit + ", has no partner and is ignored";
}

char* HexTextScanner::refuse(std::uint8_t byte, std::size_t position)
{
    problem_ = "line " + std::to_string(line_) + ", column " + std::to_string(position - lineStart_ + 1) +
               ": " + shownByte(byte) + " is not a hex digit";
    return nullptr;
}

char* HexTextScanner::scan(std::span<const std::uint8_t> piece, char* out)
{
    const std::uint8_t* const begin = piece.data();
    const std::uint8_t* const end = begin + piece.size();
    const std::uint8_t* p = begin;
    const auto position = [&](const std::uint8_t* at) { return consumed_ + static_cast<std::size_t>(at - begin); };

    for (; atStart_ && p < end; ++p) {
        if (*p != ByteOrderMark[markBytes_]) {
            atStart_ = false;
            // Part of a mark and then something else: the mark's first byte is
            // the first character, and no hex digit.
            if (markBytes_ > 0)
                return refuse(ByteOrderMark[0], 0);
            break;
        }
        if (++markBytes_ == ByteOrderMark.size()) {
            atStart_ = false;
            lineStart_ = ByteOrderMark.size(); // columns count from after the mark
        }
    }
    if (pendingCr_ && p < end) {
        pendingCr_ = false;
        if (*p != '\n') { // a lone CR ended the line
            ++line_;
            lineStart_ = position(p);
        }
    }
    while (p < end) {
        const std::uint8_t kind = Kinds[*p];
        if (kind >= '0') {
            *out++ = static_cast<char>(kind);
            ++p;
            continue;
        }
        switch (kind) {
        case Blank:
            break;
        case LineFeed:
            ++line_;
            lineStart_ = position(p + 1);
            break;
        case CarriageReturn:
            // LF, CR LF and a lone CR each end a line, so that positions
            // match what an editor shows; a CR at the end of the piece waits
            // for the next one to tell which it is.
            if (p + 1 == end) {
                pendingCr_ = true;
            } else if (p[1] != '\n') {
                ++line_;
                lineStart_ = position(p + 1);
            }
            break;
        default:
            return refuse(*p, position(p));
        }
        ++p;
    }
    consumed_ += piece.size();
    return out;
}

bool HexTextScanner::finish()
{
    if (atStart_ && markBytes_ > 0) {
        atStart_ = false;
        refuse(ByteOrderMark[0], 0);
        return false;
    }
    return true;
}

} // namespace quorvel
