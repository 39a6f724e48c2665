/*
 * Tests drive the main window through opening, saving, closing and drag-and-drop of calculator
 * programs, checking what the program box, the listing, the title and the files on disk hold
 * afterwards. Each test builds its own WindowFixture, whose dialogs object serves queued answers
 * (file names, save choices, confirmations, list choices) to the window and records every message,
 * question and prompt it was shown. Helpers build program files and multi-variable calculator
 * files with the files library, then parse what the window wrote so tests compare fields rather
 * than raw bytes. The last tests replace the scripted dialogs with QtDialogs and answer the real
 * Qt boxes from a zero-delay timer.
 */
#include "app/listing_model.h"
#include "app/program_text_box.h"
#include "files/calculator_file.h"
#include "files/program_file.h"
#include "app/source_window.h"
#include "support/gui.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#ifdef QUORVEL_HAVE_TIFILES
// libtifiles' headers are C and use C's restrict, which C++ spells __restrict.
#define restrict __restrict
#include <tifiles.h>
#undef restrict
#endif

namespace quorvel {
namespace {

using testing_support::shownRows;
using testing_support::WindowFixture;

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // An unopenable or absent file gives an empty array, so byte comparisons against it fail
    // instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Shortcuts reach only the active window, as for the user.
void activate(Form1& window)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

QByteArray programFile(const std::string& digits, const std::string& name, files::ProgramKind kind)
{
    // Builds the bytes of a whole program file from hex digits; a failed write is reported but the
    // test goes on with whatever bytes came back.
    const files::WriteResult written = files::writeProgram(digits, name, kind);
    EXPECT_TRUE(written.ok()) << written.problem;
    return QByteArray(reinterpret_cast<const char*>(written.bytes.data()), static_cast<qsizetype>(written.bytes.size()));
}

files::Program readBack(const QString& path)
{
    const QByteArray bytes = readBytes(path);
    // Parses the entire file from disk; a parse failure is recorded and the returned program is
    // still handed to the caller for its own checks.
    const files::ReadResult read =
        files::readProgram(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    EXPECT_TRUE(read.ok()) << read.problem;
    return read.program;
}

TEST(ProgramFiles, OpenedProgramIsListedAndNamedInTheTitle)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    const QString path = fixture.path("HELLO.8xp");
    // Three bytes, 3E 3F C9, written as a compiled program named HELLO.
    writeBytes(path, programFile("3E3FC9", "HELLO", files::ProgramKind::Compiled));

    // Queued first, so the file dialog that Ctrl+O raises returns this path.
    fixture.dialogs->files.push_back(path);
    activate(window);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(ui.Text3->toPlainText(), "3E3FC9");
    // Rows read number, address, instruction, bytes; the second address is 9D97 because the first
    // instruction takes two bytes from 9D95.
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|ld a,3Fh|3E3F", "2|9D97:|ret|C9"}));
    // The [*] stays in the title; Qt shows it as * only while the window is marked modified.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvel 0.1b — HELLO.8xp[*]"));
    EXPECT_FALSE(window.isWindowModified());
    QTest::keyClick(ui.Text3, Qt::Key_Z, Qt::ControlModifier); // opening starts a new history
    EXPECT_EQ(ui.Text3->toPlainText(), "3E3FC9");
}

TEST(ProgramFiles, BadFilesSayWhyAndChangeNothing)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    ui.Text3->setPlainText("00C9");
    const QString title = window.windowTitle();
    // Dropping the last three bytes leaves a file whose declared sizes no longer match its
    // contents.
    QByteArray cutShort = programFile("00C9", "CUT", files::ProgramKind::Compiled);
    cutShort.chop(3);
    writeBytes(fixture.path("cut.8xp"), cutShort);
    writeBytes(fixture.path("words.txt"), "00 C9 hello\n");
    // A truncated program file, text with a word that is no hex, and a path that does not exist.
    for (const QString& name : {QStringLiteral("cut.8xp"), QStringLiteral("words.txt"), QStringLiteral("absent.8xp")}) {
        EXPECT_FALSE(window.openProgram(fixture.path(name)));
        ASSERT_FALSE(fixture.dialogs->messages.empty());
        // Every refusal message starts with the full path and a colon, then the reason.
        EXPECT_TRUE(fixture.dialogs->messages.back().text.startsWith(fixture.path(name) + ": "))
            << fixture.dialogs->messages.back().text.toStdString();
        EXPECT_EQ(ui.Text3->toPlainText(), "00C9");
        EXPECT_EQ(window.windowTitle(), title);
        EXPECT_TRUE(fixture.dialogs->saveQuestions.empty()); // a bad file asks nothing
    }
}

// What is no program file is refused before it is read, at once, with the
// words every reader of files uses: a device never ends, a FIFO without a
// writer never answers, a file of megabytes is no calculator program. The
// program shown and its file stay as they were.
TEST(ProgramFiles, DevicesFifosAndHugeFilesAreRefusedBeforeTheyAreRead)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    const QString hello = fixture.path("HELLO.8xp");
    writeBytes(hello, programFile("3E3FC9", "HELLO", files::ProgramKind::Compiled));
    ASSERT_TRUE(window.openProgram(hello));
    const QString title = window.windowTitle();

