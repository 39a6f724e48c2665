// What the Source window shows and does, without the window: lines and the
// program digits they stand for, names and what they mean, jumps and the way
// back, and the corrections with their undo.

#include "core/executable_folder.h"
#include "data_files/committed_tables.h"
#include "source/source_view_state.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace testing_support;

const SourceNames& names()
{
    static const SourceNames loaded = loadSourceNames(executableFolder());
    return loaded;
}

//  0 EF4045   bcall(_ClrLCDFull)
//  3 21A69D   ld hl,str_9DA6          (the string)
//  6 CDA39D   call sub_9DA3
//  9 FDCB05DE set textInverse,(iy+textFlags)
// 13 C9       ret
// 14 EF0A45   sub_9DA3: bcall(_PutS)
// 17 C9       ret
// 18 "HELLO",0                     str_9DA7
const std::string Program = "EF404521A79DCDA39DFDCB05DEC9EF0A45C948454C4C4F00";

class SourceViewStateTest : public ::testing::Test {
protected:
    SourceViewStateTest() : state({committedCommands(), committedEntryPoints(), names()}) { state.setProgram(Program); }

    std::uint32_t line(const std::string& text) const
    {
        for (std::uint32_t i = 0; i < state.lineCount(); ++i)
            if (state.lineText(i).find(text) != std::string_view::npos)
                return i;
        ADD_FAILURE() << "no line holds " << text << "\n" << state.document().text;
        return 0;
    }
    std::string programDigitsOf(std::uint32_t at) const
    {
        const auto span = state.digitsOf(at);
        return span ? state.program().substr(span->start, span->length) : std::string("none");
    }

    SourceViewState state;
};

TEST_F(SourceViewStateTest, MapsLinesToTheirDigitsAndBack)
{
    ASSERT_EQ(state.problem(), "");
    const struct {
        std::string line;
        std::string digits;
        std::vector<std::size_t> digitsInside; // positions in the program text that lead back to the line
    } cases[] = {
        {"bcall(_ClrLCDFull)", "EF4045", {0, 5}},
        {"ld hl,str_9DA7", "21A79D", {6, 11}},
        {"call sub_9DA3", "CDA39D", {12, 17}},
        {"set textInverse,(iy+textFlags)", "FDCB05DE", {18, 25}},
        {"bcall(_PutS)", "EF0A45", {28, 33}},
        {"\"HELLO\"", "48454C4C4F00", {36, 47, 500}}, // past the end: the last line
    };
    for (const auto& c : cases) {
        const std::uint32_t at = line(c.line);
        EXPECT_EQ(programDigitsOf(at), c.digits) << c.line;
        EXPECT_EQ(state.addressOf(at), 0x9D95 + state.digitsOf(at)->start / 2) << c.line;
        for (const std::size_t digit : c.digitsInside)
            EXPECT_EQ(state.lineOfDigit(digit), at) << c.line << " digit " << digit;
    }
    // Lines without bytes: the header, equates, org, a label alone.
    for (const std::string text : {"; TI-83 Plus", "_PutS: ", "\torg ", "sub_9DA3:"}) {
        EXPECT_EQ(programDigitsOf(line(text)), "none") << text;
        EXPECT_FALSE(state.addressOf(line(text))) << text;
    }
}

TEST_F(SourceViewStateTest, FollowsTheProgramTextAsTyped)
{
    state.setProgram("3e0a c9\n");
    EXPECT_EQ(state.program(), "3E0AC9");
    EXPECT_NE(state.document().text.find("\tld a,0Ah\n"), std::string::npos);
    state.setProgram("3E0AC");
    EXPECT_EQ(state.program(), "3E0A"); // a last unpaired digit waits for its partner
    state.setProgram("3E0G");
    EXPECT_EQ(state.problem(), "The program text holds 'G', which is not a hex digit.");
    EXPECT_EQ(state.program(), "");
    EXPECT_FALSE(state.lineOfDigit(0));
    state.setProgram("");
    EXPECT_EQ(state.problem(), "");
}

TEST_F(SourceViewStateTest, NamesWhatAWordStandsFor)
{
    const std::uint32_t call = line("call sub_9DA3");
    const std::uint32_t set = line("set textInverse");
    EXPECT_EQ(state.wordAt(call, 1), "call");
    EXPECT_EQ(state.wordAt(call, 7), "sub_9DA3");
    EXPECT_EQ(state.wordAt(call, 5), ""); // the blank
    EXPECT_EQ(state.wordAt(line("\tld hl,"), 4), "hl");
    EXPECT_EQ(state.definitionOf("sub_9DA3"), line("sub_9DA3:"));
    EXPECT_FALSE(state.definitionOf("_PutS"));

    const std::string label = state.describe("sub_9DA3");
    EXPECT_EQ(label, "sub_9DA3: label at 9DA3h, line " + std::to_string(line("sub_9DA3:") + 1) + "; used on line " +
                         std::to_string(call + 1));
    EXPECT_EQ(state.describe("_PutS"), "_PutS: ROM call at 450Ah, made with rst 28h and its address (bcall(_PutS))");
    EXPECT_EQ(state.describe("textFlags"), "textFlags: the OS's flag byte at (iy+5)");
    EXPECT_EQ(state.describe("textInverse"), "textInverse: bit 3 of the flag byte textFlags (iy+5)");
    EXPECT_EQ(state.wordAt(set, static_cast<std::uint32_t>(state.lineText(set).find("textFlags"))), "textFlags");
    EXPECT_EQ(state.describe("call"), "");
    EXPECT_EQ(state.describe(""), "");
}

