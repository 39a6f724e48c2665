/*
 * Turns a decoding failure into the digits to show and a message. failingDigits maps a 1-based
 * failing byte to a span of up to eight digits. The first failureDescription reads only that span.
 * The second hands the digits from the failing byte on to undecodableReason, which tests every
 * command-table row against them to say whether the bytes are ambiguous, cut short by the end of
 * the text, or start no row at all.
 */
#include "decompiler/error_location.h"

#include "core/platform.h"
#include "core/text.h"

#include <algorithm>
#include <set>

namespace quorvel {

DigitSpan failingDigits(std::int64_t failedByte, std::int64_t textLength)
{
    const std::int64_t length = std::max<std::int64_t>(textLength, 0);
    // Byte n starts at digit 2(n-1), and clamping keeps a position outside the text at its nearer
    // end: byte 7 of a 16-digit text starts at digit 12 and gets 4 digits, not 8.
    const std::int64_t start = std::clamp<std::int64_t>((failedByte - 1) * 2, 0, length);
    return {start, std::min(start + FailureDigits, length) - start};
}

std::string failureDescription(std::string_view programText, std::int64_t failedByte)
{
    const DigitSpan digits = failingDigits(failedByte, static_cast<std::int64_t>(programText.size()));
    const std::string_view byte = programText.substr(static_cast<std::size_t>(digits.start),
                                                     static_cast<std::size_t>(std::min<std::int64_t>(digits.length, 2)));
    // Counts whole bytes from the failing one on, so a ROM call, which needs EF and a two-byte
    // address, is cut short when "EF4A" ends the text (2 bytes left).
    const std::int64_t wholeBytesLeft = (static_cast<std::int64_t>(programText.size()) - digits.start) / 2;
    const bool cutRomCall = byte == "EF" && wholeBytesLeft < 3;
    return "Byte " + std::to_string(failedByte) + " (" + std::string(byte) + ")" +
           (cutRomCall ? " b_call cut short" : " starts no instruction");
}

namespace {

// The first count bytes of digits, each as two digits, a blank between them ("ED FF").
std::string spacedBytes(std::string_view digits, std::size_t count)
{
    std::string text;
    // Stops at the count or at the last full pair, so a trailing unpaired digit is never shown.
    for (std::size_t i = 0; i < count && 2 * i + 1 < digits.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += digits.substr(2 * i, 2);
    }
    return text;
}

// Whether row's first count byte fields accept the first count bytes of digits.
bool rowStartsWith(const CommandRecord& row, std::string_view digits, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& field = byteField(row, static_cast<int>(i) + 1);
        // XX and YY fields accept any byte; any other field must equal the two digits.
        if (field != "XX" && field != "YY" && field != digits.substr(2 * i, 2))
            return false;
    }
    return true;
}

std::string byteCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

} // namespace

std::string undecodableReason(const CommandSet& commands, std::string_view digits)
{
    const CommandTable& table = commands.table();
    const std::size_t available = std::min(digits.size() / 2, platform::LongestInstruction);
    // The second failureDescription passes one byte more than the longest instruction while the
    // text goes on, so atTheEnd holds only when the digits reach the program's end.
    const bool atTheEnd = digits.size() / 2 <= platform::LongestInstruction;

    // The longest start of the bytes that some row begins with, the rows as
    // long as each start, and the rows longer than what is left.
    std::size_t knownStart = 0;
    std::size_t exactMatches[platform::LongestInstruction + 1] = {};
    std::set<std::string> cutShort;
    std::size_t fewestMissing = platform::LongestInstruction;
    for (int row = 1; row <= table.count(); ++row) {
        const std::size_t length = commands.facts(row).length;
        if (length == 0)
            continue;
        const CommandRecord& record = table.row(row);
        std::size_t matched = 0;
        // Grows the match one byte at a time, rechecking from the first byte, until the row or the
        // available bytes run out or a byte differs.
        while (matched < std::min(length, available) && rowStartsWith(record, digits, matched + 1))
            ++matched;
        knownStart = std::max(knownStart, matched);
        if (matched == length)
            ++exactMatches[length];
        else if (atTheEnd && matched == available && length > available) {
            cutShort.insert(record.Mnemonic);
            fewestMissing = std::min(fewestMissing, length - available);
        }
    }
    // Ambiguity is reported before anything else, longest match first; with no bytes available the
    // loop does not run.
    for (std::size_t length = available; length >= 1; --length)
        if (exactMatches[length] > 1)
            return spacedBytes(digits, length) + " is more than one command";
    if (cutShort.size() == 1)
        return *cutShort.begin() + " is cut short: " + byteCount(fewestMissing) + " missing";
    if (!cutShort.empty())
        return spacedBytes(digits, available) + " starts a command that is cut short: at least " +
               byteCount(fewestMissing) + " missing";
    // Shows one byte past the longest start any row has: with rows beginning ED but none ED FF,
    // knownStart is 1 and "ED FF" is shown.
    return spacedBytes(digits, std::min(knownStart + 1, std::max<std::size_t>(available, 1))) +
           " is not an instruction";
}

std::string failureDescription(const CommandSet& commands, std::string_view programText, std::int64_t failedByte)
{
    const DigitSpan digits = failingDigits(failedByte, static_cast<std::int64_t>(programText.size()));
    const std::string_view rest = programText.substr(static_cast<std::size_t>(digits.start));
    // Upper-cased because undecodableReason compares against upper-case hex.
    const std::string shown = upperCased(rest.substr(0, std::min<std::size_t>(rest.size(), 2 * platform::LongestInstruction + 2)));
    return "Byte " + std::to_string(failedByte) + " (" + std::string(rest.substr(0, 2)) + "): " +
           undecodableReason(commands, shown);
}

} // namespace quorvel
