// What the Source window shows and does, without the window: lines and the
// program digits they stand for, names and what they mean, jumps and the way
// back, and the corrections with their undo.

#include "core/executable_folder.h"
#include "data_files/committed_tables.h"
#include "source/source_view_state.h"
#include "analysis/marks_file.h"
#include "assembler/assembler.h"

#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace testing_support;

// Loaded once and shared by every test, since the tests only read it.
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

// Each test starts from a new state holding Program; setProgram writes the source at once, so
// lineCount, lineText and document are ready before the test body runs.
class SourceViewStateTest : public ::testing::Test {
protected:
    SourceViewStateTest() : state({committedCommands(), committedEntryPoints(), names()}) { state.setProgram(Program); }

    // Gives the first line whose text holds the part. On a miss it records a failure and returns
    // 0, so the test goes on and reports its own checks too.
    std::uint32_t line(const std::string& text) const
    {
        for (std::uint32_t i = 0; i < state.lineCount(); ++i)
            if (state.lineText(i).find(text) != std::string_view::npos)
                return i;
        ADD_FAILURE() << "no line holds " << text << "\n" << state.document().text;
        return 0;
    }
    // digitsOf gives a span in the program text counted in hex digits, so the byte at offset b
    // starts at digit 2*b; a line with no bytes gives "none".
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
        // addressOf is the load address 9D95h plus the byte offset, half the digit start: the call
        // starts at digit 12, byte 6, address 9D9Bh.
        EXPECT_EQ(state.addressOf(at), 0x9D95 + state.digitsOf(at)->start / 2) << c.line;
        // lineOfDigit maps every digit of an instruction, first or last, to its line; digit 500
        // lies past the 48 digits and gives the last line.
        for (const std::size_t digit : c.digitsInside)
            EXPECT_EQ(state.lineOfDigit(digit), at) << c.line << " digit " << digit;
    }
    // Lines without bytes: the header, equates, org, a label alone.
    for (const std::string text : {"; TI-83 Plus", "_PutS: ", "\torg ", "sub_9DA3:"}) {
        // Lines without bytes have neither a span nor an address.
        EXPECT_EQ(programDigitsOf(line(text)), "none") << text;
        EXPECT_FALSE(state.addressOf(line(text))) << text;
    }
}

TEST_F(SourceViewStateTest, FollowsTheProgramTextAsTyped)
{
    // Typed text is cleaned before the source is written: digits are uppercased and blanks and
    // newlines dropped.
    state.setProgram("3e0a c9\n");
    EXPECT_EQ(state.program(), "3E0AC9");
    EXPECT_NE(state.document().text.find("\tld a,0Ah\n"), std::string::npos);
    // Five digits: the fifth has no partner, so the program is the first two bytes and no problem
    // is reported.
    state.setProgram("3E0AC");
    EXPECT_EQ(state.program(), "3E0A"); // a last unpaired digit waits for its partner
    // A character that is no hex digit empties the program and sets a problem naming it, and no
    // line holds digit 0. An empty text clears the problem again.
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
    // wordAt takes a column of the line text: column 1 is just past the leading tab, in "call",
    // and column 5 is the blank after it.
    EXPECT_EQ(state.wordAt(call, 1), "call");
    EXPECT_EQ(state.wordAt(call, 7), "sub_9DA3");
    EXPECT_EQ(state.wordAt(call, 5), ""); // the blank
    EXPECT_EQ(state.wordAt(line("\tld hl,"), 4), "hl");
    // definitionOf finds a label's defining line only; _PutS has an equate line in the header, yet
    // gets no answer.
    EXPECT_EQ(state.definitionOf("sub_9DA3"), line("sub_9DA3:"));
    EXPECT_FALSE(state.definitionOf("_PutS"));

    // describe gives lines counted from 1, so the expected text adds 1 to the line indexes.
    const std::string label = state.describe("sub_9DA3");
    EXPECT_EQ(label, "sub_9DA3: label at 9DA3h, line " + std::to_string(line("sub_9DA3:") + 1) + "; used on line " +
                         std::to_string(call + 1));
    // A ROM call is described by its address, 450Ah from EF 0A 45, and the bcall form that makes
    // it.
    EXPECT_EQ(state.describe("_PutS"), "_PutS: ROM call at 450Ah, made with rst 28h and its address (bcall(_PutS))");
    EXPECT_EQ(state.describe("textFlags"), "textFlags: the OS's flag byte at (iy+5)");
    EXPECT_EQ(state.describe("textInverse"), "textInverse: bit 3 of the flag byte textFlags (iy+5)");
    EXPECT_EQ(state.wordAt(set, static_cast<std::uint32_t>(state.lineText(set).find("textFlags"))), "textFlags");
    // Instruction words and empty text describe to nothing.
    EXPECT_EQ(state.describe("call"), "");
    EXPECT_EQ(state.describe(""), "");
}

