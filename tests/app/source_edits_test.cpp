// The Source window keeps the user's work: corrections follow their code
// across an assembled edit, what was typed stays, nothing unassembled is
// lost without a question, and each program of a file keeps its marks.

#include "analysis/marks_file.h"
#include "app/source_window.h"
#include "files/calculator_file.h"
#include "files/program_file.h"
#include "support/own_tables_window.h"
#include "support/process.h"

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QUrl>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing_support::FakeDialogs;
using testing_support::OwnTablesWindowTest;

// Gives an empty array when the file cannot be opened, so a marks file that was never written
// compares as empty and does not stop the test.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper when the open fails. The calling test
// goes on.
void writeFile(const QString& path, std::span<const std::uint8_t> bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// HELLO2, 72 bytes, ending in its string:
//  0 EF4345     bcall(_ClrLCD)
//  3 210000     ld hl,0
//  6 224B84     ld (curRow),hl
//  9 21B49D     ld hl,<the string>
// 12 EF0A45     bcall(_PutS)
// 15 EF2E45     bcall(_NewLine)
// 18 1807       jr +7, over the data
// 20 01..07     seven bytes of data, 9DA9h to 9DAFh
// 27 EF7249     bcall(_GetKey)
// 30 C9         ret
// 31 "HELLO2: each correction follows its code",0
const std::string Hello2 = "EF4345210000224B8421B49DEF0A45EF2E45180701020304050607EF7249C9"
                           "48454C4C4F323A206561636820636F7272656374696F6E20666F6C6C6F77732069747320636F646500";
// The same after a nop put in after the first instruction.
const std::string Hello2WithNop = "EF434500210000224B8421B59DEF0A45EF2E45180701020304050607EF7249C9"
                                  "48454C4C4F323A206561636820636F7272656374696F6E20666F6C6C6F77732069747320636F646500";

// Each test writes its programs into its own temporary folder. The marks file of a program is
// looked for at the program's path plus ".quorvel".
class SourceEditsTest : public OwnTablesWindowTest {
public:
    QString sourceText() { return sourceUi().text->toPlainText(); }

    // Builds a compiled program from hex digits and writes it as name.8xp in the test's folder.
    // The path it returns is what the tests open and what the marks path is built on.
    QString writeProgram(const QString& name, const std::string& digits)
    {
        const QString path = folder.filePath(name + QStringLiteral(".8xp"));
        const files::WriteResult written = files::writeProgram(digits, name.toStdString(), files::ProgramKind::Compiled);
        writeFile(path, written.bytes);
        return path;
    }

    // F3 goes to the main window, so that window must be active first. The Source window is then
    // activated, so the later F2, Ctrl+S and Ctrl+Enter reach it. The focus check makes sure typed
    // keys land in the editor and not in some other widget.
    void openWithF3()
    {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(&window(), Qt::Key_F3);
        ASSERT_TRUE(source().isVisible());
        source().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&source()));
        QApplication::processEvents();
        // A click on the first line, a comment, puts the focus in the text.
        QTest::mouseClick(sourceUi().text->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
        ASSERT_EQ(QApplication::focusWidget(), sourceUi().text);
    }

    // Returns the block number of the first line containing text. When nothing matches, it records
    // a failure with the whole source and returns 0.
    int lineHolding(const QString& text)
    {
        for (QTextBlock block = sourceUi().text->document()->firstBlock(); block.isValid(); block = block.next())
            if (block.text().contains(text))
                return block.blockNumber();
        ADD_FAILURE() << "no line holds " << text.toStdString() << "\n" << sourceText().toStdString();
        return 0;
    }
    // An out-of-range number gives an invalid block, whose text is empty.
    QString line(int number) { return sourceUi().text->document()->findBlockByNumber(number).text(); }

    // The caret at the end of a line, as a click there leaves it.
    void caretAtEndOf(int number)
    {
        // Same as a click at the end of the line: the caret has no selection, so the F2 and Ctrl+;
        // that follow act on that line's name or code.
        QTextCursor cursor(sourceUi().text->document()->findBlockByNumber(number));
        cursor.movePosition(QTextCursor::EndOfBlock);
        sourceUi().text->setTextCursor(cursor);
    }

    void typeAtEndOfSource(const QString& text)
    {
        // Focus first, so the key events reach the editor. The Return makes the text a new last
        // line instead of extending the old one.
        sourceUi().text->setFocus();
        caretAtEndOf(sourceUi().text->document()->blockCount() - 1);
        QTest::keyClick(sourceUi().text, Qt::Key_Return);
        QTest::keyClicks(sourceUi().text, text);
    }

    // Removed with the fixture, so no marks file from another test is found beside a program.
    QTemporaryDir folder;
};