    // A symbolic link with a program extension still leads to a device, so the extension alone
    // must not get it read.
    QFile::link(QStringLiteral("/dev/zero"), fixture.path("zero.8xp"));
    // With no process writing to the FIFO, opening it for reading would block, which is why it has
    // to be refused from its type.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fixture.path("pipe.hex")).constData(), 0600), 0);
    // 4 << 20 is 4194304 characters, matching the size named in the expected message.
    writeBytes(fixture.path("huge.hex"), QByteArray(4 << 20, '0'));
    // 131072 hex digits decode to 65536 bytes, one more than the 65535 the message allows.
    writeBytes(fixture.path("past.hex"), QByteArray(2 * 65536, '0'));
    const std::pair<QString, QString> cases[] = {
        {fixture.path("zero.8xp"), "it is a device, not a file; only files are read."},
        {"/dev/urandom", "it is a device, not a file; only files are read."},
        {fixture.path("pipe.hex"), "it is a FIFO (a named pipe), not a file; only files are read."},
        {fixture.path("huge.hex"),
         "it is 4194304 bytes, larger than any calculator program (at most 262144 bytes are read)."},
        {fixture.path("past.hex"),
         "it holds 65536 bytes, more than the largest program a calculator holds (65535 bytes)."},
    };
    activate(window);
    // Each case queues its path and presses Ctrl+O; the message must match word for word and the
    // program shown must stay 3E3FC9.
    for (const auto& [path, problem] : cases) {
        fixture.dialogs->files.push_back(path);
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        ASSERT_FALSE(fixture.dialogs->messages.empty()) << path.toStdString();
        EXPECT_EQ(fixture.dialogs->messages.back().text, path + ": " + problem);
        EXPECT_EQ(ui.Text3->toPlainText(), "3E3FC9");
        EXPECT_EQ(window.windowTitle(), title);
    }
    // The file opened first is still intact on disk after all the refusals.
    EXPECT_EQ(readBack(hello).digits, "3E3FC9");

    // The largest program a calculator holds opens.
    writeBytes(fixture.path("largest.hex"), QByteArray(2 * 65535, '0'));
    fixture.dialogs->files.push_back(fixture.path("largest.hex"));
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    // 131070 digits, exactly 65535 bytes, the largest size the previous case allows.
    EXPECT_EQ(ui.Text3->toPlainText().size(), 2 * 65535);
    // Each 00 byte becomes one listing row, so the row count equals the byte count.
    EXPECT_EQ(window.ListingCount(), 65535);
}

