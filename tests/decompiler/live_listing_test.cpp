// The live listing against a whole pass, with the committed tables: random
// programs written with blanks and line breaks, random edits as a user makes
// them (typing, deleting, pasting lines), the view kept only from the answers.
// After every pass the view must hold exactly the lines a whole pass over the
// text's digits gives, or, when that pass fails, the same failing byte with
// the view untouched and the mark on that byte's digits.

#include "data_files/committed_tables.h"
#include "decompiler/decompile.h"
#include "decompiler/live_listing.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvel {
namespace {

using namespace testing_support;

class LiveListingAgainstAWholePass : public ::testing::Test {
protected:
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); }

    std::string separator()
    {
        static constexpr const char* Separators[] = {" ", "\n", "\r\n", "\t", "  "};
        return Separators[pick(4)];
    }

    // Instructions, now and then with a separator after one, as programs are pasted.
    std::string instructions(std::size_t count)
    {
        const CommandTable& table = committedCommands().table();
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += fillOperand(table.row(static_cast<int>(1 + pick(static_cast<std::size_t>(table.count() - 1)))),
                                static_cast<int>(pick(255)), static_cast<int>(pick(255)));
            if (pick(5) == 0)
                text += separator();
        }
        return text;
    }

    // One edit of text: [at, at + removed) gives way to inserted.
    struct Edit {
        std::size_t at = 0;
        std::size_t removed = 0;
        std::string inserted;
    };
    Edit edit(const std::string& text)
    {
        static constexpr char Hex[] = "0123456789ABCDEF";
        Edit e;
        e.at = pick(3) == 0 ? (pick(1) == 0 ? 0 : text.size()) : pick(text.size());
        e.removed = std::min(text.size() - e.at, pick(3) == 0 ? pick(12) : 0);
        switch (pick(4)) {
        case 0: e.inserted = instructions(1 + pick(2)); break;
        case 1: e.inserted = separator(); break;
        case 2: break;
        default:
            for (std::size_t n = 1 + pick(3); n > 0; --n)
                e.inserted += Hex[pick(15)];
        }
        if (e.removed == 0 && e.inserted.empty())
            e.inserted = Hex[pick(15)];
        return e;
    }

    // The edit from one text to another, as an undo makes it.
    static Edit between(const std::string& from, const std::string& to)
    {
        std::size_t head = 0;
        while (head < from.size() && head < to.size() && from[head] == to[head])
            ++head;
        std::size_t tail = 0;
        while (tail < from.size() - head && tail < to.size() - head &&
               from[from.size() - 1 - tail] == to[to.size() - 1 - tail])
            ++tail;
        return {head, from.size() - head - tail, to.substr(head, to.size() - head - tail)};
    }

    static void apply(ListingRecords& shown, const ListingUpdate& update)
    {
        switch (update.kind) {
        case ListingUpdate::Kind::ReplaceAll: shown = update.rows; break;
        case ListingUpdate::Kind::ReplaceRows: {
            const auto first = shown.begin() + static_cast<std::ptrdiff_t>(update.firstRow);
            shown.erase(first, first + static_cast<std::ptrdiff_t>(update.removedRows));
            shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(update.firstRow), update.rows.begin(),
                         update.rows.end());
            for (std::size_t row = 0; row < shown.size(); ++row)
                shown[row].LineNumber = static_cast<std::int32_t>(row + 1);
            break;
        }
        default: break;
        }
    }

    std::mt19937 random{testSeed()};
};