TEST_F(SourceViewStateTest, GoesBackToWhereEachJumpLeft)
{
    EXPECT_FALSE(state.back());
    state.noteJumpFrom(line("call sub_9DA3"));
    state.noteJumpFrom(line("ld hl,str_9DA7"));
    // The source is written again (a rename) between the jumps and the way back.
    ASSERT_EQ(state.renameLabel("sub_9DA3", "Show"), "");
    EXPECT_EQ(state.back(), line("ld hl,str_9DA7"));
    EXPECT_EQ(state.back(), line("call Show"));
    EXPECT_FALSE(state.canGoBack());
}

TEST_F(SourceViewStateTest, MarksTheBytesOfTheSelectedLinesAndCutsOlderMarks)
{
    // Lines without bytes: a label alone, the header.
    for (const auto& [first, last] : {std::pair{line("str_9DA7:"), line("str_9DA7:")}, std::pair{line("; TI-83 Plus"), line("\torg ")}})
        EXPECT_EQ(state.markLines(first, last, MarkKind::Bytes), "The lines chosen hold no bytes of the program.");
    EXPECT_TRUE(state.marks().marks.empty());

    ASSERT_EQ(state.markLines(line("call sub_9DA3"), line("call sub_9DA3"), MarkKind::Words), "");
    EXPECT_EQ(state.marks().marks, (std::vector<Mark>{{6, 3, MarkKind::Words}}));
    ASSERT_EQ(state.markLines(line("bcall(_PutS)"), line("bcall(_PutS)"), MarkKind::Bytes), "");
    EXPECT_EQ(state.marks().marks, (std::vector<Mark>{{6, 3, MarkKind::Words}, {14, 3, MarkKind::Bytes}}));
    // A mark over older ones takes their place.
    ASSERT_EQ(state.markLines(line("ld hl,str_9DA7"), state.lineOfDigit(2 * 14).value(), MarkKind::Text), "");
    EXPECT_EQ(state.marks().marks, (std::vector<Mark>{{3, 14, MarkKind::Text}})) << state.document().text;
    ASSERT_EQ(state.markLines(0, state.lineOfDigit(0).value(), MarkKind::Code), "");
    EXPECT_EQ(state.marks().marks, (std::vector<Mark>{{0, 3, MarkKind::Code}, {3, 14, MarkKind::Text}}));
    ASSERT_EQ(state.clearMarks(0, state.lineOfDigit(0).value()), "");

    // Undo and redo step through the marks; a new change drops what could be redone.
    EXPECT_EQ(state.marks().marks, (std::vector<Mark>{{3, 14, MarkKind::Text}}));
    state.undo();
    EXPECT_EQ(state.marks().marks.size(), 2u);
    for (int i = 0; i < 4; ++i)
        state.undo();
    EXPECT_TRUE(state.marks().marks.empty());
    EXPECT_FALSE(state.canUndo());
    state.redo();
    EXPECT_EQ(state.marks().marks, (std::vector<Mark>{{6, 3, MarkKind::Words}}));
    ASSERT_EQ(state.setComment(line("bcall(_ClrLCDFull)"), "show it"), "");
    EXPECT_FALSE(state.canRedo());
    EXPECT_TRUE(state.marksModified());
    state.marksSaved();
    EXPECT_FALSE(state.marksModified());
}

TEST_F(SourceViewStateTest, RenamesALabelEverywhereOrSaysWhyNot)
{
    const struct {
        std::string label;
        std::string name;
        std::string problem; // a part of it; empty: renamed
    } cases[] = {
        {"sub_9DA3", "Show", ""},
        {"Show", "show", ""}, // the same place, another case
        {"str_9DA7", "SHOW", "is already a name"},
        {"str_9DA7", "_puts", "is already a name"},
        {"str_9DA7", "textFlags", "is already a name"},
        {"str_9DA7", "9lives", "cannot be a label"},
        {"str_9DA7", "de", "cannot be a label"},
        {"str_9DA7", "two words", "cannot be a label"},
        {"Nowhere", "Here", "is not a label"},
        {"str_9DA7", "Message", ""},
    };
    for (const auto& c : cases) {
        const std::string problem = state.renameLabel(c.label, c.name);
        if (c.problem.empty())
            EXPECT_EQ(problem, "") << c.name;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    }
    const std::string& text = state.document().text;
    EXPECT_NE(text.find("\tcall show\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nshow:\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tld hl,Message\n"), std::string::npos) << text;
    EXPECT_EQ(state.marks().labels, (std::map<std::uint32_t, std::string>{{14, "show"}, {18, "Message"}}));

    EXPECT_EQ(state.setComment(line("\torg "), "x"), "Comments go on lines that hold bytes of the program or a label.");
    EXPECT_EQ(state.setComment(line("call show"), "two\nlines"), "A comment is one line.");
    ASSERT_EQ(state.setComment(line("call show"), "greet"), "");
    EXPECT_EQ(state.commentOf(line("call show")), "greet");
    ASSERT_EQ(state.setComment(line("call show"), ""), "");
    EXPECT_EQ(state.commentOf(line("call show")), "");

    // Marks from a file replace the marks and their history.
    Marks loaded;
    loaded.labels = {{14, "Loaded"}};
    state.loadMarks(loaded);
    EXPECT_FALSE(state.canUndo());
    EXPECT_FALSE(state.marksModified());
    EXPECT_NE(state.document().text.find("\tcall Loaded\n"), std::string::npos);
}

} // namespace
} // namespace quorvel