// The window's saves and the marks file beside a program, to the targets
// that tests/files/write_targets.sh prepares (another user's links in a
// shared folder, a dangling link, a link to a device, FIFOs, a hard link) and
// as whichever user the script runs this as. Each line of the list names a
// save, "window PATH" (Save As to PATH) or "marks PATH" (the program PATH
// opened, marked and saved, its marks going to PATH.quorvel); what the window
// said is printed for the script, which checks the disk.
TEST(ProgramFiles, SavesToTheTargetsTheScriptPrepared)
{
    const QString list = qEnvironmentVariable("QUORVEL_WRITE_TARGETS");
    // Without the list file named by the environment variable there is nothing to save to, so the
    // test is skipped.
    if (list.isEmpty())
        GTEST_SKIP() << "run by tests/files/write_targets.sh";
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    activate(window);
    // Collects and clears every message shown since the last call, so each printed result holds
    // only what its own line caused.
    const auto said = [&] {
        QStringList texts;
        for (const auto& shown : fixture.dialogs->messages)
            texts << shown.text;
        fixture.dialogs->messages.clear();
        // Message texts may contain carriage returns; they become spaces so each RESULT line stays
        // one line for the script.
        return texts.isEmpty() ? QStringLiteral("(nothing said)") : texts.join(QStringLiteral(" / ")).replace('\r', ' ');
    };
    while (!file.atEnd()) {
        const QString line = QString::fromLocal8Bit(file.readLine()).trimmed();
        const QString kind = line.section(' ', 0, 0);
        // Everything after the first space, so a path that contains spaces stays whole.
        const QString path = line.section(' ', 1);
        if (kind == QStringLiteral("window")) {
            ui.Text3->setFocus();
            // Replacing the whole text makes every Save As write the same three bytes, whatever an
            // earlier line left in the box.
            ui.Text3->selectAll();
            QTest::keyClicks(ui.Text3, QStringLiteral("3E01C9"));
            fixture.dialogs->files.push_back(path);
            // Ctrl+Shift+S is Save As, which takes the queued path as its target.
            QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (kind == QStringLiteral("marks")) {
            // If an earlier line left the program edited, the save question raised by opening is
            // answered Discard and the open goes on.
            fixture.dialogs->saveChoices = {SaveChoice::Discard};
            ASSERT_TRUE(window.openProgram(path)) << said().toStdString();
            window.showSourceWindow();
            SourceWindow& source = *window.sourceWindow();
            const SourceWindowAccess sourceUi(source);
            sourceUi.text->selectAll();
            // The selection is marked through the source window's action, so there are marks to
            // save beside the program.
            sourceUi.markActions[1]->trigger();
            ASSERT_FALSE(source.state().marks().empty());
            // Called only to clear the messages of the opening, leaving just what the save says.
            said(); // what the opening said
            activate(window);
            // Plain Save writes the program and its marks file, named after the program's path
            // with .quorvel appended.
            QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        } else {
            // Blank lines and lines of any other kind print nothing.
            continue;
        }
        // Tab-separated, one line per save, for the script that then checks the disk.
        std::printf("RESULT\t%s\t%s\t%s\n", qPrintable(kind), qPrintable(path), qPrintable(said()));
    }
}

// An assembler's binary of the program's source opens as a compiled program;
// Save asks where to put it rather than writing over the binary.
TEST(ProgramFiles, AssembledBinaryOpensAsANewCompiledProgram)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    const QString binary = fixture.path("prog.bin");
    // The program box shows only the three bytes after the first two, as the next check proves.
    writeBytes(binary, QByteArray("\xBB\x6D\x3E\x3F\xC9", 5));
    ASSERT_TRUE(window.openProgram(binary));
    EXPECT_EQ(ui.Text3->toPlainText(), "3E3FC9");
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|ld a,3Fh|3E3F", "2|9D97:|ret|C9"}));
    // The binary is not adopted as the window's file, so the title does not name it.
    EXPECT_FALSE(window.windowTitle().contains("prog.bin")) << window.windowTitle().toStdString();

    fixture.dialogs->files.push_back(fixture.path("game.8xp"));
    activate(window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    // Save had no file to write to, so exactly one file dialog was shown.
    ASSERT_EQ(fixture.dialogs->fileTitles.size(), 1);
    // The dialog was not offered the binary's own path, so accepting it cannot overwrite the
    // binary.
    EXPECT_NE(fixture.dialogs->suggestedFile, binary);
    const files::Program program = readBack(fixture.path("game.8xp"));
    EXPECT_EQ(program.digits, "3E3FC9");
    EXPECT_EQ(program.kind, files::ProgramKind::Compiled);
    // The binary on disk is byte for byte as it was written.
    EXPECT_EQ(readBytes(binary), QByteArray("\xBB\x6D\x3E\x3F\xC9", 5));
}

TEST(ProgramFiles, CompilerModeOpensOnlyWhatDecodesAsLines)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    // Clicking Option1[1] selects the mode in which only files that decode fully into instruction
    // lines open.
    QTest::mouseClick(ui.Option1[1], Qt::LeftButton);
    // Blanks and CRLF line breaks between the digits are dropped, giving 3E3FC9.
    writeBytes(fixture.path("good.hex"), "3e 3f\r\nc9\r\n");
    // The bytes 00, ED, 00: ED is the second byte, the one the message names.
    writeBytes(fixture.path("bad.hex"), "00ED00");

    EXPECT_TRUE(window.openProgram(fixture.path("good.hex")));
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|ld a,3Fh|3E3F", "2|9D97:|ret|C9"}));
    EXPECT_EQ(ui.Text3->toPlainText(), "3E3FC9");

    EXPECT_FALSE(window.openProgram(fixture.path("bad.hex")));
    EXPECT_TRUE(fixture.dialogs->messages.back().text.contains("Byte 2 (ED) starts no instruction"));
    // The refused file leaves both the listing's two rows and the program box untouched.
    EXPECT_EQ(window.ListingCount(), 2);
    EXPECT_EQ(ui.Text3->toPlainText(), "3E3FC9");
}