// The writer puts end-of-line comments in its own column: the blanks before
// a ';' are its layout, the comment's words are the user's.
QString commentColumnsSqueezed(QString text)
{
    // The lookbehind needs a non-blank before the blanks, so a line that begins with ';' keeps its
    // indent. For example "\tld a,1     ; x" becomes "\tld a,1\t; x". The pattern is static, so it
    // is compiled once.
    static const QRegularExpression blanksBeforeComment(QStringLiteral("(?<=\\S)[ \\t]+;"));
    return text.replace(blanksBeforeComment, QStringLiteral("\t;"));
}

// One session of work on HELLO2: a rename, a comment, a byte mark, then a nop assembled in front
// of them. After that come undo and redo, a save, a restart and the command-line tool, and each
// must still show every correction on its own code.
TEST_F(SourceEditsTest, TheHello2SequenceKeepsEveryCorrectionOnItsCode)
{
    const QString path = writeProgram(QStringLiteral("HELLO2"), Hello2);
    ASSERT_TRUE(window().openProgram(path));
    openWithF3();

    // F2 on the string's label: the Rename dialog starts with its name.
    const int labelLine = lineHolding(QStringLiteral("\tdb \"HELLO2")) - 1;
    // chopped(1) drops the trailing ':', so the name the dialog must start with is the bare label.
    const QString oldName = line(labelLine).chopped(1);
    caretAtEndOf(labelLine);
    // The answer is queued before F2, so the fake dialog returns it when the rename asks.
    dialogs().answers = {QStringLiteral("my_label")};
    QTest::keyClick(sourceUi().text, Qt::Key_F2);
    ASSERT_EQ(dialogs().initialTexts, QStringList{oldName});
    ASSERT_EQ(line(labelLine), QStringLiteral("my_label:"));

    // Ctrl+; on ld (curRow),hl.
    caretAtEndOf(lineHolding(QStringLiteral("ld (curRow),hl")));
    // Ctrl+; asks for the comment text through the same queue of answers.
    dialogs().answers = {QStringLiteral("the cursor to the top left")};
    QTest::keyClick(sourceUi().text, Qt::Key_Semicolon, Qt::ControlModifier);
    ASSERT_TRUE(line(lineHolding(QStringLiteral("ld (curRow),hl"))).endsWith(QStringLiteral("; the cursor to the top left")));

    // 9DA9h to 9DAFh marked as bytes: the lines whose margin shows those addresses.
    int first = -1;
    // The first matching line sets first once. Every later match moves last, so the pair spans
    // every line whose address falls in 9DA9h..9DAFh.
    int last = -1;
    for (std::uint32_t i = 0; i < source().state().lineCount(); ++i)
        if (const auto address = source().state().addressOf(i); address && *address >= 0x9DA9 && *address <= 0x9DAF) {
            first = first < 0 ? static_cast<int>(i) : first;
            last = static_cast<int>(i);
        }
    ASSERT_GE(first, 0) << sourceText().toStdString();
    // The selection runs from the start of the first line to the end of the last. length() counts
    // the block separator, hence the -1.
    QTextCursor selection(sourceUi().text->document()->findBlockByNumber(first));
    selection.setPosition(sourceUi().text->document()->findBlockByNumber(last).position() +
                              sourceUi().text->document()->findBlockByNumber(last).length() - 1,
                          QTextCursor::KeepAnchor);
    sourceUi().text->setTextCursor(selection);
    // The check below expects this entry of markActions to give a Bytes mark.
    sourceUi().markActions[1]->trigger();
    // Marks are kept by offset, not address: 9DA9h is offset 20 in the table above, and the range
    // is 7 bytes long.
    ASSERT_EQ(source().state().marks().marks, (std::vector<Mark>{{20, 7, MarkKind::Bytes}}));

    // A line "nop" typed after the first bcall(_ClrLCD), then Ctrl+Enter and Ctrl+S.
    sourceUi().text->setFocus();
    caretAtEndOf(lineHolding(QStringLiteral("bcall(_ClrLCD)")));
    // Return, Tab and "nop" give a new indented line right after bcall(_ClrLCD), that is, after
    // offset 2.
    QTest::keyClick(sourceUi().text, Qt::Key_Return);
    QTest::keyClick(sourceUi().text, Qt::Key_Tab);
    QTest::keyClicks(sourceUi().text, QStringLiteral("nop"));
    EXPECT_EQ(source().windowTitle(), QStringLiteral("Source — HELLO2 (edited)"));
    // Ctrl+Enter assembles the source into the program box. edited() turning false shows the
    // assembly took effect.
    QTest::keyClick(sourceUi().text, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_FALSE(source().edited()) << source().status().toStdString();
    // The program gains a 00 at offset 3. The string's address in the ld goes from 9DB4h to 9DB5h
    // because the string moved one byte.
    ASSERT_EQ(ui().Text3->toPlainText().toStdString(), Hello2WithNop);

    // The checks that must hold after each step. The byte mark follows its code from offset 20 to
    // 21, since the nop sits before it. The label stays above the string, and the comment is on
    // the ld line exactly once, not copied. There is still one label only.
    const auto expectCorrectionsInPlace = [this](const char* when) {
        SCOPED_TRACE(when);
        const QString text = sourceText();
        EXPECT_TRUE(text.contains(QStringLiteral("\nmy_label:\n\tdb \"HELLO2"))) << text.toStdString();
        EXPECT_TRUE(commentColumnsSqueezed(text).contains(QStringLiteral("\tld (curRow),hl\t; the cursor to the top left\n")))
            << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("the cursor to the top left")), 1);
        EXPECT_EQ(source().state().marks().marks, (std::vector<Mark>{{21, 7, MarkKind::Bytes}}));
        EXPECT_TRUE(text.contains(QStringLiteral("bcall(_NewLine)")));
        EXPECT_EQ(source().state().marks().labels.size(), 1u);
    };
    expectCorrectionsInPlace("after Ctrl+Enter");

    // Ctrl+Z steps back over the rebuild, program and corrections alike; Ctrl+Shift+Z again.
    QTest::keyClick(sourceUi().text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ui().Text3->toPlainText().toStdString(), Hello2);
    EXPECT_EQ(source().state().marks().marks, (std::vector<Mark>{{20, 7, MarkKind::Bytes}}));
    QTest::keyClick(sourceUi().text, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ui().Text3->toPlainText().toStdString(), Hello2WithNop);
    expectCorrectionsInPlace("after undo and redo");

    QTest::keyClick(sourceUi().text, Qt::Key_S, Qt::ControlModifier);
    // The marks file sits beside the program, under the program path plus ".quorvel".
    const QString marksPath = path + QStringLiteral(".quorvel");
    // Reading with the new digits and the name HELLO2 loads only if the saved record was made for
    // these bytes.
    const MarksRead saved = readMarksFile(marksPath.toStdString(), Hello2WithNop, "HELLO2");
    ASSERT_TRUE(saved.loaded()) << saved.problem;
    // The string starts at offset 31 of Hello2 and moves one byte with the nop, so the label is
    // keyed at 32.
    EXPECT_EQ(saved.marks.labels, (std::map<std::uint32_t, std::string>{{32, "my_label"}}));
    const QString shown = sourceText();

    // Closed and started again: the same source.
    ASSERT_TRUE(window().close());
    EXPECT_TRUE(dialogs().editQuestions.empty());
    EXPECT_TRUE(dialogs().saveQuestions.empty());
    // After start(), the same program opened again must give the same text, shown as it was saved.
    start();
    ASSERT_TRUE(window().openProgram(path));
    openWithF3();
    EXPECT_EQ(sourceText(), shown);
    expectCorrectionsInPlace("after a restart");
    // No message means the saved record matched the program's bytes.
    EXPECT_TRUE(dialogs().messages.empty());

    // quorvel-cli source prints it too.
    const testing_support::ProcessResult cli = testing_support::runProcess(QUORVEL_CLI, {"source", path.toStdString()});
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(QString::fromStdString(cli.out).trimmed(), shown.trimmed());

    // Ctrl+S with nothing changed leaves the marks file as it is.
    const QByteArray before = readFile(marksPath);
    const QFileInfo info(marksPath);
    const QDateTime modified = info.lastModified();
    QTest::keyClick(sourceUi().text, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile(marksPath), before);
    EXPECT_EQ(QFileInfo(marksPath).lastModified(), modified);
}

