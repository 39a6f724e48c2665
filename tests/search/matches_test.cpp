/*
 * Tests listMatches on a small CommandTable. A row matches when its command begins with the
 * searched text, with case counting, and rows come back in table order. listed joins each match's
 * command and op code with a bar, so each case can be compared as plain lines.
 */
#include "search/matches.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

std::vector<std::string> listed(const std::vector<SearchMatch>& matches)
{
    std::vector<std::string> lines;
    for (const SearchMatch& match : matches)
        lines.push_back(match.command + "|" + match.opCode);
    return lines;
}

TEST(ListMatches, ListsRowsBeginningWithTheTextInTableOrder)
{
    // The expected lines show the op code as the row's first size byte fields joined together:
    // "big" with size 1 shows only "00". It is empty when the size is 0, 5 or not a number, as for
    // "old", "lost" and "lame".
    const CommandTable table(std::vector<CommandRecord>{
        {"LD A,xx", "2", "3E", "XX", "", ""},
        {"ld a,xx", "2", "3E", "XX", "", ""},
        {"ld (ix+xx),yyxx", "4", "DD", "36", "XX", "YY"},
        {"nop", "1", "00", "", "", ""},
        {"old", "0", "AA", "", "", ""},
        {"lost", "5", "BB", "CC", "DD", "EE"},
        {"lame", "two", "CC", "DD", "", ""},
        {"big", "1", "00", "EXTRA", "", ""},
    });
    using Lines = std::vector<std::string>;
    EXPECT_EQ(listed(listMatches(table, "l")),
              (Lines{"ld a,xx|3EXX", "ld (ix+xx),yyxx|DD36XXYY", "lost|", "lame|"}));
    EXPECT_EQ(listed(listMatches(table, "L")), Lines{"LD A,xx|3EXX"});
    EXPECT_EQ(listed(listMatches(table, "a,xx")), Lines{});     // only at the start
    EXPECT_EQ(listed(listMatches(table, "nop ")), Lines{});     // longer than the command
    EXPECT_EQ(listed(listMatches(table, "o")), Lines{"old|"}); // size 0 shows no bytes
    // An empty text matches every row, all 8 of them.
    EXPECT_EQ(listMatches(table, "").size(), 8u);
    EXPECT_EQ(listed(listMatches(table, "big")), Lines{"big|00"});
}

} // namespace
} // namespace quorvel