TEST(ProgramFiles, SaveAsksOnceThenSavesAgainInTheSameForm)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    ui.Text3->setPlainText("3E3FC9");
    // A name with no extension; the save adds .8xp for the first filter offered.
    fixture.dialogs->files.push_back(fixture.path("my-game2"));
    activate(window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(fixture.dialogs->fileTitles.size(), 1);
    EXPECT_EQ(fixture.dialogs->offeredFilters,
              (QStringList{"TI-83 Plus program, compiled (*.8xp)", "TI-83 Plus program, hex AsmPrgm (*.8xp)",
                           "Hex text (*.hex *.txt)"}));
    const QString saved = fixture.path("my-game2.8xp");
    files::Program program = readBack(saved);
    EXPECT_EQ(program.digits, "3E3FC9");
    // The program name comes from the file name: the hyphen is dropped and the letters are
    // uppercased.
    EXPECT_EQ(program.name, "MYGAME2");
    EXPECT_EQ(program.kind, files::ProgramKind::Compiled);
    EXPECT_EQ(static_cast<unsigned char>(readBytes(saved).at(0x3B)), 0x06); // protected
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvel 0.1b — my-game2.8xp[*]"));
    EXPECT_FALSE(window.isWindowModified());

    ui.Text3->setPlainText("00C9");
    // The window already has a file, so Save writes straight to it.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier); // no dialog this time
    EXPECT_EQ(fixture.dialogs->fileTitles.size(), 1);
    EXPECT_EQ(readBack(saved).digits, "00C9");

    // Save As in the hex form; a file name without a usable name asks for one.
    fixture.dialogs->chosenFilter = "TI-83 Plus program, hex AsmPrgm (*.8xp)";
    // 2024 starts with a digit, so it cannot serve as a program name and the window prompts for
    // one.
    fixture.dialogs->files.push_back(fixture.path("2024.8xp"));
    // The typed answer is lowercase; the stored name below is uppercase.
    fixture.dialogs->answers.push_back("tetris");
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(fixture.dialogs->prompts.size(), 1u);
    EXPECT_TRUE(fixture.dialogs->prompts[0].text.contains("1 to 8 letters and digits, starting with a letter"));
    program = readBack(fixture.path("2024.8xp"));
    EXPECT_EQ(program.name, "TETRIS");
    EXPECT_EQ(program.kind, files::ProgramKind::Hex);
    EXPECT_EQ(static_cast<unsigned char>(readBytes(fixture.path("2024.8xp")).at(0x3B)), 0x05); // editable
}

TEST(ProgramFiles, SavingRefusesWhatIsNoProgramAndWarnsPastC000h)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    const QString path = fixture.path("BIG.8xp");
    writeBytes(path, "old");
    // An empty box, an odd count of digits, and digits that are no hex: each refused with the old
    // file untouched.
    for (const QString& text : {QStringLiteral(""), QStringLiteral("00C"), QStringLiteral("00XY")}) {
        ui.Text3->setPlainText(text);
        fixture.dialogs->files.push_back(path);
        EXPECT_FALSE(window.saveProgramAs()) << text.toStdString();
        EXPECT_EQ(readBytes(path), "old");
    }

    // With the listing starting at 9D95h, 8812 bytes end at C000h (40341 + 8812 − 1 = 49152).
    ui.Text3->setPlainText(QString("00").repeated(8812));
    fixture.dialogs->files.push_back(path); // the question is answered Cancel
    EXPECT_FALSE(window.saveProgramAs());
    ASSERT_EQ(fixture.dialogs->questions.size(), 1u);
    EXPECT_TRUE(fixture.dialogs->questions[0].text.contains("run past C000h, where the calculator stops executing"));
    EXPECT_EQ(readBytes(path), "old");
    // The same save again, this time with the warning confirmed.
    fixture.dialogs->files.push_back(path);
    fixture.dialogs->confirmations.push_back(true);
    EXPECT_TRUE(window.saveProgramAs());
    EXPECT_EQ(readBack(path).digits.size(), 2u * 8812);

    // A folder that does not exist: the message says so and nothing else happens.
    fixture.dialogs->files.push_back(fixture.path("no/such/folder/X.8xp"));
    ui.Text3->setPlainText("C9");
    EXPECT_FALSE(window.saveProgramAs());
    EXPECT_TRUE(fixture.dialogs->messages.back().text.contains("could not be written"));
    // The failed save leaves the window's file as the last one that was written.
    EXPECT_EQ(window.programFile(), path);
}