TEST_F(SourceViewStateTest, GoesBackToWhereEachJumpLeft)
{
    // Before any jump is noted there is nowhere to go back to.
    EXPECT_FALSE(state.back());
    // Jumps are kept as a stack: back gives the latest one first.
    state.noteJumpFrom(line("call sub_9DA3"));
    state.noteJumpFrom(line("ld hl,str_9DA7"));
    // The source is written again (a rename) between the jumps and the way back.
    ASSERT_EQ(state.renameLabel("sub_9DA3", "Show"), "");
    EXPECT_EQ(state.back(), line("ld hl,str_9DA7"));
    EXPECT_EQ(state.back(), line("call Show"));
    // Both noted jumps are used up, so nothing is left.
    EXPECT_FALSE(state.canGoBack());
}

TEST_F(SourceViewStateTest, MarksTheBytesOfTheSelectedLinesAndCutsOlderMarks)
{
    // Lines without bytes: a label alone, the header.
    for (const auto& [first, last] : {std::pair{line("str_9DA7:"), line("str_9DA7:")}, std::pair{line("; TI-83 Plus"), line("\torg ")}})
        EXPECT_EQ(state.markLines(first, last, MarkKind::Bytes), "The lines chosen hold no bytes of the program.");
    EXPECT_TRUE(state.marks().marks.empty());

    // Marks are kept in bytes, not lines: the call is 3 bytes at offset 6.
    ASSERT_EQ(state.markLines(line("call sub_9DA3"), line("call sub_9DA3"), MarkKind::Words), "");
    EXPECT_EQ(state.marks().marks, (std::vector<Mark>{{6, 3, MarkKind::Words}}));
    ASSERT_EQ(state.markLines(line("bcall(_PutS)"), line("bcall(_PutS)"), MarkKind::Bytes), "");
    EXPECT_EQ(state.marks().marks, (std::vector<Mark>{{6, 3, MarkKind::Words}, {14, 3, MarkKind::Bytes}}));
    // A mark over older ones takes their place.
    ASSERT_EQ(state.markLines(line("ld hl,str_9DA7"), state.lineOfDigit(2 * 14).value(), MarkKind::Text), "");
    EXPECT_EQ(state.marks().marks, (std::vector<Mark>{{3, 14, MarkKind::Text}})) << state.document().text;
    ASSERT_EQ(state.markLines(0, state.lineOfDigit(0).value(), MarkKind::Code), "");
    EXPECT_EQ(state.marks().marks, (std::vector<Mark>{{0, 3, MarkKind::Code}, {3, 14, MarkKind::Text}}));
    // Clearing the same lines removes the Code mark again, which is the fifth change.
    ASSERT_EQ(state.clearMarks(0, state.lineOfDigit(0).value()), "");

    // Undo and redo step through the marks; a new change drops what could be redone.
    EXPECT_EQ(state.marks().marks, (std::vector<Mark>{{3, 14, MarkKind::Text}}));
    // Each markLines and clearMarks is one undo step: one undo brings back the Code mark, giving
    // two marks. Of the next four, three reach the start and the fourth finds nothing to undo.
    state.undo();
    EXPECT_EQ(state.marks().marks.size(), 2u);
    for (int i = 0; i < 4; ++i)
        state.undo();
    EXPECT_TRUE(state.marks().marks.empty());
    EXPECT_FALSE(state.canUndo());
    // redo applies the first step again, the Words mark on the call.
    state.redo();
    EXPECT_EQ(state.marks().marks, (std::vector<Mark>{{6, 3, MarkKind::Words}}));
    // A comment is a change as well: it drops what could be redone and sets the modified flag,
    // which marksSaved clears.
    ASSERT_EQ(state.setComment(line("bcall(_ClrLCDFull)"), "show it"), "");
    EXPECT_FALSE(state.canRedo());
    EXPECT_TRUE(state.marksModified());
    state.marksSaved();
    EXPECT_FALSE(state.marksModified());
}

