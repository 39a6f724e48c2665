/*
 * Drives the Source window through the main window the way a user would: F3, clicks, shortcuts and
 * context menus. It checks that the source follows the typed program and that lines and program
 * digits select each other. Label jumps, tooltips, renames, comments, marks with undo, the marks
 * file beside a program and assembling back into the program box are covered too. The fixture
 * turns a line and a word into a viewport point, so clicks land inside that word. The Source
 * window is activated before any shortcut, since shortcuts reach only the active window.
 */
#include "analysis/marks_file.h"
#include "app/listing_model.h"
#include "app/program_text_box.h"
#include "app/source_window.h"
#include "files/program_file.h"
#include "support/own_tables_window.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTreeView>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing_support::shownRows;
using testing_support::OwnTablesWindowTest;

//  0 EF4045   b_call(_ClrLCDFull)
//  3 21A69D   ld hl,str_9DA6          (the string)
//  6 CDA29D   call sub_9DA2
//  9 EF7249   b_call(_GetKey)
// 12 C9       ret
// 13 EF0A45   sub_9DA2: b_call(_PutS)
// 16 C9       ret
// 17 "HELLO",0                     str_9DA6
const QString Program = QStringLiteral("EF404521A69DCDA29DEF7249C9EF0A45C948454C4C4F00");

// The main window over the program's own tables, with the Source window open.
class SourceWindowTest : public OwnTablesWindowTest {
protected:
    // Presses F3 in the main window, as the user does.
    void openWithF3()
    {
        // F3 belongs to the main window, so that window is made active first.
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(&window(), Qt::Key_F3);
        ASSERT_TRUE(source().isVisible());
        activateSource();
    }

    // Shortcuts reach only the active window, as for the user.
    void activateSource()
    {
        source().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&source()));
        // Pending events are handled so the activation has settled before keys are sent.
        QApplication::processEvents();
    }

    // The first line of the source that holds text.
    int lineHolding(const QString& text)
    {
        // Gives -1 after a failure here, unlike the other file's helper.
        for (QTextBlock block = sourceUi().text->document()->firstBlock(); block.isValid(); block = block.next())
            if (block.text().contains(text))
                return block.blockNumber();
        ADD_FAILURE() << "no line holds " << text.toStdString();
        return -1;
    }

    // Places a cursor one character into the word, so the point is inside it rather than on its
    // edge. The point is that cursor's rectangle centre in viewport coordinates, moved 2 pixels
    // right.
    QPoint pointOf(const QString& lineText, const QString& word)
    {
        const QTextBlock block = sourceUi().text->document()->findBlockByNumber(lineHolding(lineText));
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + static_cast<int>(block.text().indexOf(word)) + 1);
        sourceUi().text->ensureCursorVisible();
        return sourceUi().text->cursorRect(cursor).center() + QPoint(2, 0);
    }

    void click(const QString& lineText, const QString& word, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(sourceUi().text->viewport(), Qt::LeftButton, modifiers, pointOf(lineText, word));
    }

    QString sourceText() { return sourceUi().text->toPlainText(); }
    QString programSelection() { return ui().Text3->textCursor().selectedText(); }
};