TEST(ProgramFiles, RightClickMenusOfferTheFileActionsWithTheirKeys)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    // The test owns the returned menu and deletes it when the pointer goes out of scope.
    std::unique_ptr<QMenu> menu(static_cast<ProgramTextBox*>(ui.Text3)->createContextMenu());
    const QList<QAction*> actions = menu->actions();
    // At least seven entries: the ones checked below, then the separator before the box's own
    // entries.
    ASSERT_GE(actions.size(), 7);
    EXPECT_EQ(actions[0], ui.openAction);
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(actions[1], ui.saveAction);
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_TRUE(actions[1]->isShortcutVisibleInContextMenu());
    EXPECT_EQ(actions[4], ui.showSourceAction);
    EXPECT_EQ(actions[4]->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(actions[5], ui.runAction);
    EXPECT_EQ(actions[5]->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(actions[6]->isSeparator()); // then the box's standard entries
    EXPECT_EQ(ui.ListView1->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(ui.ListView1->actions().contains(ui.copySourceAction));
    EXPECT_EQ(ui.copySourceAction->text(), "Copy as Assembler Source");
}

TEST(ProgramFiles, ListingCopiesAsSourceAndAsLines)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    ui.Text3->setPlainText("3E3FC9");
    ui.copyLinesAction->trigger();
    // One line per row, its fields separated by tabs and ended by a newline.
    EXPECT_EQ(QApplication::clipboard()->text(), "1\t9D95:\tld a,3Fh\t3E3F\n2\t9D97:\tret\tC9\n");
    ui.copySourceAction->trigger();
    const QString source = QApplication::clipboard()->text();
    EXPECT_TRUE(source.contains("org 9D93h\n\tdb t2ByteTok,tAsmCmp")) << source.toStdString();
    EXPECT_TRUE(source.contains("ld a,3Fh")) << source.toStdString();

    fixture.dialogs->files.push_back(fixture.path("prog"));
    // The queued name has no extension; the source is written to prog.z80.
    EXPECT_TRUE(window.saveAssemblerSource());
    // The saved file holds exactly the text the copy put on the clipboard.
    EXPECT_EQ(QString::fromLatin1(readBytes(fixture.path("prog.z80"))), source);
}

TEST(ProgramFiles, FileDroppedOnTheWindowOpens)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    writeBytes(fixture.path("drop.hex"), "00C9");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fixture.path("drop.hex"))});
    // Dropped on the program box, which leaves files to the window.
    const QPoint onBox = ui.Text3->rect().center();
    // The enter event comes first, as in a real drag, before the drop is delivered.
    QDragEnterEvent enter(onBox, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport because that is the widget of a QPlainTextEdit that receives drag and
    // drop events.
    QApplication::sendEvent(ui.Text3->viewport(), &enter);
    QDropEvent drop(QPointF(onBox), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui.Text3->viewport(), &drop);
    EXPECT_EQ(ui.Text3->toPlainText(), "00C9");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvel 0.1b — drop.hex[*]"));
}

using Bytes = std::vector<std::uint8_t>;

// Builds a variable whose data is the token count as two little-endian bytes followed by the
// tokens; four tokens give 04 00 first.
files::VariableEntry programVariable(const char* name, std::uint8_t type, Bytes tokens, std::uint8_t flag = 0)
{
    files::VariableEntry variable;
    variable.type = type;
    variable.flag = flag;
    // Copies the name without its terminating zero.
    std::copy_n(name, std::strlen(name), variable.name.begin());
    variable.data = {static_cast<std::uint8_t>(tokens.size() & 0xFF), static_cast<std::uint8_t>(tokens.size() >> 8)};
    variable.data.insert(variable.data.end(), tokens.begin(), tokens.end());
    return variable;
}

QByteArray fileBytes(std::vector<files::VariableEntry> variables, const char* comment)
{
    files::CalculatorFile file;
    // The literal holds eleven characters counting its final zero; only the first ten are copied.
    const char signature[] = "**TI83F*\x1A\x0A";
    std::copy_n(signature, 10, file.signature.begin());
    std::copy_n(comment, std::strlen(comment), file.comment.begin());
    file.variables = std::move(variables);
    // The library writes the whole file from these fields, so tests need not build headers or
    // checksums by hand.
    const files::WriteResult written = files::calculatorFileBytes(file);
    EXPECT_TRUE(written.ok()) << written.problem;
    return QByteArray(reinterpret_cast<const char*>(written.bytes.data()), static_cast<qsizetype>(written.bytes.size()));
}