// Lines that make no bytes must live through an assembly, a save, a save under another name, a
// restart and the command-line tool. These are a comment line, an end-of-line comment and an equ
// before org.
TEST_F(SourceEditsTest, TypedLinesSurviveAnEditThatKeepsTheBytesASaveAndARestart)
{
    const QString path = writeProgram(QStringLiteral("HELLO2"), Hello2);
    ASSERT_TRUE(window().openProgram(path));
    openWithF3();
    sourceUi().text->setFocus();
    // The caret goes at the end of the line before bcall(_PutS). Two Returns leave a blank line
    // and then the typed comment line.
    caretAtEndOf(lineHolding(QStringLiteral("bcall(_PutS)")) - 1);
    QTest::keyClick(sourceUi().text, Qt::Key_Return);
    QTest::keyClick(sourceUi().text, Qt::Key_Return);
    QTest::keyClicks(sourceUi().text, QStringLiteral("; show the greeting, then wait"));
    caretAtEndOf(lineHolding(QStringLiteral("bcall(_GetKey)")));
    QTest::keyClicks(sourceUi().text, QStringLiteral("\t; any key"));
    // The new line goes just before the org line, so the equ sits among the definitions.
    caretAtEndOf(lineHolding(QStringLiteral("\torg ")) - 1);
    QTest::keyClick(sourceUi().text, Qt::Key_Return);
    QTest::keyClicks(sourceUi().text, QStringLiteral("delay:\tequ 3"));
    // Snapshot of what the user typed, taken before the assembly can rewrite the text.
    const QString typed = sourceText();
    QTest::keyClick(sourceUi().text, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_FALSE(source().edited()) << source().status().toStdString();
    // Comments and an unused equ add no bytes, so the program is unchanged.
    EXPECT_EQ(ui().Text3->toPlainText().toStdString(), Hello2);
    // Compared with the comment columns squeezed, since the writer may realign them while the
    // words stay the user's.
    EXPECT_EQ(commentColumnsSqueezed(sourceText()), commentColumnsSqueezed(typed));

    QTest::keyClick(sourceUi().text, Qt::Key_S, Qt::ControlModifier);
    // Saved under another name, the marks go beside that name too.
    const QString copy = folder.filePath(QStringLiteral("HELLO3.8xp"));
    // The queued file answers the Save As dialog.
    dialogs().files = {copy};
    ASSERT_TRUE(window().saveProgramAs());
    // The marks are read back under the new file and the program name HELLO3.
    const MarksRead copied = readMarksFile((copy + QStringLiteral(".quorvel")).toStdString(), Hello2, "HELLO3");
    ASSERT_TRUE(copied.loaded()) << copied.problem;
    // The typed lines are part of the marks record, so they must be in the copy too.
    EXPECT_FALSE(copied.marks.typedLines.empty());

    start();
    ASSERT_TRUE(window().openProgram(path));
    openWithF3();
    // After start() and a reopen, the source is rebuilt from the file and its marks and must match
    // what was typed.
    EXPECT_EQ(commentColumnsSqueezed(sourceText()), commentColumnsSqueezed(typed));
    const testing_support::ProcessResult cli = testing_support::runProcess(QUORVEL_CLI, {"source", path.toStdString()});
    EXPECT_EQ(commentColumnsSqueezed(QString::fromStdString(cli.out).trimmed()), commentColumnsSqueezed(typed.trimmed()))
        << cli.err;
}

// Each way the program can go while the source holds unassembled edits asks
// first; Cancel keeps the program, the file and the edits.
TEST_F(SourceEditsTest, UnassembledEditsAreAskedAboutAndCancelKeepsThem)
{
    const QString path = writeProgram(QStringLiteral("HELLO2"), Hello2);
    const QString other = writeProgram(QStringLiteral("OTHER"), "C9");
    // Each entry pairs a label for the trace with an action that tries to replace or close the
    // program. The lambdas capture other by reference; it outlives the loop.
    const struct {
        const char* way;
        std::function<void(SourceEditsTest&)> act;
    } ways[] = {
        {"closing the main window", [](SourceEditsTest& t) { EXPECT_FALSE(t.window().close()); }},
        {"closing the Source window", [](SourceEditsTest& t) { EXPECT_FALSE(t.source().close()); }},
        {"Ctrl+O", [&other](SourceEditsTest& t) {
             // The queued file answers the Open dialog if it is shown.
             t.dialogs().files = {other};
             t.window().activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&t.window()));
             QApplication::processEvents();
             t.ui().Text3->setFocus();
             QTest::keyClick(t.ui().Text3, Qt::Key_O, Qt::ControlModifier);
             // Exactly one file dialog shows that Ctrl+O reached the main window.
             EXPECT_EQ(t.dialogs().fileTitles.size(), 1);
         }},
        {"a drop", [&other](SourceEditsTest& t) {
             // The enter event goes first, so the viewport can accept the drag before the drop
             // arrives.
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(other)});
             const QPoint onBox = t.ui().Text3->rect().center();
             QDragEnterEvent enter(onBox, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(t.ui().Text3->viewport(), &enter);
             QDropEvent drop(QPointF(onBox), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(t.ui().Text3->viewport(), &drop);
         }},
    };
    // start() for each way gives a fresh window. Typing a nop then makes the source edited without
    // assembling it.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        start();
        ASSERT_TRUE(window().openProgram(path));
        openWithF3();
        typeAtEndOfSource(QStringLiteral("\tnop"));
        const QString edited = sourceText();
        way.act(*this);
        // One question only, naming edits not assembled.
        ASSERT_EQ(dialogs().editQuestions.size(), 1u);
        EXPECT_TRUE(dialogs().editQuestions[0].text.contains(QStringLiteral("edits not assembled")));
        EXPECT_TRUE(source().isVisible());
        EXPECT_TRUE(window().isVisible());
        EXPECT_TRUE(source().edited());
        EXPECT_EQ(sourceText(), edited);
        // After the question, the same program file and the same digits must still be in place.
        EXPECT_EQ(window().programFile(), path);
        EXPECT_EQ(ui().Text3->toPlainText().toStdString(), Hello2);
    }
}

