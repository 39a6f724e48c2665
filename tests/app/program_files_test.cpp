#include "app/listing_model.h"
#include "app/program_text_box.h"
#include "files/program_file.h"
#include "support/gui.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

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
    const files::WriteResult written = files::writeProgram(digits, name, kind);
    EXPECT_TRUE(written.ok()) << written.problem;
    return QByteArray(reinterpret_cast<const char*>(written.bytes.data()), static_cast<qsizetype>(written.bytes.size()));
}

files::Program readBack(const QString& path)
{
    const QByteArray bytes = readBytes(path);
    const files::ReadResult read =
        files::readProgram(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    EXPECT_TRUE(read.ok()) << read.problem;
    return read.program;
}

TEST(ProgramFiles, OpenedProgramIsListedAndNamedInTheTitle)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const QString path = fixture.path("HELLO.8xp");
    writeBytes(path, programFile("3E3FC9", "HELLO", files::ProgramKind::Compiled));

    fixture.dialogs->files.push_back(path);
    activate(window);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(window.Text3->toPlainText(), "3E3FC9");
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|ld a,3Fh|3E3F", "2|9D97:|ret|C9"}));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvel 0.1b — HELLO.8xp"));
    QTest::keyClick(window.Text3, Qt::Key_Z, Qt::ControlModifier); // opening was one edit
    EXPECT_EQ(window.Text3->toPlainText(), "");
}

TEST(ProgramFiles, BadFilesSayWhyAndChangeNothing)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    window.Text3->setPlainText("00C9");
    QByteArray cutShort = programFile("00C9", "CUT", files::ProgramKind::Compiled);
    cutShort.chop(3);
    writeBytes(fixture.path("cut.8xp"), cutShort);
    writeBytes(fixture.path("words.txt"), "00 C9 hello\n");
    for (const QString& name : {QStringLiteral("cut.8xp"), QStringLiteral("words.txt"), QStringLiteral("absent.8xp")}) {
        EXPECT_FALSE(window.openProgram(fixture.path(name)));
        ASSERT_FALSE(fixture.dialogs->messages.empty());
        EXPECT_TRUE(fixture.dialogs->messages.back().text.startsWith(fixture.path(name) + ": "))
            << fixture.dialogs->messages.back().text.toStdString();
        EXPECT_EQ(window.Text3->toPlainText(), "00C9");
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvel 0.1b"));
    }
}

TEST(ProgramFiles, CompilerModeOpensOnlyWhatDecodesAsLines)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    QTest::mouseClick(window.Option1[1], Qt::LeftButton);
    writeBytes(fixture.path("good.hex"), "3e 3f\r\nc9\r\n");
    writeBytes(fixture.path("bad.hex"), "00ED00");

    EXPECT_TRUE(window.openProgram(fixture.path("good.hex")));
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|ld a,3Fh|3E3F", "2|9D97:|ret|C9"}));
    EXPECT_EQ(window.Text3->toPlainText(), "3E3FC9");

    EXPECT_FALSE(window.openProgram(fixture.path("bad.hex")));
    EXPECT_TRUE(fixture.dialogs->messages.back().text.contains("Byte 2 (ED) starts no instruction"));
    EXPECT_EQ(window.ListingCount(), 2);
    EXPECT_EQ(window.Text3->toPlainText(), "3E3FC9");
}