files::CalculatorFile parsedFile(const QString& path)
{
    const QByteArray bytes = readBytes(path);
    files::ParsedFile parsed = files::parseCalculatorFile(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    EXPECT_TRUE(parsed.ok()) << parsed.problem;
    return parsed.file;
}

bool sameVariable(const files::VariableEntry& a, const files::VariableEntry& b)
{
    // Compares every header field and the data, so a save that alters any one of them fails the
    // check.
    return a.headerLength == b.headerLength && a.type == b.type && a.name == b.name && a.version == b.version &&
           a.flag == b.flag && a.data == b.data;
}

TEST(Documents, ClosingAnEditedProgramAsksSaveDiscardOrCancel)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    ui.Text3->setFocus();
    // Typed in lowercase; the box holds it as 00C9 by the time it is saved.
    QTest::keyClicks(ui.Text3, "00c9");
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_TRUE(window.windowTitle().endsWith("[*]"));

    // No save choice is queued, so the question gets Cancel and the window stays open.
    window.close(); // answered Cancel
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(fixture.dialogs->saveQuestions.size(), 1u);
    EXPECT_TRUE(fixture.dialogs->saveQuestions[0].text.startsWith("Save changes to the new program?"));

    // Save: the program goes to the file named, then the window closes.
    fixture.dialogs->saveChoices.push_back(SaveChoice::Save);
    fixture.dialogs->files.push_back(fixture.path("KEPT.8xp"));
    window.close();
    EXPECT_FALSE(window.isVisible());
    // The file named in the dialog now holds the typed program.
    EXPECT_EQ(readBack(fixture.path("KEPT.8xp")).digits, "00C9");

    // Blanks and line breaks alone are no change; a digit is.
    window.show();
    ui.Text3->moveCursor(QTextCursor::End);
    QTest::keyClicks(ui.Text3, " ");
    QTest::keyClick(ui.Text3, Qt::Key_Return);
    // Modified is judged on the digits alone, so a blank and a line break change nothing.
    EXPECT_FALSE(window.isWindowModified());
    QTest::keyClicks(ui.Text3, "00");
    EXPECT_TRUE(window.isWindowModified());
    QTest::keyClick(ui.Text3, Qt::Key_Backspace);
    QTest::keyClick(ui.Text3, Qt::Key_Backspace);
    // Deleting the two digits clears the mark: the window compares with the file's contents, not
    // with its undo history.
    EXPECT_FALSE(window.isWindowModified()); // back to what the file holds
    QTest::keyClicks(ui.Text3, "3E01");
    fixture.dialogs->saveChoices.push_back(SaveChoice::Discard);
    window.close();
    EXPECT_FALSE(window.isVisible());
    // The first 27 characters: the question, a carriage return, and the first letter of what
    // follows.
    EXPECT_EQ(fixture.dialogs->saveQuestions.back().text.left(27), "Save changes to KEPT.8xp?\rT");
    EXPECT_EQ(readBack(fixture.path("KEPT.8xp")).digits, "00C9");
}

TEST(Documents, OpenUndoSaveCannotPutOneProgramIntoAnothersFile)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    const QString path = fixture.path("HELLO.8xp");
    const QByteArray hello = programFile("EF4045C9", "HELLO", files::ProgramKind::Compiled);
    writeBytes(path, hello);
    ui.Text3->setFocus();
    QTest::keyClicks(ui.Text3, "3e0a");

    activate(window);
    // The earlier typing makes Ctrl+O ask first; with no choice queued it is Cancel, so the typed
    // program stays.
    fixture.dialogs->files.push_back(path); // the question is answered Cancel: nothing opens
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(ui.Text3->toPlainText(), "3E0A");
    EXPECT_TRUE(window.programFile().isEmpty());

    fixture.dialogs->files.push_back(path);
    fixture.dialogs->saveChoices.push_back(SaveChoice::Discard);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    // Each open of an edited program asks once, two opens so far.
    EXPECT_EQ(fixture.dialogs->saveQuestions.size(), 2u);
    EXPECT_EQ(ui.Text3->toPlainText(), "EF4045C9");
    EXPECT_FALSE(window.isWindowModified());
    ui.Text3->setFocus();
    // Undo cannot restore the typed program into the opened file's history, so the next Save
    // cannot write it over HELLO.
    QTest::keyClick(ui.Text3, Qt::Key_Z, Qt::ControlModifier); // the other program does not come back
    EXPECT_EQ(ui.Text3->toPlainText(), "EF4045C9");
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    // The save rewrites the file byte for byte as it was.
    EXPECT_EQ(readBytes(path), hello);

    // A file dropped on an edited program asks too.
    writeBytes(fixture.path("drop.hex"), "00C9");
    // The new digits make the program edited again, so the drop below must ask before opening.
    QTest::keyClicks(ui.Text3, "00");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fixture.path("drop.hex"))});
    const QPoint onBox = ui.Text3->rect().center();
    QDragEnterEvent enter(onBox, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui.Text3->viewport(), &enter);
    QDropEvent drop(QPointF(onBox), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui.Text3->viewport(), &drop); // answered Cancel
    EXPECT_EQ(fixture.dialogs->saveQuestions.size(), 3u);
    // After Cancel the program keeps the digits typed before the drop.
    EXPECT_EQ(ui.Text3->toPlainText(), "EF4045C900");
}