TEST_F(SourceViewStateTest, RenamesALabelEverywhereOrSaysWhyNot)
{
    // Each rename works on the state left by the cases before it, so "Show" exists for the second
    // case and "Message" is set by the last.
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
    // A rename reaches every use: the call and the ld hl both show the new names.
    const std::string& text = state.document().text;
    EXPECT_NE(text.find("\tcall show\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nshow:\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tld hl,Message\n"), std::string::npos) << text;
    // Labels are kept by byte offset: 14 for the routine, 18 for the string.
    EXPECT_EQ(state.marks().labels, (std::map<std::uint32_t, std::string>{{14, "show"}, {18, "Message"}}));

    // The org line holds neither bytes nor a label, so it takes no comment.
    EXPECT_EQ(state.setComment(line("\torg "), "x"), "Comments go on lines that hold bytes of the program or a label.");
    EXPECT_EQ(state.setComment(line("call show"), "two\nlines"), "A comment is one line.");
    ASSERT_EQ(state.setComment(line("call show"), "greet"), "");
    EXPECT_EQ(state.commentOf(line("call show")), "greet");
    // An empty comment removes the comment.
    ASSERT_EQ(state.setComment(line("call show"), ""), "");
    EXPECT_EQ(state.commentOf(line("call show")), "");

    // Marks from a file replace the marks and their history.
    Marks loaded;
    loaded.labels = {{14, "Loaded"}};
    // loadMarks clears the undo history and the modified flag, and writes the source with the
    // loaded label.
    state.loadMarks(loaded);
    EXPECT_FALSE(state.canUndo());
    EXPECT_FALSE(state.marksModified());
    EXPECT_NE(state.document().text.find("\tcall Loaded\n"), std::string::npos);
}

// ---- Corrections across an edit assembled in the window ----------------------------

namespace edits {

//  0 EF4045     bcall(_ClrLCDFull)      label start, comment "clear"
//  3 21AA9D     ld hl,message           comment "point at it"
//  6 CDA69D     call print
//  9 1804       jr +4, over the data
// 11 FDCB05DE   data                    marked as bytes
// 15 00C9       nop, ret
// 17 EF0A45     bcall(_PutS)            label print, comment "show it"
// 20 C9         ret
// 21 "HELLO",0                          label message, marked as bytes
const std::string Program = "EF404521AA9DCDA69D1804FDCB05DE00C9EF0A45C948454C4C4F00";

// The user's corrections, kept by byte offset: three labels, three comments and two byte marks,
// the jr at byte 9 jumping over the first mark.
Marks corrections()
{
    Marks marks;
    marks.marks = {{11, 4, MarkKind::Bytes}, {21, 6, MarkKind::Bytes}};
    marks.labels = {{0, "start"}, {17, "print"}, {21, "message"}};
    marks.comments = {{0, "clear"}, {3, "point at it"}, {17, "show it"}};
    return marks;
}

// Each correction, by the bytes it was made on.
const std::map<std::string, std::string> Anchors = {
    {"start", "EF4045"}, {"print", "EF0A45"}, {"message", "48454C4C4F00"},
    {"clear", "EF4045"}, {"point at it", "21"}, {"show it", "EF0A45"},
};

// What the test's assembly gives: the program digits after the token, the line map that adoptEdits
// takes, and any errors with their lines.
struct Assembled {
    std::string digits;
    std::vector<AssembledLine> lines;
    std::string errors;
};

// Assembles the text with a listing. Listing lines are counted from 1 and addresses from 9D95h, so
// each line with bytes becomes a line index from 0, a byte offset and a byte count.
Assembled assemble(const std::string& text)
{
    assembler::Options options;
    options.wantListing = true;
    const assembler::Result result = assembler::assemble(text, committedCommands(), names().equates(), options);
    Assembled out;
    for (const assembler::Error& error : result.errors)
        out.errors += std::to_string(error.line) + ": " + error.message + "\n";
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (std::size_t i = 2; i < result.bytes.size(); ++i) { // after the AsmComp token
        out.digits += Hex[result.bytes[i] >> 4];
        out.digits += Hex[result.bytes[i] & 15];
    }
    // Lines below the load address give no bytes of the program and are left out of the map.
    for (const assembler::ListingLine& line : result.listing)
        if (!line.bytes.empty() && line.address >= 0x9D95)
            out.lines.push_back({line.line - 1, line.address - 0x9D95, static_cast<std::uint32_t>(line.bytes.size())});
    return out;
}

// Splits at each newline; a last line without one is kept, and a final newline adds no empty line.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Puts a newline after every line, so joined(linesOf(text)) gives back any text that ends in a
// newline.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Index of the first line holding the part; a miss records a failure and gives 0.
std::size_t find(const std::vector<std::string>& lines, const std::string& part)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos)
            return i;
    ADD_FAILURE() << "no line holds " << part << "\n" << joined(lines);
    return 0;
}

} // namespace edits