TEST(ProgramFiles, SaveAsksOnceThenSavesAgainInTheSameForm)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    window.Text3->setPlainText("3E3FC9");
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
    EXPECT_EQ(program.name, "MYGAME2");
    EXPECT_EQ(program.kind, files::ProgramKind::Compiled);
    EXPECT_EQ(static_cast<unsigned char>(readBytes(saved).at(0x3B)), 0x06); // protected
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvel 0.1b — my-game2.8xp"));

    window.Text3->setPlainText("00C9");
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier); // no dialog this time
    EXPECT_EQ(fixture.dialogs->fileTitles.size(), 1);
    EXPECT_EQ(readBack(saved).digits, "00C9");

    // Save As in the hex form; a file name without a usable name asks for one.
    fixture.dialogs->chosenFilter = "TI-83 Plus program, hex AsmPrgm (*.8xp)";
    fixture.dialogs->files.push_back(fixture.path("2024.8xp"));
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
    const QString path = fixture.path("BIG.8xp");
    writeBytes(path, "old");
    for (const QString& text : {QStringLiteral(""), QStringLiteral("00C"), QStringLiteral("00XY")}) {
        window.Text3->setPlainText(text);
        fixture.dialogs->files.push_back(path);
        EXPECT_FALSE(window.saveProgramAs()) << text.toStdString();
        EXPECT_EQ(readBytes(path), "old");
    }

    window.Text3->setPlainText(QString("00").repeated(8812));
    fixture.dialogs->files.push_back(path); // the question is answered Cancel
    EXPECT_FALSE(window.saveProgramAs());
    ASSERT_EQ(fixture.dialogs->questions.size(), 1u);
    EXPECT_TRUE(fixture.dialogs->questions[0].text.contains("run past C000h, where the calculator stops executing"));
    EXPECT_EQ(readBytes(path), "old");
    fixture.dialogs->files.push_back(path);
    fixture.dialogs->confirmations.push_back(true);
    EXPECT_TRUE(window.saveProgramAs());
    EXPECT_EQ(readBack(path).digits.size(), 2u * 8812);

    // A folder that does not exist: the message says so and nothing else happens.
    fixture.dialogs->files.push_back(fixture.path("no/such/folder/X.8xp"));
    window.Text3->setPlainText("C9");
    EXPECT_FALSE(window.saveProgramAs());
    EXPECT_TRUE(fixture.dialogs->messages.back().text.contains("could not be written"));
    EXPECT_EQ(window.programFile(), path);
}

TEST(ProgramFiles, RightClickMenusOfferTheFileActionsWithTheirKeys)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    std::unique_ptr<QMenu> menu(static_cast<ProgramTextBox*>(window.Text3)->createContextMenu());
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 6);
    EXPECT_EQ(actions[0], window.openAction);
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(actions[1], window.saveAction);
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_TRUE(actions[1]->isShortcutVisibleInContextMenu());
    EXPECT_EQ(actions[4], window.showSourceAction);
    EXPECT_EQ(actions[4]->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_TRUE(actions[5]->isSeparator()); // then the box's standard entries
    EXPECT_EQ(window.ListView1->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(window.ListView1->actions().contains(window.copySourceAction));
    EXPECT_EQ(window.copySourceAction->text(), "Copy as Assembler Source");
}

TEST(ProgramFiles, ListingCopiesAsSourceAndAsLines)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    window.Text3->setPlainText("3E3FC9");
    window.copyLinesAction->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "1\t9D95:\tld a,3Fh\t3E3F\n2\t9D97:\tret\tC9\n");
    window.copySourceAction->trigger();
    const QString source = QApplication::clipboard()->text();
    EXPECT_TRUE(source.contains("org 9D93h\n\tdb t2ByteTok,tAsmCmp")) << source.toStdString();
    EXPECT_TRUE(source.contains("ld a,3Fh")) << source.toStdString();

    fixture.dialogs->files.push_back(fixture.path("prog"));
    EXPECT_TRUE(window.saveAssemblerSource());
    EXPECT_EQ(QString::fromLatin1(readBytes(fixture.path("prog.z80"))), source);
}

TEST(ProgramFiles, FileDroppedOnTheWindowOpens)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    writeBytes(fixture.path("drop.hex"), "00C9");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fixture.path("drop.hex"))});
    // Dropped on the program box, which leaves files to the window.
    const QPoint onBox = window.Text3->rect().center();
    QDragEnterEvent enter(onBox, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.Text3->viewport(), &enter);
    QDropEvent drop(QPointF(onBox), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.Text3->viewport(), &drop);
    EXPECT_EQ(window.Text3->toPlainText(), "00C9");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvel 0.1b — drop.hex"));
}

TEST(ProgramFiles, TheRealOpenDialogHandsOverTheChosenFile)
{
    WindowFixture fixture;
    writeBytes(fixture.path("real.hex"), "C9");
    QtDialogs dialogs;
    QString chosen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(fixture.path("real.hex"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    chosen = dialogs.openFileName(fixture.window.get(), "Open Program", {"All files (*)"});
    EXPECT_EQ(chosen, fixture.path("real.hex"));
}

} // namespace
} // namespace quorvel