TEST(Documents, GroupKeepsItsOtherVariablesAndOffersItsProgramsInAList)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    const QString path = fixture.path("games.8xg");
    // Three program variables: only the last two are offered, and the last one carries flag 0x80.
    const std::vector<files::VariableEntry> variables{
        programVariable("BASIC", 0x05, {0xDE, 0x2A, 0x48, 0x2A}),
        programVariable("FIRST", 0x05, {0xBB, 0x6C, 'C', '9'}),
        programVariable("SECOND", 0x06, {0xBB, 0x6D, 0x00, 0xC9}, 0x80),
    };
    writeBytes(path, fileBytes(variables, "Three of them"));

    // No list choice is queued, so the list is cancelled; that is not reported as a problem.
    EXPECT_FALSE(window.openProgram(path)); // the list is cancelled: nothing opens, nothing said
    EXPECT_TRUE(fixture.dialogs->messages.empty());
    EXPECT_EQ(fixture.dialogs->offeredItems, (QStringList{"FIRST (AsmPrgm hex)", "SECOND (compiled, 2 bytes, archived)"}));

    // Index 1 of the offered list, SECOND.
    fixture.dialogs->choices.push_back(1);
    ASSERT_TRUE(window.openProgram(path));
    EXPECT_EQ(ui.Text3->toPlainText(), "00C9");
    ui.Text3->setFocus();
    ui.Text3->moveCursor(QTextCursor::End);
    QTest::keyClicks(ui.Text3, "c9");
    activate(window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    // No file dialog: the program goes back into the group it came from.
    EXPECT_TRUE(fixture.dialogs->fileTitles.isEmpty()); // saved where it came from
    EXPECT_FALSE(window.isWindowModified());

    const files::CalculatorFile saved = parsedFile(path);
    ASSERT_EQ(saved.variables.size(), 3u);
    // The variables that were not opened come back unchanged, header and data alike.
    EXPECT_TRUE(sameVariable(saved.variables[0], variables[0]));
    EXPECT_TRUE(sameVariable(saved.variables[1], variables[1]));
    // SECOND gains the typed C9 and a length of five, and keeps its type and flag.
    files::VariableEntry expected = programVariable("SECOND", 0x06, {0xBB, 0x6D, 0x00, 0xC9, 0xC9}, 0x80);
    EXPECT_TRUE(sameVariable(saved.variables[2], expected));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.comment.data())), "Three of them");

    // Saved as a program file of its own, it is that one program, with its own header fields.
    fixture.dialogs->chosenFilter = "TI-83 Plus program, compiled (*.8xp)";
    fixture.dialogs->files.push_back(fixture.path("solo.8xp"));
    ASSERT_TRUE(window.saveProgramAs());
    const files::CalculatorFile solo = parsedFile(fixture.path("solo.8xp"));
    ASSERT_EQ(solo.variables.size(), 1u);
    // Written alone, the variable takes the name SOLO from the file name and keeps type 0x06 and
    // flag 0x80.
    EXPECT_TRUE(sameVariable(solo.variables[0], programVariable("SOLO", 0x06, {0xBB, 0x6D, 0x00, 0xC9, 0xC9}, 0x80)));
    // Save As wrote a new file; the group keeps its three variables.
    EXPECT_EQ(parsedFile(path).variables.size(), 3u);

#ifdef QUORVEL_HAVE_TIFILES
    // An independent reader confirms the group's checksum, names, types, data and archived
    // attribute.
    tifiles_library_init();
    FileContent* content = tifiles_content_create_regular(CALC_TI83P);
    ASSERT_EQ(tifiles_file_read_regular(QFile::encodeName(path).constData(), content), 0);
    EXPECT_EQ(content->checksum, content->stored_checksum);
    ASSERT_EQ(content->num_entries, 3u);
    const char* names[] = {"BASIC", "FIRST", "SECOND"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(content->entries[i]->name, names[i]);
        EXPECT_EQ(content->entries[i]->type, variables[static_cast<std::size_t>(i)].type);
    }
    const VarEntry& second = *content->entries[2];
    EXPECT_EQ(Bytes(second.data, second.data + second.size), expected.data);
    EXPECT_EQ(second.attr, ATTRB_ARCHIVED);
    // The content object is released through the library that created it.
    tifiles_content_delete_regular(content);
#endif
}