// Three answers to the question about unassembled edits. Save assembles and writes the program.
// Discard drops the edits. For a source that does not assemble, Save keeps the source unassembled,
// with the marks.
TEST_F(SourceEditsTest, AssembleAndSaveOrDiscardThenGoOn)
{
    const QString path = writeProgram(QStringLiteral("HELLO2"), Hello2);
    const QString other = writeProgram(QStringLiteral("OTHER"), "C9");

    // Assemble and Save: the edit is in the program file, then the other opens.
    ASSERT_TRUE(window().openProgram(path));
    openWithF3();
    typeAtEndOfSource(QStringLiteral("\tnop"));
    // Save answers the edit question raised by opening the other program.
    dialogs().editChoices = {SaveChoice::Save};
    ASSERT_TRUE(window().openProgram(other));
    // readFile is called twice here: once for the data pointer and once for the size.
    files::DocumentResult read = files::readDocument(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(readFile(path).constData()), static_cast<std::size_t>(readFile(path).size())));
    ASSERT_TRUE(read.ok());
    // The nop was typed at the end of the source, so it lands as a trailing 00.
    EXPECT_EQ(read.document.program.digits, Hello2 + "00");
    // No second question about marks follows the Save.
    EXPECT_TRUE(dialogs().saveQuestions.empty());

    // Discard: the program file stays.
    ASSERT_TRUE(window().openProgram(path));
    typeAtEndOfSource(QStringLiteral("\tnop"));
    dialogs().editChoices = {SaveChoice::Discard};
    ASSERT_TRUE(window().openProgram(other));
    EXPECT_FALSE(source().edited());
    // Opening the other program went ahead, so the box holds its single C9.
    EXPECT_EQ(ui().Text3->toPlainText(), QStringLiteral("C9"));

    // A source with errors can be kept unassembled with the marks, and opens so.
    ASSERT_TRUE(window().openProgram(path));
    // The file's bytes before the failed edit, to show the file is not touched.
    const QByteArray program = readFile(path);
    // nowhere is not defined, so this source cannot assemble.
    typeAtEndOfSource(QStringLiteral("\tld a,nowhere"));
    const QString broken = sourceText();
    dialogs().editChoices = {SaveChoice::Save};
    // Queued for the confirmation to keep the source without assembling it.
    dialogs().confirmations = {true};
    ASSERT_TRUE(window().close());
    // The program file is byte for byte as before; only the source was kept.
    EXPECT_EQ(readFile(path), program);
    start();
    ASSERT_TRUE(window().openProgram(path));
    EXPECT_TRUE(source().isVisible());
    EXPECT_TRUE(source().edited());
    // The kept source comes back as typed and is still marked edited.
    EXPECT_EQ(sourceText(), broken);
    EXPECT_EQ(source().windowTitle(), QStringLiteral("Source — HELLO2 (edited)"));
}

