#pragma once

#include "decompiler/decompile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvel {

// The listing of a program text that decoded whole, kept so that an edit can be
// listed again without walking the whole text: the lines, where each starts
// (its first digit in the text), and the text's length in digits.
struct WalkedListing {
    ListingRecords lines;
    std::vector<std::size_t> starts;
    std::size_t digits = 0;
};

// A whole walk of programText into a WalkedListing; failedByte as decompile()'s.
struct WalkResult {
    WalkedListing listing;
    std::int64_t failedByte = 0;

    bool succeeded() const { return failedByte == 0; }
};
WalkResult walkListing(std::string_view programText, const CommandSet& commands,
                       const EntryPointSet& entryPoints);

// Where two program texts differ: the digits before firstDigit are the same in
// both, and so are the last unchangedTail digits. Any span that covers the
// change will do; a tighter one re-walks less.
struct TextEdit {
    std::size_t firstDigit = 0;
    std::size_t unchangedTail = 0;
};

// The tightest TextEdit from oldText to newText.
TextEdit editBetween(std::string_view oldText, std::string_view newText);

// One edit after another (A to B, then B to C) as one edit from A to C: how a
// caller keeps the edits made since the text last decoded.
TextEdit combineEdits(TextEdit earlier, TextEdit later);

// What an edit changed in a listing: rows [firstRow, firstRow + removedRows) of
// the old listing give way to rows (numbered in their new places) that start at
// starts. Every later old row stays as it was, moved by the change in the row
// count and the text's length. When the new text does not decode, failedByte
// names the byte as decompile() would, and the old listing stands.
struct ListingChange {
    std::size_t firstRow = 0;
    std::size_t removedRows = 0;
    ListingRecords rows;
    std::vector<std::size_t> starts;
    std::size_t digits = 0; // the new text's length
    std::int64_t failedByte = 0;

    bool succeeded() const { return failedByte == 0; }
};

// Lists newText again from the listing of an earlier text and the edit between
// the two, with exactly the lines a whole walk of newText gives. The walk looks
// at most four bytes ahead and never backtracks, so it restarts at the first
// line that starts less than four bytes before the edit, and stops as soon as
// it reaches, past the edit, a boundary of the old lines at the same distance
// from the end of the text: from there on the old lines repeat.
ListingChange relist(const WalkedListing& previous, std::string_view newText, TextEdit edit,
                     const CommandSet& commands, const EntryPointSet& entryPoints);

// Puts a successful change into the listing it was made from.
void applyChange(WalkedListing& listing, const ListingChange& change);

} // namespace quorvel
