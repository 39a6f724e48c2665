/*
 * Keeps a decoded listing of a digit string current across edits without walking the whole string
 * again. walkListing builds the listing once, and editBetween and combineEdits bound the changed
 * digits. relist walks again only from a line just before the change until its line starts fall in
 * step with the old ones. applyChange then splices those rows into the listing relist read, which
 * must not change in between.
 */
#include "decompiler/relist.h"

#include <algorithm>

namespace quorvel {

namespace {

// The walk decides a line from at most this many digits at its start.
constexpr std::size_t LookAheadDigits = 8;

} // namespace

WalkResult walkListing(std::string_view programText, const CommandSet& commands,
                       const EntryPointSet& entryPoints)
{
    WalkResult result;
    result.listing.digits = programText.size();
    DecompileWalk walk(programText, commands, entryPoints);
    while (walk.next()) {
        const DecodedLine& line = walk.line();
        result.listing.lines.push_back(
            {line.lineNumber, std::string(line.command), std::string(line.opCode)});
        result.listing.starts.push_back(line.offset);
    }
    // A failed walk keeps no partial lines; only failedByte reports the failure.
    if (walk.failedByte() != 0) {
        result.failedByte = walk.failedByte();
        result.listing = WalkedListing{};
    }
    return result;
}

TextEdit editBetween(std::string_view oldText, std::string_view newText)
{
    // Example: "ABAB" to "AB" gives a head of 2 and a tail bound of 0, so the edit is {2, 0}.
    // Without the bound, the tail would count the same two digits again.
    const std::size_t shorter = std::min(oldText.size(), newText.size());
    TextEdit edit;
    while (edit.firstDigit < shorter && oldText[edit.firstDigit] == newText[edit.firstDigit])
        ++edit.firstDigit;
    // The tail may not reach back into the common head: a digit counts once.
    while (edit.unchangedTail < shorter - edit.firstDigit &&
           oldText[oldText.size() - 1 - edit.unchangedTail] ==
               newText[newText.size() - 1 - edit.unchangedTail])
        ++edit.unchangedTail;
    return edit;
}

TextEdit combineEdits(TextEdit earlier, TextEdit later)
{
    // If A and B share a head of h1 and B and C share one of h2, then A and C share at least
    // min(h1, h2). Tails work the same way.
    return {std::min(earlier.firstDigit, later.firstDigit),
            std::min(earlier.unchangedTail, later.unchangedTail)};
}

ListingChange relist(const WalkedListing& previous, std::string_view newText, TextEdit edit,
                     const CommandSet& commands, const EntryPointSet& entryPoints)
{
    ListingChange change;
    change.digits = newText.size();
    const std::size_t oldDigits = previous.digits;
    const std::size_t newDigits = newText.size();
    // A span that claims more than either text holds is cut back to one that fits both.
    const std::size_t firstDigit = std::min({edit.firstDigit, oldDigits, newDigits});
    const std::size_t tail =
        std::min({edit.unchangedTail, oldDigits - firstDigit, newDigits - firstDigit});

    // Lines that start a whole look-ahead before the edit saw none of it.
    const auto& starts = previous.starts;
    // Example: with starts {0, 4, 10, 16} and firstDigit 13, neither 0 + 8 nor 4 + 8 passes 13,
    // but 10 + 8 does, so row 2 at digit 10 is walked again. LookAheadDigits is 8 hex digits,
    // which is four bytes.
    const std::size_t firstRow = static_cast<std::size_t>(
        std::upper_bound(starts.begin(), starts.end(), firstDigit,
                         [](std::size_t digit, std::size_t start) {
                             return digit < start + LookAheadDigits;
                         }) -
        starts.begin());
    // When every old row lies before the edit, the walk resumes where the last old line ends; with
    // no old rows, it resumes at 0.
    const std::size_t restart = firstRow < starts.size() ? starts[firstRow]
                                : firstRow == 0      ? 0
                                                     : starts.back() + previous.lines.back().OpCode.size();
    change.firstRow = firstRow;

    // Past newEnd the new text is the old one moved by the change in length.
    const std::size_t newEnd = newDigits - tail;
    std::size_t oldRow = firstRow;
    DecompileWalk walk(newText, commands, entryPoints, restart,
                       static_cast<std::int32_t>(firstRow + 1));
    for (;;) {
        const std::size_t offset = walk.offset();
        if (offset >= newEnd) {
            // The same place in the old text, counted from its end.
            const std::size_t oldOffset = oldDigits - (newDigits - offset);
            while (oldRow < starts.size() && starts[oldRow] < oldOffset)
                ++oldRow;
            // From a shared boundary on, the old rows decode the same, so the walk stops before
            // decoding this line. oldRow only moves forward because offset only grows.
            if (oldRow < starts.size() && starts[oldRow] == oldOffset) {
                change.removedRows = oldRow - firstRow;
                return change;
            }
        }
        if (!walk.next())
            break;
        const DecodedLine& line = walk.line();
        change.rows.push_back({line.lineNumber, std::string(line.command), std::string(line.opCode)});
        change.starts.push_back(line.offset);
    }
    if (walk.failedByte() != 0) {
        change.failedByte = walk.failedByte();
        change.rows.clear();
        change.starts.clear();
        return change;
    }
    // Reaching the end without meeting a shared boundary replaces every old row from firstRow on.
    change.removedRows = previous.lines.size() - firstRow;
    return change;
}

void applyChange(WalkedListing& listing, const ListingChange& change)
{
    const auto rowShift = static_cast<std::int32_t>(change.rows.size()) -
                          static_cast<std::int32_t>(change.removedRows);
    const std::size_t end = change.firstRow + change.removedRows;
    // Later rows are moved before the erase, while end still indexes old rows and listing.digits
    // still holds the old length.
    for (std::size_t row = end; row < listing.lines.size(); ++row) {
        listing.lines[row].LineNumber += rowShift;
        listing.starts[row] = listing.starts[row] + change.digits - listing.digits;
    }
    const auto first = static_cast<std::ptrdiff_t>(change.firstRow);
    const auto last = static_cast<std::ptrdiff_t>(end);
    listing.lines.erase(listing.lines.begin() + first, listing.lines.begin() + last);
    listing.lines.insert(listing.lines.begin() + first, change.rows.begin(), change.rows.end());
    listing.starts.erase(listing.starts.begin() + first, listing.starts.begin() + last);
    listing.starts.insert(listing.starts.begin() + first, change.starts.begin(), change.starts.end());
    listing.digits = change.digits;
}

} // namespace quorvel