class CorrectionsFollowTheirCode : public SourceViewStateTest {
protected:
    // Replaces the base fixture's program and loads the corrections on it.
    CorrectionsFollowTheirCode()
    {
        state.setProgram(edits::Program);
        state.loadMarks(edits::corrections());
    }

    // Whether the bytes at offset begin with digits.
    bool holds(std::uint32_t offset, const std::string& digits) const
    {
        // Offsets are in bytes and each byte is two digits, so byte 21 starts at digit 42.
        return state.program().compare(std::size_t{offset} * 2, digits.size(), digits) == 0;
    }

    // An assembly error fails the test before adoptEdits sees any text.
    void adopt(const std::string& text)
    {
        const edits::Assembled assembled = edits::assemble(text);
        ASSERT_EQ(assembled.errors, "") << text;
        state.adoptEdits(text, assembled.lines, assembled.digits);
    }
};

TEST_F(CorrectionsFollowTheirCode, AcrossEditsThatMoveTheCode)
{
    using Lines = std::vector<std::string>;
    const struct {
        const char* edit;
        std::function<void(Lines&)> apply;
    } cases[] = {
        {"insert a line", [](Lines& l) { l.insert(l.begin() + edits::find(l, "_ClrLCDFull)") + 1, "\tnop"); }},
        {"delete a line", [](Lines& l) { l.erase(l.begin() + edits::find(l, "\tcall ")); }},
        {"grow an instruction", [](Lines& l) {
             std::string& line = l[edits::find(l, "ld hl,message")];
             line.replace(line.find("ld hl"), 5, "ld ix");
         }},
        {"move a routine to the end", [](Lines& l) {
             const std::size_t at = edits::find(l, "print:");
             const Lines routine(l.begin() + at, l.begin() + at + 3);
             l.erase(l.begin() + at, l.begin() + at + 3);
             l.insert(l.end(), routine.begin(), routine.end());
         }},
        {"change a jr to jp", [](Lines& l) {
             std::string& line = l[edits::find(l, "\tjr ")];
             line.replace(1, 2, "jp");
         }},
    };
    // The text with the corrections loaded, before any edit, which each undo must give back.
    const std::string original = state.document().text;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        // Each case starts again from the same program and marks, so no edit or undo step carries
        // over to the next case.
        state.setProgram(edits::Program);
        state.loadMarks(edits::corrections());
        Lines lines = edits::linesOf(state.document().text);
        c.apply(lines);
        adopt(edits::joined(lines));
        // Every edit changes the bytes, so the corrections have to move with their code.
        ASSERT_NE(state.program(), edits::Program);

        const Marks& now = state.marks();
        // Each label must now sit on the bytes it was made on, as Anchors gives them.
        ASSERT_EQ(now.labels.size(), 3u) << state.document().text;
        for (const auto& [offset, name] : now.labels)
            EXPECT_TRUE(holds(offset, edits::Anchors.at(name))) << name << " at " << offset;
        ASSERT_EQ(now.comments.size(), 3u) << state.document().text;
        for (const auto& [offset, comment] : now.comments)
            EXPECT_TRUE(holds(offset, edits::Anchors.at(comment)) ||
                        holds(offset + 1, edits::Anchors.at(comment))) // ld ix,nn is DD 21 nn, ld hl,nn 21 nn
                << comment << " at " << offset;
        // Both byte marks keep their offsets on their moved bytes and keep their lengths.
        ASSERT_EQ(now.marks.size(), 2u) << state.document().text;
        EXPECT_TRUE(holds(now.marks[0].offset, "FDCB05DE") && now.marks[0].length == 4);
        EXPECT_TRUE(holds(now.marks[1].offset, "48454C4C4F00") && now.marks[1].length == 6);

        // The source written again shows each on its line.
        const Lines shown = edits::linesOf(state.document().text);
        EXPECT_NE(shown[edits::find(shown, "message:") + 1].find("\tdb \"HELLO\""), std::string::npos);
        const std::string& print = shown[edits::find(shown, "print:") + 1];
        EXPECT_TRUE(print.find("bcall(_PutS)") != std::string::npos && print.find("; show it") != std::string::npos)
            << print;
        EXPECT_NE(shown[edits::find(shown, ",message")].find("; point at it"), std::string::npos);

        // One step back: the program and its corrections as they were.
        EXPECT_TRUE(state.undo());
        EXPECT_EQ(state.program(), edits::Program);
        EXPECT_EQ(state.marks(), edits::corrections());
        EXPECT_EQ(state.document().text, original);
    }
}