TEST(Documents, SavingKeepsTheFilesHeaderFields)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    struct Case {
        const char* file;
        files::VariableEntry variable;
        const char* typed; // added at the end
        Bytes tokens;      // the program's tokens after the save
    };
    const Case cases[] = {
        // An unprotected compiled program, archived.
        {"OPEN.8xp", programVariable("OPEN", 0x05, {0xBB, 0x6D, 0xC9}, 0x80), "00", {0xBB, 0x6D, 0xC9, 0x00}},
        // An AsmPrgm program written in lines: the line breaks before the edit stay.
        {"LINES.8xp", programVariable("LINES", 0x05, {0xBB, 0x6C, '3', 'E', '0', 'A', 0x3F, 'C', '9'}), "00",
         {0xBB, 0x6C, '3', 'E', '0', 'A', 0x3F, 'C', '9', '0', '0'}},
    };
    // Each case opens a one-variable file, types at the end and saves in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = fixture.path(c.file);
        // The same comment goes into every file so the save can be shown to keep it.
        writeBytes(path, fileBytes({c.variable}, "Kept as it was"));
        ASSERT_TRUE(window.openProgram(path));
        ui.Text3->setFocus();
        ui.Text3->moveCursor(QTextCursor::End);
        QTest::keyClicks(ui.Text3, c.typed);
        ASSERT_TRUE(window.saveProgram());
        const files::CalculatorFile saved = parsedFile(path);
        ASSERT_EQ(saved.variables.size(), 1u);
        files::VariableEntry expected = c.variable;
        // Only the data is replaced, built with the same length prefix, so every other header
        // field must match the original.
        expected.data = programVariable("", 0, c.tokens).data;
        EXPECT_TRUE(sameVariable(saved.variables[0], expected));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.comment.data())), "Kept as it was");
    }
}

TEST(Documents, SaveAsTakesTheFormTheExtensionNamesAndSaysSo)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    ui.Text3->setPlainText("00 C9");
    struct Case {
        const char* file;
        QByteArray bytes;
        const char* said;
    };
    const Case cases[] = {
        {"game.hex", "00C9\n", "game.hex was saved as hex text, as its extension says"},
        {"game.bin", QByteArray("\xBB\x6D\x00\xC9", 4), "game.bin was written as raw bytes, as its extension says"},
    };
    for (const Case& c : cases) {
        // The compiled filter is chosen each time, yet the extension decides the form that is
        // written.
        fixture.dialogs->chosenFilter = "TI-83 Plus program, compiled (*.8xp)";
        fixture.dialogs->files.push_back(fixture.path(c.file));
        ASSERT_TRUE(window.saveProgramAs()) << c.file;
        EXPECT_EQ(readBytes(fixture.path(c.file)), c.bytes) << c.file;
        ASSERT_FALSE(fixture.dialogs->messages.empty());
        EXPECT_TRUE(fixture.dialogs->messages.back().text.startsWith(c.said))
            << fixture.dialogs->messages.back().text.toStdString();
    }
    // game.bin is not adopted as the window's file, so the program stays with game.hex.
    EXPECT_EQ(window.programFile(), fixture.path("game.hex")); // raw bytes are an export

    // The export opens again as a compiled program.
    ASSERT_TRUE(window.openProgram(fixture.path("game.bin")));
    EXPECT_EQ(ui.Text3->toPlainText(), "00C9");

    // A .8xg name for a program that is no group: refused, nothing written.
    fixture.dialogs->files.push_back(fixture.path("game.8xg"));
    EXPECT_FALSE(window.saveProgramAs());
    EXPECT_FALSE(QFile::exists(fixture.path("game.8xg")));
    // The refusal message names the reason.
    EXPECT_TRUE(fixture.dialogs->messages.back().text.contains("Quorvel writes programs, not groups"))
        << fixture.dialogs->messages.back().text.toStdString();
}

TEST(Documents, TheRealDialogsAnswerTheSaveQuestionAndTheChoice)
{
    QtDialogs dialogs;
    // The zero-delay timer fires once the modal box's own event loop runs, so the box is there to
    // be found and answered.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_NE(box->button(QMessageBox::Save), nullptr);
        EXPECT_NE(box->button(QMessageBox::Cancel), nullptr);
        // Discard is clicked only after Save and Cancel are shown to exist.
        box->button(QMessageBox::Discard)->click();
    });
    EXPECT_EQ(dialogs.askToSave(nullptr, "Quorvel", "Save changes to X.8xp?"), SaveChoice::Discard);

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 2);
        // The second row is selected, so the choice returns its index, 1.
        list->setCurrentRow(1);
        // A queued call lets accept run from the dialog's event loop after this handler has
        // returned.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    EXPECT_EQ(dialogs.choose(nullptr, "Open Program", "Open which one?", {"FIRST", "SECOND"}), 1);
}

TEST(ProgramFiles, TheRealOpenDialogHandsOverTheChosenFile)
{
    WindowFixture fixture;
    writeBytes(fixture.path("real.hex"), "C9");
    QtDialogs dialogs;
    QString chosen;
    // The real file dialog is answered from its own event loop, as the message boxes above are.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(fixture.path("real.hex"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    chosen = dialogs.openFileName(fixture.window.get(), "Open Program", {"All files (*)"});
    // The dialog hands back the full path that was selected.
    EXPECT_EQ(chosen, fixture.path("real.hex"));
}

} // namespace
} // namespace quorvel
