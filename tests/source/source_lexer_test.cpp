// The Source window's colours and its line updates without the window: which
// piece of a source line is a label, a name, an instruction, a directive, data
// or a comment, and which lines a new text replaces.

#include "source/source_lexer.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

const char* kindName(SourceToken::Kind kind)
{
    switch (kind) {
    case SourceToken::Kind::Label: return "label";
    case SourceToken::Kind::Name: return "name";
    case SourceToken::Kind::Instruction: return "instruction";
    case SourceToken::Kind::Directive: return "directive";
    case SourceToken::Kind::Data: return "data";
    case SourceToken::Kind::Comment: return "comment";
    }
    return "?";
}

// "label[loop] instruction[djnz]": each token's kind and the text it covers.
std::string shown(std::string_view line, const std::vector<SourceToken>& tokens)
{
    std::string text;
    for (const SourceToken& token : tokens) {
        if (!text.empty())
            text += ' ';
        text += std::string(kindName(token.kind)) + '[' + std::string(line.substr(token.start, token.length)) + ']';
    }
    return text;
}

TEST(SourceLexer, ColoursEachPieceOfALine)
{
    SourceLexer lexer;
    lexer.setNames({"loop", "done", "\xC3\x84nd"}, {"_PutS", "count"});
    const struct {
        std::string_view line;
        std::string_view tokens;
    } cases[] = {
        {"loop:\tdjnz loop ; again", "label[loop] instruction[djnz] label[loop] comment[; again]"},
        {"_PutS:\tequ 450Ah", "name[_PutS] data[equ]"},
        // Directives as the assembler's table spells them, with their '.' or '#'.
        {"\t.db \"a;b\",0 ; text", "data[.db] data[\"a;b\"] comment[; text]"},
        {"\t.word done", "data[.word] label[done]"},
        {"\tDB 1", "data[DB]"},
        {"\torg 9D93h", "data[org]"},
        {"\t#define X 5", "directive[#define]"},
        {"\t.list", "directive[.list]"},
        {"\tbcall(_PutS)", "directive[bcall] name[_PutS]"},
        // A dot the table does not know with the word is no part of it.
        {"\t.dbx 1", "instruction[dbx]"},
        {"\tld a,(count)", "instruction[ld] name[count]"},
        // Whole words only: a label inside a longer word is none.
        {"\tjp done2\t; done", "instruction[jp] comment[; done]"},
        {"\tjp xdone", "instruction[jp]"},
        {"\t.db \"unclosed", "data[.db] data[\"unclosed]"},
        {"; a line of comment", "comment[; a line of comment]"},
        {"", ""},
        // A word that starts the line and is no label is a name's definition.
        {"other\tequ 1", "name[other] data[equ]"},
        // UTF-8 letters are part of words; spans count bytes.
        {"\xC3\x84nd:\tret", "label[\xC3\x84nd] instruction[ret]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.line, lexer.tokens(c.line)), c.tokens) << c.line;
}

TEST(SourceLexer, ChangedLinesKeepTheSharedStartAndEnd)
{
    using Lines = std::vector<std::string_view>;
    const struct {
        Lines before;
        Lines after;
        ChangedLines changed;
    } cases[] = {
        {{"a", "b", "c"}, {"a", "b", "c"}, {3, 0, 0}},
        {{"a", "b", "c"}, {"a", "X", "c"}, {1, 1, 1}},
        {{"a", "c"}, {"a", "b", "c"}, {1, 0, 1}},
        {{"a", "b", "c"}, {"a", "c"}, {1, 1, 0}},
        {{"a", "b"}, {"a", "b", "c"}, {2, 0, 1}},
        {{"a", "b", "c"}, {"a", "b"}, {2, 1, 0}},
        {{"x", "b"}, {"y", "b"}, {0, 1, 1}},
        // Repeated lines: the shared end never reaches back into the shared start.
        {{"a", "a"}, {"a", "a", "a"}, {2, 0, 1}},
        {{"a", "a", "a"}, {"a"}, {1, 2, 0}},
        {{}, {"a", "b"}, {0, 0, 2}},
        {{"a", "b"}, {}, {0, 2, 0}},
        {{"a", "b"}, {"c", "d", "e"}, {0, 2, 3}},
    };
    for (const auto& c : cases) {
        const ChangedLines changed = changedLines(c.before, c.after);
        EXPECT_EQ(changed, c.changed) << c.before.size() << " lines to " << c.after.size() << ": first "
                                      << changed.first << ", removed " << changed.removed << ", added "
                                      << changed.added;
    }
}

} // namespace
} // namespace quorvel