TEST_F(SourceWindowTest, OpensWithF3AndFollowsTheProgramAsItIsTyped)
{
    openWithF3();
    EXPECT_EQ(source().windowTitle(), QStringLiteral("Source — Untitled"));
    EXPECT_TRUE(source().isWindow());
    // typeProgram comes from the fixture.
    typeProgram(Program);
    // The short wait gives the window time to update after typing, before the text is read.
    QTest::qWait(60);
    const QString text = sourceText();
    // Calls and loads show generated labels. ROM calls are written as bcall with an equ giving the
    // address 450Ah.
    for (const char* expected : {"\tcall sub_9DA2\n", "\tld hl,str_9DA6\n", "sub_9DA2:\n", "\tdb \"HELLO\",0",
                                 "_PutS:        equ 450Ah", "\tbcall(_PutS)\n"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();

    // The listing stays as it is defined; the window also follows a program
    // the linear walk cannot list (a last byte that starts no instruction).
    typeProgram(QStringLiteral("3E"));
    QTest::qWait(60);
    EXPECT_TRUE(window().listing().stale());
    EXPECT_TRUE(sourceText().contains(QStringLiteral("db 3Eh"))) << sourceText().toStdString();

    // One instance: F3, the listing's menu and the program box's menu all show it.
    SourceWindow* first = &source();
    // The action shows the existing window; no second window is made.
    ui().showSourceAction->trigger();
    EXPECT_EQ(window().sourceWindow(), first);
    EXPECT_TRUE(ui().ListView1->actions().contains(ui().showSourceAction));
    // The test owns the menu that createContextMenu returns, hence the delete.
    QMenu* menu = static_cast<ProgramTextBox*>(ui().Text3)->createContextMenu();
    EXPECT_TRUE(menu->actions().contains(ui().showSourceAction));
    delete menu;
}

TEST_F(SourceWindowTest, ClickingALineSelectsItsDigitsAndTheCaretShowsItsLine)
{
    typeProgram(Program);
    openWithF3();
    // The call is at offset 6, so its digits are CDA29D.
    click(QStringLiteral("call sub_9DA2"), QStringLiteral("call"));
    EXPECT_EQ(programSelection(), QStringLiteral("CDA29D"));
    click(QStringLiteral("HELLO"), QStringLiteral("db"));
    EXPECT_EQ(programSelection(), QStringLiteral("48454C4C4F00"));
    // Lines without bytes select nothing.
    click(QStringLiteral("org"), QStringLiteral("org"));
    EXPECT_EQ(programSelection(), QStringLiteral("48454C4C4F00"));

    // The caret in the program box marks the line holding its byte.
    QTextCursor caret = ui().Text3->textCursor();
    // Digit positions are twice byte offsets. Digit 14 is in byte 7, inside the call at offset 6.
    // Digit 27 is in byte 13, the PutS under sub_9DA2. Digit 40 is in byte 20, inside the string
    // at 17.
    for (const auto& [digit, line] : {std::pair{14, QStringLiteral("call sub_9DA2")}, std::pair{0, QStringLiteral("bcall(_ClrLCDFull)")},
                                      std::pair{27, QStringLiteral("\tbcall(_PutS)")}, std::pair{40, QStringLiteral("HELLO")}}) {
        caret.setPosition(digit);
        ui().Text3->setTextCursor(caret);
        EXPECT_EQ(source().highlightedLine(), lineHolding(line)) << digit;
    }
}

// The program box keeps the blanks and line breaks the user types between
// digits; lines and digits are matched by the digits alone.
TEST_F(SourceWindowTest, MatchesLinesAndDigitsAcrossBlanksAndLineBreaks)
{
    // Digits split by blanks and a line break. The line matching must count digits only.
    ui().Text3->setPlainText(QStringLiteral("EF4045 21A69D\nCD A2 9D\nEF7249C9EF0A45C948454C4C4F00"));
    openWithF3();
    click(QStringLiteral("call sub_9DA2"), QStringLiteral("call"));
    // The selection spans from the first digit of the call to its last, so the blanks between them
    // are included.
    EXPECT_EQ(programSelection(), QStringLiteral("CD A2 9D"));
    click(QStringLiteral("ld hl,str_9DA6"), QStringLiteral("ld"));
    EXPECT_EQ(programSelection(), QStringLiteral("21A69D"));
    QTextCursor caret = ui().Text3->textCursor();
    // The caret is put on the first digit of EF7249, the bcall(_GetKey) bytes.
    caret.setPosition(static_cast<int>(ui().Text3->toPlainText().indexOf(QStringLiteral("EF7249"))));
    ui().Text3->setTextCursor(caret);
    EXPECT_EQ(source().highlightedLine(), lineHolding(QStringLiteral("bcall(_GetKey)")));
}

TEST_F(SourceWindowTest, JumpsToALabelAndBackAndNamesWhatIsHovered)
{
    typeProgram(Program);
    openWithF3();
    const int callLine = lineHolding(QStringLiteral("call sub_9DA2"));
    // Ctrl+click on a label's use jumps to its definition and selects that line's digits: sub_9DA2
    // is at offset 13, EF0A45.
    click(QStringLiteral("call sub_9DA2"), QStringLiteral("sub_9DA2"), Qt::ControlModifier);
    EXPECT_EQ(sourceUi().text->textCursor().blockNumber(), lineHolding(QStringLiteral("sub_9DA2:")));
    EXPECT_EQ(programSelection(), QStringLiteral("EF0A45"));
    // Alt+Left goes back to where the jump started.
    QTest::keyClick(sourceUi().text, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(sourceUi().text->textCursor().blockNumber(), callLine);

    // F12 at the caret.
    QTextCursor cursor(sourceUi().text->document()->findBlockByNumber(lineHolding(QStringLiteral("ld hl,str_9DA6"))));
    cursor.movePosition(QTextCursor::EndOfBlock);
    sourceUi().text->setTextCursor(cursor);
    // F12 jumps from the name on the caret's line, here from the ld at its end.
    QTest::keyClick(sourceUi().text, Qt::Key_F12);
    EXPECT_EQ(sourceUi().text->textCursor().blockNumber(), lineHolding(QStringLiteral("str_9DA6:")));

    const auto tip = [this](const QString& line, const QString& word) {
        return source().toolTipAt(pointOf(line, word)).toStdString();
    };
    EXPECT_NE(tip(QStringLiteral("\tbcall(_PutS)"), QStringLiteral("_PutS")).find("_PutS: ROM call at 450Ah"), std::string::npos);
    EXPECT_NE(tip(QStringLiteral("call sub_9DA2"), QStringLiteral("sub_9DA2")).find("label at 9DA2h"), std::string::npos);
    // Tooltips count lines from 1, block numbers from 0, hence +1.
    EXPECT_NE(tip(QStringLiteral("call sub_9DA2"), QStringLiteral("sub_9DA2")).find("used on line " + std::to_string(callLine + 1)),
              std::string::npos);
    // A mnemonic has no tooltip.
    EXPECT_EQ(tip(QStringLiteral("call sub_9DA2"), QStringLiteral("call")), "");
}

TEST_F(SourceWindowTest, RenamesCommentsAndMarksWithUndo)
{
    typeProgram(Program);
    openWithF3();
    // Clicking the label puts the caret on the name F2 renames.
    click(QStringLiteral("str_9DA6:"), QStringLiteral("str_9DA6"));
    fixture->dialogs->answers = {QStringLiteral("Greeting")};
    QTest::keyClick(sourceUi().text, Qt::Key_F2);
    // The rename changes both the definition and the use in the ld.
    EXPECT_TRUE(sourceText().contains(QStringLiteral("\tld hl,Greeting\n"))) << sourceText().toStdString();
    EXPECT_TRUE(sourceText().contains(QStringLiteral("\nGreeting:\n")));
    EXPECT_FALSE(sourceText().contains(QStringLiteral("str_9DA6")));

    // A name that is taken or no name is refused with the reason.
    click(QStringLiteral("sub_9DA2:"), QStringLiteral("sub_9DA2"));
    // Each is refused: a ROM call name, a name differing from Greeting only in case, one starting
    // with a digit, and a register. The label stays and the status says why.
    for (const QString& bad : {QStringLiteral("_PutS"), QStringLiteral("greeting"), QStringLiteral("2nd"), QStringLiteral("hl")}) {
        fixture->dialogs->answers = {bad};
        QTest::keyClick(sourceUi().text, Qt::Key_F2);
        EXPECT_TRUE(sourceText().contains(QStringLiteral("sub_9DA2:"))) << bad.toStdString();
        EXPECT_FALSE(source().status().isEmpty()) << bad.toStdString();
    }

    click(QStringLiteral("call sub_9DA2"), QStringLiteral("call"));
    fixture->dialogs->answers = {QStringLiteral("show the greeting")};
    sourceUi().commentAction->trigger();
    // The comment goes after two tabs, in the comment column.
    EXPECT_TRUE(sourceText().contains(QStringLiteral("\tcall sub_9DA2\t\t; show the greeting\n"))) << sourceText().toStdString();

    // Marks: the selected lines' bytes, whatever their kind was.
    QTextCursor lines(sourceUi().text->document()->findBlockByNumber(lineHolding(QStringLiteral("\tbcall(_GetKey)"))));
    // Down keeps column 0, so the selection ends at the start of the next line. Only the GetKey
    // bytes are marked: offset 9, 3 bytes.
    lines.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 1);
    sourceUi().text->setTextCursor(lines);
    sourceUi().markActions[3]->trigger(); // text
    EXPECT_EQ(source().state().marks().marks, (std::vector<Mark>{{9, 3, MarkKind::Text}}));

    // Undo takes back the mark, the comment and the rename in turn; redo puts them back.
    sourceUi().text->setFocus();
    // Undo goes back through the mark, the comment and the rename in that order. The one redo
    // brings the rename back.
    QTest::keyClick(sourceUi().text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(source().state().marks().marks.empty());
    QTest::keyClick(sourceUi().text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(sourceText().contains(QStringLiteral("show the greeting")));
    QTest::keyClick(sourceUi().text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(sourceText().contains(QStringLiteral("ld hl,str_9DA6")));
    QTest::keyClick(sourceUi().text, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(sourceText().contains(QStringLiteral("ld hl,Greeting")));
    EXPECT_TRUE(source().state().marksModified());
}

TEST_F(SourceWindowTest, KeepsMarksBesideTheProgramFile)
{
    // The program is written as HELLO.8xp in the fixture's folder. The scope closes the file
    // before it is opened.
    const QString path = fixture->path(QStringLiteral("HELLO.8xp"));
    {
        const files::WriteResult written = files::writeProgram(Program.toStdString(), "HELLO", files::ProgramKind::Compiled);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(written.bytes.data()), static_cast<qint64>(written.bytes.size()));
    }
    ASSERT_TRUE(window().openProgram(path));
    openWithF3();
    EXPECT_EQ(source().windowTitle(), QStringLiteral("Source — HELLO"));
    click(QStringLiteral("sub_9DA2:"), QStringLiteral("sub_9DA2"));
    fixture->dialogs->answers = {QStringLiteral("Show")};
    QTest::keyClick(sourceUi().text, Qt::Key_F2);
    click(QStringLiteral("\tdb \"HELLO\""), QStringLiteral("db"));
    sourceUi().markActions[3]->trigger();

    // Ctrl+S in the Source window saves the program and the marks beside it.
    QTest::keyClick(sourceUi().text, Qt::Key_S, Qt::ControlModifier);
    // Read with the program's digits, so the record must match these bytes.
    const MarksRead saved = readMarksFile(marksFilePath(path.toStdString()), Program.toStdString());
    ASSERT_TRUE(saved.loaded()) << saved.problem;
    // The label is keyed by the subroutine's offset, 13. The string mark covers "HELLO",0: 6 bytes
    // from 17.
    EXPECT_EQ(saved.marks.labels.at(13), "Show");
    EXPECT_EQ(saved.marks.marks, (std::vector<Mark>{{17, 6, MarkKind::Text}}));
    EXPECT_FALSE(source().state().marksModified());

    // Marks not yet saved are asked about before another program comes in.
    click(QStringLiteral("Show:"), QStringLiteral("Show"));
    // A second rename leaves marks changed but not saved.
    fixture->dialogs->answers = {QStringLiteral("Shown")};
    QTest::keyClick(sourceUi().text, Qt::Key_F2);
    // With no save choice queued, the open is expected to stop, as after Cancel.
    EXPECT_FALSE(window().openProgram(path)); // Cancel
    ASSERT_EQ(fixture->dialogs->saveQuestions.size(), 1u);
    EXPECT_TRUE(fixture->dialogs->saveQuestions[0].text.contains(QStringLiteral("marks, labels or comments have changed")));
    // undoMarks takes back the unsaved rename, so nothing is left to ask about.
    source().undoMarks();
    EXPECT_FALSE(source().state().marksModified());

    // Read back when the program is opened again.
    ui().Text3->clear();
    // The box was cleared, so Discard answers whatever question the reopen raises.
    fixture->dialogs->saveChoices = {SaveChoice::Discard};
    ASSERT_TRUE(window().openProgram(path));
    EXPECT_TRUE(sourceText().contains(QStringLiteral("\tcall Show\n"))) << sourceText().toStdString();
    EXPECT_EQ(source().state().marks().marks, saved.marks.marks);
    EXPECT_TRUE(fixture->dialogs->messages.empty());

    // Marks made for other bytes are reported and not applied.
    {
        QFile file(QString::fromStdString(marksFilePath(path.toStdString()).string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A marks record written for the one-byte program C9. It does not match these bytes.
        file.write(QByteArray::fromStdString(marksFileText("C9", saved.marks)));
    }
    ASSERT_TRUE(window().openProgram(path));
    ASSERT_EQ(fixture->dialogs->messages.size(), 1u);
    // The message names the size the record was made for: 1 byte.
    EXPECT_TRUE(fixture->dialogs->messages[0].text.contains(QStringLiteral("made for a program of 1 bytes")))
        << fixture->dialogs->messages[0].text.toStdString();
    EXPECT_TRUE(sourceText().contains(QStringLiteral("\tcall sub_9DA2\n")));
    // Nothing from the mismatched record is applied; the generated label is back.
    EXPECT_TRUE(source().state().marks().empty());
}

TEST_F(SourceWindowTest, AProgramTheWalkCannotListOpensTheSourceWindowAndEmptiesTheListing)
{
    // 00C9 decodes to two instructions, so two listing rows.
    typeProgram(QStringLiteral("00C9"));
    ASSERT_EQ(window().ListingCount(), 2);
    const QString path = fixture->path(QStringLiteral("DATA.8xp"));
    {
        const files::WriteResult written =
            files::writeProgram((Program + QStringLiteral("3E")).toStdString(), "DATA", files::ProgramKind::Compiled);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(written.bytes.data()), static_cast<qint64>(written.bytes.size()));
    }
    // Discard answers the question about the typed program, so the file can replace it.
    fixture->dialogs->saveChoices = {SaveChoice::Discard};
    ASSERT_TRUE(window().openProgram(path));
    EXPECT_TRUE(shownRows(window()).isEmpty());
    EXPECT_EQ(ui().Command7->text(), QStringLiteral("Add To Line 1"));
    EXPECT_TRUE(source().isVisible());
    EXPECT_TRUE(sourceText().contains(QStringLiteral("db 3Eh")));
    // Typing on lists the program again as soon as it decodes.
    ui().Text3->moveCursor(QTextCursor::End);
    // The added 00 completes the 3E as an instruction, so the walk can list the whole program
    // again.
    typeProgram(QStringLiteral("00"));
    EXPECT_EQ(window().ListingCount(), 14);
}

TEST_F(SourceWindowTest, AssemblesTheEditedSourceIntoTheProgramTextAsOneUndoStep)
{
    typeProgram(QStringLiteral("00C9"));
    openWithF3();
    std::string assembled;
    source().assembleSource = [&assembled](std::string_view text) {
        assembled = std::string(text);
        assembler::Result result;
        if (text.find("oops") != std::string_view::npos) {
            result.errors.push_back({"source.z80", 2, 3, "undefined name oops", "\toops"});
            return result;
        }
        result.origin = 0x9D95;
        result.bytes = {0x3E, 0x0A, 0xC9};
        return result;
    };
    // Editing stops the window following the program until it is assembled or reverted.
    QTextCursor cursor(sourceUi().text->document());
    cursor.movePosition(QTextCursor::End);
    sourceUi().text->setTextCursor(cursor);
    QTest::keyClick(sourceUi().text, Qt::Key_Return);
    QTest::keyClick(sourceUi().text, Qt::Key_Tab);
    // A new last line "\toops", which makes the stub fail.
    QTest::keyClicks(sourceUi().text, QStringLiteral("oops"));
    EXPECT_TRUE(source().edited());
    EXPECT_EQ(source().windowTitle(), QStringLiteral("Source — Untitled (edited)"));
    QTest::keyClick(sourceUi().text, Qt::Key_Return, Qt::ControlModifier);
    // The failed assembly leaves the program box unchanged.
    EXPECT_EQ(ui().Text3->toPlainText(), QStringLiteral("00C9"));
    ASSERT_EQ(source().shownErrors().size(), 1u);
    EXPECT_EQ(source().shownErrors()[0], (std::pair<int, QString>{1, QStringLiteral("undefined name oops")}));
    EXPECT_TRUE(source().status().contains(QStringLiteral("Line 2, column 3: undefined name oops")));

    // Backspace leaves "\toop", which the stub accepts.
    QTest::keyClick(sourceUi().text, Qt::Key_Backspace);
    QTest::keyClick(sourceUi().text, Qt::Key_Return, Qt::ControlModifier);
    // The assembler is handed the window's text as it now stands, ending in the edited line.
    EXPECT_TRUE(assembled.ends_with("\n\toop")) << assembled; // the text as it stands in the window
    EXPECT_EQ(ui().Text3->toPlainText(), QStringLiteral("3E0AC9"));
    EXPECT_FALSE(source().edited());
    EXPECT_TRUE(source().shownErrors().empty());
    // The new bytes are listed again as two instructions, and the source is rebuilt from them.
    EXPECT_EQ(window().ListingCount(), 2);
    EXPECT_TRUE(sourceText().contains(QStringLiteral("\tld a,0Ah\n"))) << sourceText().toStdString();
    // One undo in the program box restores the old digits, so the assembly was a single undo step.
    ui().Text3->undo();
    EXPECT_EQ(ui().Text3->toPlainText(), QStringLiteral("00C9"));
}

// A sum the TI assemblers and pasmo read differently builds by the source's
// own rule, and the window says which value the bytes hold.
TEST_F(SourceWindowTest, SaysWhereTheTwoExpressionRulesDiffer)
{
    typeProgram(QStringLiteral("3E0AC9"));
    openWithF3();
    QTextCursor cursor(sourceUi().text->document()->findBlockByNumber(lineHolding(QStringLiteral("\tld a,0Ah"))));
    cursor.movePosition(QTextCursor::EndOfBlock);
    sourceUi().text->setTextCursor(cursor);
    // Three backspaces remove "0Ah", leaving "ld a," for the sum.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(sourceUi().text, Qt::Key_Backspace);
    QTest::keyClicks(sourceUi().text, QStringLiteral("1+2*3"));
    QTest::keyClick(sourceUi().text, Qt::Key_Return, Qt::ControlModifier);
    // The bytes take 7, the value with multiplication first.
    EXPECT_EQ(ui().Text3->toPlainText(), QStringLiteral("3E07C9")) << source().status().toStdString();
    // The warning names the other reading, 9, from left-to-right order.
    EXPECT_TRUE(source().status().contains(QStringLiteral("1 warning")) &&
                source().status().contains(QStringLiteral("it would be 9")))
        << source().status().toStdString();
}

TEST_F(SourceWindowTest, AssemblesWithTheProgramsOwnAssembler)
{
    typeProgram(QStringLiteral("3E0AC9"));
    openWithF3();
    const int line = lineHolding(QStringLiteral("\tld a,0Ah"));
    QTextCursor cursor(sourceUi().text->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock);
    sourceUi().text->setTextCursor(cursor);
    // Two backspaces leave "0" from "0Ah". Typing "Bh" makes 0Bh, so the bytes become 3E0BC9.
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(sourceUi().text, Qt::Key_Backspace);
    QTest::keyClicks(sourceUi().text, QStringLiteral("Bh"));
    QTest::keyClick(sourceUi().text, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(ui().Text3->toPlainText(), QStringLiteral("3E0BC9")) << source().status().toStdString();

    // An error is underlined on its line, with the assembler's message.
    cursor = QTextCursor(sourceUi().text->document()->findBlockByNumber(lineHolding(QStringLiteral("\tld a,0Bh"))));
    cursor.movePosition(QTextCursor::EndOfBlock);
    sourceUi().text->setTextCursor(cursor);
    // Nowhere is defined nowhere, so this assembly fails.
    QTest::keyClicks(sourceUi().text, QStringLiteral("+Nowhere"));
    QTest::keyClick(sourceUi().text, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(ui().Text3->toPlainText(), QStringLiteral("3E0BC9"));
    ASSERT_FALSE(source().shownErrors().empty());
    // The error is placed on the line holding the unknown name.
    EXPECT_EQ(source().shownErrors()[0].first, lineHolding(QStringLiteral("Nowhere")));
    EXPECT_TRUE(source().shownErrors()[0].second.contains(QStringLiteral("Nowhere")))
        << source().shownErrors()[0].second.toStdString();

    // A program's own source, ROM calls, labels and string, gives its bytes back.
    source().revertEdits();
    ui().Text3->selectAll();
    typeProgram(Program);
    source().refresh();
    cursor = QTextCursor(sourceUi().text->document());
    cursor.movePosition(QTextCursor::End);
    sourceUi().text->setTextCursor(cursor);
    // A comment adds no bytes, so assembling must give Program back unchanged.
    QTest::keyClicks(sourceUi().text, QStringLiteral("; the end"));
    QTest::keyClick(sourceUi().text, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(ui().Text3->toPlainText(), Program) << source().status().toStdString();
    EXPECT_FALSE(source().edited());
}

} // namespace
} // namespace quorvel