// Two programs in one group file. Marks made in one must not show in the other. When the first is
// rebuilt a byte longer, its old record is reported, what still fits is offered, and the record is
// kept aside at the next save.
TEST_F(SourceEditsTest, EachProgramOfAGroupKeepsItsMarksAndAStaleRecordIsKeptAside)
{
    // A group of HELLO2 and a second program.
    files::CalculatorFile group;
    // The first program's parsed file becomes the group, header included. The second adds only its
    // variable.
    for (const auto& [name, digits] : {std::pair{"HELLO2", Hello2}, std::pair{"SECOND", std::string("3E01C9")}}) {
        const files::WriteResult written = files::writeProgram(digits, name, files::ProgramKind::Compiled);
        const files::ParsedFile parsed = files::parseCalculatorFile(written.bytes);
        ASSERT_TRUE(parsed.ok());
        if (group.variables.empty())
            group = parsed.file;
        else
            group.variables.push_back(parsed.file.variables.at(0));
    }
    const QString path = folder.filePath(QStringLiteral("PAIR.8xg"));
    writeFile(path, files::calculatorFileBytes(group).bytes);

    // choice picks the program within the group. The label is the line above the given text. The
    // rename is saved with Ctrl+S right away.
    const auto openAndRename = [this, &path](int choice, const QString& text, const QString& name) {
        dialogs().choices = {choice};
        ASSERT_TRUE(window().openProgram(path));
        openWithF3();
        const int at = lineHolding(text) - 1;
        caretAtEndOf(at);
        dialogs().answers = {name};
        QTest::keyClick(sourceUi().text, Qt::Key_F2);
        ASSERT_TRUE(sourceText().contains(name + QStringLiteral(":")));
        QTest::keyClick(sourceUi().text, Qt::Key_S, Qt::ControlModifier);
    };
    openAndRename(0, QStringLiteral("\tdb \"HELLO2"), QStringLiteral("greeting"));
    // The second program: no word about the first one's marks.
    const auto aboutMarks = [this] {
        int count = 0;
        for (const FakeDialogs::Shown& shown : dialogs().messages)
            count += shown.text.contains(QStringLiteral(".quorvel")) ? 1 : 0;
        return count;
    };
    // Choice 1 opens SECOND, which has no marks of its own.
    dialogs().choices = {1};
    ASSERT_TRUE(window().openProgram(path));
    EXPECT_EQ(aboutMarks(), 0);
    EXPECT_TRUE(source().state().marks().empty());
    // Back to HELLO2: its label comes back from the same marks file.
    dialogs().choices = {0};
    ASSERT_TRUE(window().openProgram(path));
    EXPECT_TRUE(sourceText().contains(QStringLiteral("greeting:")));
    EXPECT_EQ(aboutMarks(), 0);

    // HELLO2 rebuilt by another tool, a byte longer: its record is reported,
    // what still fits offered, and the record kept aside at the next save.
    group.variables.at(0) = files::parseCalculatorFile(
                                files::writeProgram("00" + Hello2, "HELLO2", files::ProgramKind::Compiled).bytes)
                                .file.variables.at(0);
    // The rebuilt HELLO2 has a 00 in front, so it is 73 bytes against the record's 72.
    writeFile(path, files::calculatorFileBytes(group).bytes);
    start();
    dialogs().choices = {0};
    // The confirmation accepts the marks that still fit.
    dialogs().confirmations = {true};
    ASSERT_TRUE(window().openProgram(path));
    ASSERT_EQ(dialogs().questions.size(), 1u);
    // The question names the record's size of 72 bytes and says the record will be kept aside.
    EXPECT_TRUE(dialogs().questions[0].text.contains(QStringLiteral("made for a program of 72 bytes")));
    EXPECT_TRUE(dialogs().questions[0].text.contains(QStringLiteral("kept aside")));
    // The greeting label still fits, so it is applied despite the shift.
    EXPECT_TRUE(sourceText().contains(QStringLiteral("greeting:"))) << sourceText().toStdString();
    openWithF3();
    QTest::keyClick(sourceUi().text, Qt::Key_S, Qt::ControlModifier);
    MarksFileContents contents;
    std::string problem;
    // Parsed as raw text to see both lists: the kept-aside record and the current ones.
    ASSERT_TRUE(parseMarksText(readFile(path + QStringLiteral(".quorvel")).toStdString(), contents, problem)) << problem;
    ASSERT_EQ(contents.keptAside.size(), 1u);
    // The old record keeps its size of 72 and its greeting label.
    EXPECT_EQ(contents.keptAside[0].size, 72u);
    EXPECT_EQ(contents.keptAside[0].marks.labels.begin()->second, "greeting");
    EXPECT_EQ(contents.records.size(), 1u); // the new one of HELLO2
    ASSERT_FALSE(dialogs().messages.empty());
    EXPECT_TRUE(dialogs().messages.back().text.contains(QStringLiteral("kept aside")));
}

// A path given as an argument opens like Ctrl+O. A missing file gives one "no such file" message.
// An unknown option and an empty list open nothing.
TEST_F(SourceEditsTest, QuorvelFileOpensTheFileAsCtrlODoes)
{
    const QString path = writeProgram(QStringLiteral("HELLO2"), Hello2);
    EXPECT_TRUE(window().openFromArguments({path}));
    EXPECT_EQ(window().programFile(), path);
    EXPECT_EQ(ui().Text3->toPlainText().toStdString(), Hello2);

    start();
    EXPECT_FALSE(window().openFromArguments({folder.filePath(QStringLiteral("NONE.8xp"))}));
    ASSERT_EQ(dialogs().messages.size(), 1u);
    EXPECT_TRUE(dialogs().messages[0].text.contains(QStringLiteral("no such file")));
    // An unknown option opens nothing and leaves no program file set.
    EXPECT_FALSE(window().openFromArguments({QStringLiteral("--bogus")}));
    EXPECT_TRUE(window().programFile().isEmpty());
    EXPECT_FALSE(window().openFromArguments({}));
}

} // namespace
} // namespace quorvel