TEST_F(CorrectionsFollowTheirCode, ACorrectionGoesWithItsDeletedLineAndUndoBringsItBack)
{
    // The unedited text is assembled as well; the last check wants it without errors.
    edits::Assembled before = edits::assemble(state.document().text);
    std::vector<std::string> lines = edits::linesOf(state.document().text);
    // The "db 0FDh" line holds the bytes of the first mark; deleting it removes its mark with it,
    // leaving the HELLO mark.
    lines.erase(lines.begin() + edits::find(lines, "db 0FDh"));
    adopt(edits::joined(lines));
    EXPECT_EQ(state.marks().marks.size(), 1u);
    EXPECT_TRUE(holds(state.marks().marks[0].offset, "48454C4C4F00"));
    // Undo brings back the deleted bytes with all the corrections, and redo removes the mark
    // again.
    EXPECT_TRUE(state.undo());
    EXPECT_EQ(state.marks(), edits::corrections());
    EXPECT_TRUE(state.redo());
    EXPECT_EQ(state.marks().marks.size(), 1u);
    EXPECT_EQ(before.errors, "");
}

// The writer puts end-of-line comments in its own column: the blanks before
// a ';' are its layout, the comment's words are the user's.
std::string commentColumnsSqueezed(const std::string& text)
{
    // Turns every run of blanks followed by ';' into one tab, unless the run starts a line, so
    // only the column a comment is written in is ignored.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t' || text[i] == ' ') {
            std::size_t end = i;
            while (end < text.size() && (text[end] == '\t' || text[end] == ' '))
                ++end;
            // The run must not start a line; a newline before it leaves a comment line's indent as
            // it is.
            if (end < text.size() && text[end] == ';' && i > 0 && text[i - 1] != '\n') {
                out += '\t';
                i = end - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

TEST_F(CorrectionsFollowTheirCode, KeepsWhatTheUserTypedWhenTheBytesStayTheSame)
{
    std::vector<std::string> lines = edits::linesOf(state.document().text);
    // Every addition gives no bytes: an equate with a comment, a blank line and a comment line, a
    // second label before the call, and a comment on the first ret.
    lines.insert(lines.begin() + edits::find(lines, "\torg "), "size:\tequ 6\t; the message's length");
    lines.insert(lines.begin() + edits::find(lines, "message:"), {"", "; the text shown"});
    lines.insert(lines.begin() + edits::find(lines, "\tcall "), "greet:");
    lines[edits::find(lines, "\tret")] += "\t; back to the OS";
    const std::string typed = edits::joined(lines);
    adopt(typed);
    // The bytes are unchanged, so each typed addition must appear in the new source.
    EXPECT_EQ(state.program(), edits::Program);
    EXPECT_EQ(commentColumnsSqueezed(state.document().text), commentColumnsSqueezed(typed));

    // As the marks file keeps them: a new window shows the same text.
    const std::string file = marksFileText(state.program(), state.marks());
    const MarksRead read = readMarksText(file, edits::Program);
    ASSERT_TRUE(read.loaded()) << read.problem;
    SourceViewState reopened({committedCommands(), committedEntryPoints(), names()});
    reopened.setProgram(edits::Program);
    reopened.loadMarks(read.marks);
    EXPECT_EQ(commentColumnsSqueezed(reopened.document().text), commentColumnsSqueezed(typed));
}

} // namespace
} // namespace quorvel