TEST_F(LiveListingAgainstAWholePass, ViewFollowsTheTextThroughRandomEdits)
{
    const CommandSet& commands = committedCommands();
    const EntryPointSet& entries = committedEntryPoints();
    SCOPED_TRACE("seed " + std::to_string(testSeed()) + ", QUORVEL_TEST_SEED repeats it");
    int failures = 0;
    int partial = 0;
    int rowsWalked = 0;
    int linesShown = 0;
    for (int program = 0; program < 10; ++program) {
        LiveListing live(commands, entries);
        std::string text;
        ListingRecords shown;
        const std::string start = instructions(120);
        live.textEdited(0, 0, start.size());
        text = start;
        std::string good = text; // the last text that decoded
        for (int step = 0; step < 200; ++step) {
            // A text that does not decode is often put back, as with undo.
            const Edit e = good != text && pick(1) == 0 ? between(text, good) : edit(text);
            text = text.substr(0, e.at) + e.inserted + text.substr(e.at + e.removed);
            // A text box may count the end of the text in a change, on both sides.
            const bool atEnd = e.at + e.inserted.size() == text.size();
            live.textEdited(e.at, e.removed + (atEnd ? 1 : 0), e.inserted.size() + (atEnd ? 1 : 0));
            if (pick(30) == 0) { // a line edit replaced what the view shows
                shown.push_back({static_cast<std::int32_t>(shown.size() + 1), "nop", "00"});
                live.shownRowsReplaced();
            }
            const std::string digits = digitsOf(text);
            if (digits.size() % 2 != 0 && pick(3) != 0)
                continue; // as the window: a pass once the digits pair up (or the button)
            SCOPED_TRACE("program " + std::to_string(program) + ", edit " + std::to_string(step));

            const ListingRecords before = shown;
            const ListingUpdate update = live.list(text);
            const DecompileResult whole = decompile(digits, commands, entries);
            ASSERT_EQ(update.failedByte, whole.failedByte) << text;
            if (!whole.succeeded()) {
                ++failures;
                ASSERT_EQ(update.kind, ListingUpdate::Kind::Failed);
                EXPECT_EQ(shown, before);
                // The mark covers the failing byte's digits, and the separators between them only.
                const std::string marked = text.substr(update.failingByte.start, update.failingByte.length);
                const std::size_t first = static_cast<std::size_t>(whole.failedByte - 1) * 2;
                EXPECT_EQ(digitsOf(marked), digits.substr(first, 2));
                EXPECT_FALSE(marked.empty() || isDigitSeparator(marked.front()) || isDigitSeparator(marked.back()));
                EXPECT_FALSE(update.failure.empty());
                continue;
            }
            if (update.kind == ListingUpdate::Kind::ReplaceRows) {
                ++partial;
                rowsWalked += static_cast<int>(update.rows.size());
            }
            apply(shown, update);
            ASSERT_EQ(shown, whole.lines) << text;
            good = text;
            if (update.kind == ListingUpdate::Kind::ReplaceRows)
                linesShown += static_cast<int>(shown.size());
        }
    }
    EXPECT_GT(failures, 100);
    EXPECT_GT(partial, 100);
    EXPECT_LT(rowsWalked * 3, linesShown); // only the lines round the edits, not the whole listing
}

TEST(LiveListing, SeparatorsChangeNoLineAndTheCaretCountsDigits)
{
    const CommandSet& commands = committedCommands();
    const EntryPointSet& entries = committedEntryPoints();
    LiveListing live(commands, entries);
    std::string text = "3E0A\nEF4045\nC9";
    live.textEdited(0, 0, text.size());
    const ListingUpdate first = live.list(text);
    ASSERT_EQ(first.kind, ListingUpdate::Kind::ReplaceAll);
    ASSERT_EQ(first.rows.size(), 3u);
    EXPECT_EQ(first.rows[1].AsmCommand, "b_call(_ClrLCDFull)");

    text.insert(9, " "); // "EF40 45": still the same ROM call
    live.textEdited(9, 0, 1);
    const ListingUpdate spaced = live.list(text);
    ASSERT_TRUE(spaced.succeeded());
    EXPECT_TRUE(spaced.kind == ListingUpdate::Kind::Unchanged || spaced.rows == ListingRecords(first.rows.begin() + static_cast<std::ptrdiff_t>(spaced.firstRow), first.rows.begin() + static_cast<std::ptrdiff_t>(spaced.firstRow + spaced.rows.size())));

    text.insert(0, "\n\n"); // blank lines ahead move no byte
    live.textEdited(0, 0, 2);
    text += "\nE\tDFF"; // ED FF is no instruction
    live.textEdited(text.size() - 6, 0, 6);
    const ListingUpdate failed = live.list(text);
    ASSERT_EQ(failed.kind, ListingUpdate::Kind::Failed);
    EXPECT_EQ(failed.failedByte, 7);
    EXPECT_EQ(text.substr(failed.failingByte.start, failed.failingByte.length), "E\tD");
    EXPECT_EQ(failed.failure, "Byte 7 (ED): ED FF is not an instruction");
}

TEST(LiveListing, AnUnheardEditIsFoundByTheLengthAndListedWhole)
{
    const CommandSet& commands = committedCommands();
    const EntryPointSet& entries = committedEntryPoints();
    LiveListing live(commands, entries);
    live.textEdited(0, 0, 4);
    ASSERT_EQ(live.list("3E0A").kind, ListingUpdate::Kind::ReplaceAll);
    // No edit reported, yet the text is another: the listing must still be right.
    const ListingUpdate update = live.list("00 C9 00");
    ASSERT_TRUE(update.succeeded());
    ListingRecords shown = live.walked()->lines;
    EXPECT_EQ(shown, decompile("00C900", commands, entries).lines);
}

} // namespace
} // namespace quorvel
