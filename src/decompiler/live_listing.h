#pragma once

// The listing that follows the program text as the user types: the last text
// that decoded whole, the edits made since, and the answer to each pass, which
// names only the rows that changed or where the text stopped decoding. The
// window applies the answer to its view and keeps no decoding state of its own.

#include "core/command_set.h"
#include "core/entry_points.h"
#include "decompiler/program_digits.h"
#include "decompiler/relist.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// What the shown listing has to do after a pass.
struct ListingUpdate {
    enum class Kind {
        Unchanged,   // the shown rows are the text's lines already
        ReplaceRows, // rows [firstRow, firstRow + removedRows) give way to rows;
                     // later rows keep their text and move to their new numbers
        ReplaceAll,  // rows are every line of the text
        Failed,      // the text does not decode; the shown rows stand
    };
    Kind kind = Kind::Unchanged;
    std::size_t firstRow = 0;
    std::size_t removedRows = 0;
    ListingRecords rows;

    // Failed only: the 1-based byte (digits counted, separators not) that
    // starts no instruction, the characters of the text that hold it, and
    // what is wrong there ("Byte 7 (ED): ED FF is not an instruction").
    std::int64_t failedByte = 0;
    TextSpan failingByte;
    std::string failure;

    bool succeeded() const { return kind != Kind::Failed; }
};

class LiveListing {
public:
    // The tables must outlive the listing.
    LiveListing(const CommandSet& commands, const EntryPointSet& entryPoints);

    // The text changed: its characters [position, position + removed) gave way
    // to added characters. A span wider than the change is always safe.
    void textEdited(std::size_t position, std::size_t removed, std::size_t added);
    // The shown rows were changed by other means (a line edit): the next pass
    // that decodes answers with every line.
    void shownRowsReplaced() { shownIsWalk_ = false; }
    // Forgets the text: the next pass walks it whole.
    void reset();

    // The pass over the whole text, separators and all. An edit cannot change
    // a line that starts four or more bytes before it, so after the first whole
    // walk only the lines round the edits since the last decoding text are
    // walked again. Throws TableRowError from a broken command table; the
    // listing is then as it was.
    ListingUpdate list(std::string_view text);

    // The lines of the last text that decoded, if any did.
    const WalkedListing* walked() const { return walked_ ? &*walked_ : nullptr; }

private:
    ListingUpdate failure(const ProgramDigits& digits, std::int64_t failedByte) const;

    const CommandSet* commands_;
    const EntryPointSet* entryPoints_;
    std::optional<WalkedListing> walked_;
    // The edits since the last text that decoded, in characters of the text.
    std::optional<TextEdit> pending_;
    // The text's length after the edits heard of; a pass that finds another
    // length has missed an edit and walks the whole text again.
    std::size_t length_ = 0;
    bool shownIsWalk_ = false;
};

} // namespace quorvel
