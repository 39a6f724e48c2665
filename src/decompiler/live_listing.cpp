#include "decompiler/live_listing.h"

#include <algorithm>

namespace quorvel {

LiveListing::LiveListing(const CommandSet& commands, const EntryPointSet& entryPoints)
    : commands_(&commands), entryPoints_(&entryPoints)
{
}

void LiveListing::reset()
{
    walked_.reset();
    pending_.reset();
    shownIsWalk_ = false;
}

void LiveListing::textEdited(std::size_t position, std::size_t removed, std::size_t added)
{
    // A text editor may count the end of its last paragraph in a change, in
    // both removed and added: the length still comes out right, and the span
    // is cut back to the text.
    length_ = length_ + added > removed ? length_ + added - removed : 0;
    const std::size_t first = std::min(position, length_);
    const std::size_t end = std::min(length_, first + added);
    const TextEdit edit{first, length_ - end};
    pending_ = pending_ ? combineEdits(*pending_, edit) : edit;
}

ListingUpdate LiveListing::failure(const ProgramDigits& digits, std::int64_t failedByte) const
{
    ListingUpdate update;
    update.kind = ListingUpdate::Kind::Failed;
    update.failedByte = failedByte;
    const DigitSpan span = failingDigits(failedByte, static_cast<std::int64_t>(digits.digitCount()));
    update.failingByte = digits.textSpan(span.start, static_cast<std::size_t>(std::min<std::int64_t>(span.length, 2)));
    update.failure = failureDescription(*commands_, digits.digits(), failedByte);
    return update;
}

ListingUpdate LiveListing::list(std::string_view text)
{
    const ProgramDigits digits(text);
    if (text.size() != length_) {
        // An edit went unheard: any span covers it if it covers everything.
        pending_ = TextEdit{0, 0};
        length_ = text.size();
    }

    ListingUpdate update;
    if (!walked_) {
        WalkResult whole = walkListing(digits.digits(), *commands_, *entryPoints_);
        if (!whole.succeeded())
            return failure(digits, whole.failedByte);
        walked_ = std::move(whole.listing);
        pending_.reset();
        shownIsWalk_ = false;
    } else if (pending_ || walked_->digits != digits.digitCount()) {
        // The edit in characters is the same edit in digits: the characters
        // before it, and after it, are the same in both texts, and so are the
        // digits among them.
        const TextEdit inText = pending_.value_or(TextEdit{0, 0});
        const std::size_t tailStart = text.size() - std::min(inText.unchangedTail, text.size());
        const TextEdit inDigits{digits.digitsBefore(inText.firstDigit),
                                digits.digitCount() - digits.digitsBefore(tailStart)};
        const ListingChange change = relist(*walked_, digits.digits(), inDigits, *commands_, *entryPoints_);
        if (!change.succeeded())
            return failure(digits, change.failedByte);
        applyChange(*walked_, change);
        pending_.reset();
        if (shownIsWalk_ && (change.removedRows != 0 || !change.rows.empty())) {
            update.kind = ListingUpdate::Kind::ReplaceRows;
            update.firstRow = change.firstRow;
            update.removedRows = change.removedRows;
            update.rows = change.rows;
        }
    }
    if (!shownIsWalk_) {
        update = {};
        update.kind = ListingUpdate::Kind::ReplaceAll;
        update.rows = walked_->lines;
        shownIsWalk_ = true;
    }
    return update;
}

} // namespace quorvel
