// Listing again after an edit, with the committed tables: on random programs
// and random edits, the changed rows put into the old listing must give exactly
// what a whole walk of the new text gives, failures included.

#include "data_files/committed_tables.h"
#include "decompiler/relist.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvel {
namespace {

using namespace testing_support;

std::string randomInstructions(std::mt19937& random, std::size_t count)
{
    const CommandTable& table = committedCommands().table();
    std::uniform_int_distribution<int> anyRow(1, table.count());
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += fillOperand(table.row(anyRow(random)), anyByte(random), anyByte(random));
    return text;
}

// One edit as a user makes them: digits typed, deleted or overwritten, or whole
// instructions pasted, at the start, the end or anywhere between.
std::string edited(const std::string& text, std::mt19937& random)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
    std::size_t at = pick(text.size());
    switch (pick(4)) {
    case 0: at = 0; break;
    case 1: at = text.size(); break;
    default: break;
    }
    const std::size_t removed = std::min(text.size() - at, pick(3) == 0 ? pick(12) : 0);
    std::string inserted;
    switch (pick(3)) {
    case 0: inserted = randomInstructions(random, 1 + pick(2)); break;
    case 1: break;
    default:
        for (std::size_t n = 1 + pick(3); n > 0; --n)
            inserted += Hex[pick(15)];
    }
    if (removed == 0 && inserted.empty())
        inserted = Hex[pick(15)];
    return text.substr(0, at) + inserted + text.substr(at + removed);
}

void expectSame(const WalkedListing& listing, const WalkedListing& whole)
{
    ASSERT_EQ(listing.digits, whole.digits);
    ASSERT_EQ(listing.starts, whole.starts);
    ASSERT_EQ(listing.lines, whole.lines);
}

TEST(Relist, GivesWhatAWholeWalkGivesAfterEveryEdit)
{
    const CommandSet& commands = committedCommands();
    const EntryPointSet& entries = committedEntryPoints();
    std::mt19937 random(testSeed());
    SCOPED_TRACE("seed " + std::to_string(testSeed()) + ", QUORVEL_TEST_SEED repeats it");
    int failures = 0;
    int rowsWalked = 0;
    for (int program = 0; program < 12; ++program) {
        std::string text = randomInstructions(random, 150);
        WalkResult start = walkListing(text, commands, entries);
        ASSERT_TRUE(start.succeeded()); // every row of the committed table decodes alone
        // The listing stands for the last text that decoded; edits made since
        // then are combined into one.
        WalkedListing listing = start.listing;
        std::string listed = text;
        TextEdit pending;
        bool pendingEdit = false;
        for (int step = 0; step < 250; ++step) {
            const std::string next = edited(text, random);
            const TextEdit edit = editBetween(text, next);
            pending = pendingEdit ? combineEdits(pending, edit) : edit;
            pendingEdit = true;
            text = next;
            SCOPED_TRACE("program " + std::to_string(program) + ", edit " + std::to_string(step));

            const ListingChange change = relist(listing, text, pending, commands, entries);
            const WalkResult whole = walkListing(text, commands, entries);
            ASSERT_EQ(change.failedByte, whole.failedByte) << listed << " -> " << text;
            if (!whole.succeeded()) {
                ++failures;
                continue;
            }
            rowsWalked += static_cast<int>(change.rows.size());
            applyChange(listing, change);
            expectSame(listing, whole.listing);
            listed = text;
            pendingEdit = false;
        }
    }
    // The edits must have exercised both sides: failing texts and short re-walks.
    EXPECT_GT(failures, 100);
    EXPECT_LT(rowsWalked, 12 * 250 * 20);
}

TEST(Relist, AnySpanThatCoversTheChangeListsRight)
{
    const CommandSet& commands = committedCommands();
    const EntryPointSet& entries = committedEntryPoints();
    const std::string before = "3E0AEF4045C9000000";
    const std::string after = "3E0AEF7249C9000000";
    const WalkResult start = walkListing(before, commands, entries);
    ASSERT_TRUE(start.succeeded());
    const WalkResult whole = walkListing(after, commands, entries);
    for (const TextEdit edit : {TextEdit{6, 8}, TextEdit{0, 0}, TextEdit{5, 3}}) {
        WalkedListing listing = start.listing;
        const ListingChange change = relist(listing, after, edit, commands, entries);
        ASSERT_TRUE(change.succeeded());
        applyChange(listing, change);
        expectSame(listing, whole.listing);
        EXPECT_EQ(listing.lines[1].AsmCommand, "b_call(_GetKey)");
    }
}

TEST(Relist, EditBetweenFindsTheTightestSpanWithoutCountingADigitTwice)
{
    struct Case {
        const char* before;
        const char* after;
        std::size_t first;
        std::size_t tail;
    };
    for (const Case& c : {Case{"0000", "000000", 4, 0}, Case{"ABCD", "ABXCD", 2, 2},
                          Case{"ABCD", "", 0, 0}, Case{"", "AB", 0, 0}, Case{"ABAB", "AB", 2, 0},
                          Case{"C9C9", "C9C9", 4, 0}}) {
        const TextEdit edit = editBetween(c.before, c.after);
        EXPECT_EQ(edit.firstDigit, c.first) << c.before << " -> " << c.after;
        EXPECT_EQ(edit.unchangedTail, c.tail) << c.before << " -> " << c.after;
    }
}

} // namespace
} // namespace quorvel
