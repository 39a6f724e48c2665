// Takes the README's screenshot: opens the real main window (and, with
// "search", the search window beside it), pastes a short program, and saves
// what the X screen shows. With "file" it opens the program from a .8xp file
// instead and shows the program box's right-click menu. With "source" it
// opens an Ion program with a string and a sprite, its marks file naming the
// labels, and shows the Source window beside the main window. With
// "calculator GAME.hex" it runs the game in the calculator window for a few
// seconds, with "breakpoint GAME.hex ADDRESS" it runs it to a breakpoint (hex) beside the
// Source window, and with "fault" it runs a program that freezes the
// calculator and clicks the bar's address. Run under Xvfb:
//
//   xvfb-run -s "-screen 0 1024x640x24" build/.../bin/screenshot docs/main-window.png
//
// (with a window manager such as twm running, the title bar shows as well).

#include "app/calculator_window.h"
#include "app/clickable_label.h"
#include "app/look.h"
#include "app/main_window.h"
#include "app/program_text_box.h"
#include "app/search_window.h"
#include "analysis/marks_file.h"
#include "app/source_window.h"
#include "files/program_file.h"
#include "support/window_access.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// Writes digits as the program NAME.8xp in folder, with a marks file beside
// it when marks are given; the path, or empty when a file cannot be written.
QString writeProgramFile(const QString& folder, const std::string& digits, const std::string& name,
                         const quorvel::Marks* marks = nullptr)
{
    const QString path = QDir(folder).filePath(QString::fromStdString(name) + QStringLiteral(".8xp"));
    const quorvel::files::WriteResult written =
        quorvel::files::writeProgram(digits, name, quorvel::files::ProgramKind::Compiled);
    QFile file(path);
    if (!written.ok() || !file.open(QIODevice::WriteOnly))
        return {};
    file.write(reinterpret_cast<const char*>(written.bytes.data()), static_cast<qint64>(written.bytes.size()));
    if (marks) {
        QFile marksFile(path + QStringLiteral(".quorvel"));
        if (!marksFile.open(QIODevice::WriteOnly))
            return {};
        marksFile.write(QByteArray::fromStdString(quorvel::marksFileText(digits, *marks)));
    }
    return path;
}

// Opens the program file in the window and shows the Source window beside it, width wide.
quorvel::SourceWindow* openBesideSource(quorvel::Form1& window, const QString& path, int width)
{
    window.openProgram(path);
    window.showSourceWindow();
    quorvel::SourceWindow* source = window.sourceWindow();
    source->move(window.frameGeometry().right() + 12, 20);
    source->resize(width, window.height() + 150);
    settle();
    return source;
}

// The number of the Source window's first line that holds text.
std::uint32_t lineHolding(const quorvel::SourceWindow& source, const QString& text)
{
    const QString shown = quorvel::SourceWindowAccess(source).text->toPlainText();
    return static_cast<std::uint32_t>(shown.left(shown.indexOf(text)).count('\n'));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot OUTPUT.png [search|missing|file|source|edits|fault|calculator GAME.hex|breakpoint GAME.hex ADDRESS]\n");
        return 2;
    }
    quorvel::applyLook();

    // With "missing", the window looks for its data files in an empty folder.
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir emptyFolder;
    quorvel::Form1 window(mode == QStringLiteral("missing") ? emptyFolder.path()
                                                            : QCoreApplication::applicationDirPath());
    const quorvel::Form1Access ui(window);
    window.Form_Load();
    window.move(20, 20);
    window.show();
    settle();
    // Clear the screen, show a string, wait for a key, return.
    const QString program = QStringLiteral("ef4045210000224b8421ae9def0a45ef7249c948454c4c4f00");
    ui.Text3->setFocus();
    QRect area = window.frameGeometry();
    if (mode == QStringLiteral("source")) {
        // Ion's header (ret, jr nc and the description), a title string, and
        // a sprite copied to the graph buffer.
        const std::string sprite = "C9300C53707269746520446" "56D6F00EF404521000022" "4B8421CB9DEF0A4521D29D"
                                   "11409306087E12237BC60C5F10F7EF6A48EF7249C9535052495445003C42A581A599423C";
        quorvel::Marks names;
        names.labels = {{15, "Start"}, {38, "CopyRow"}, {54, "Title"}, {61, "Smiley"}};
        names.comments = {{30, "the sprite, 8 rows of 8 pixels"}, {42, "the next row is 12 bytes on"}};
        const QString path = writeProgramFile(emptyFolder.path(), sprite, "SPRITE", &names);
        if (path.isEmpty())
            return 1;
        quorvel::SourceWindow* source = openBesideSource(window, path, 540);
        source->selectLine(lineHolding(*source, QStringLiteral("djnz")));
        settle();
        area = area.united(source->frameGeometry());
    } else if (mode == QStringLiteral("edits")) {
        // HELLO2 with the string's label renamed, a comment on ld (curRow),hl
        // and its data marked as bytes; then a nop typed after the first
        // instruction and assembled: every correction stays on its code.
        const std::string hello2 = "EF4345210000224B8421B49DEF0A45EF2E45180701020304050607EF7249C9"
                                   "48454C4C4F323A206561636820636F7272656374696F6E20666F6C6C6F77732069747320636F646500";
        quorvel::Marks made;
        made.marks = {{20, 7, quorvel::MarkKind::Bytes}};
        made.labels = {{31, "my_label"}};
        made.comments = {{6, "the cursor to the top left"}};
        const QString path = writeProgramFile(emptyFolder.path(), hello2, "HELLO2", &made);
        if (path.isEmpty())
            return 1;
        quorvel::SourceWindow* source = openBesideSource(window, path, 560);
        QTextCursor cursor(quorvel::SourceWindowAccess(*source).text->document()->findBlockByNumber(
            static_cast<int>(lineHolding(*source, QStringLiteral("bcall(_ClrLCD)")))));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(QStringLiteral("\n\tnop"));
        source->assembleIntoProgram();
        settle();
        source->selectLine(lineHolding(*source, QStringLiteral("my_label:")));
        settle();
        area = area.united(source->frameGeometry());
    } else if (mode == QStringLiteral("file")) {
        const QString path = writeProgramFile(emptyFolder.path(), program.toStdString(), "HELLO");
        if (path.isEmpty())
            return 1;
        window.openProgram(path);
        settle();
        auto* box = static_cast<quorvel::ProgramTextBox*>(ui.Text3);
        QMenu* menu = box->createContextMenu();
        menu->popup(box->mapToGlobal(QPoint(box->width() / 3, 8)));
        settle();
        area = area.united(menu->geometry());
    } else if (mode == QStringLiteral("calculator") || mode == QStringLiteral("breakpoint") ||
               mode == QStringLiteral("fault")) {
        // Clear the screen, show a word, then di and halt: the calculator freezes.
        QString run = QStringLiteral("EF4045210000224B8421A69DEF0A45F376465245455A45210000");
        if (mode != QStringLiteral("fault")) {
            QFile game(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
            if (!game.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "screenshot: %s needs the game's hex file\n", argv[2]);
                return 2;
            }
            run = QString::fromLatin1(game.readAll()).simplified().remove(QLatin1Char(' '));
        }
        ui.Text3->setPlainText(run);
        settle();
        quorvel::SourceWindow* source = window.sourceWindow();
        if (mode == QStringLiteral("breakpoint")) {
            window.showSourceWindow();
            // The address to stop at, in hex, after the game's file.
            source->toggleBreakpointAt(static_cast<std::uint16_t>(argc > 4 ? std::strtoul(argv[4], nullptr, 16) : 0x9D95));
        }
        window.runProgram();
        quorvel::CalculatorWindow* calculator = window.calculatorWindow();
        calculator->move(window.frameGeometry().right() + 12, 20);
        QElapsedTimer running;
        running.start();
        // The game runs for a while, the snake turning once.
        const qint64 seconds = mode == QStringLiteral("calculator") ? 5 : 1;
        while (running.elapsed() < seconds * 1000) {
            QApplication::processEvents();
            QThread::msleep(5);
            if (mode == QStringLiteral("calculator") && running.elapsed() > 2500 && running.elapsed() < 2700)
                calculator->control().keyDown(quorvel::simulator::Key::Down);
            else
                calculator->control().keyUp(quorvel::simulator::Key::Down);
        }
        if (mode == QStringLiteral("breakpoint") || mode == QStringLiteral("fault")) {
            if (mode == QStringLiteral("fault"))
                emit quorvel::CalculatorWindowAccess(*calculator).bar->clicked();
            source->move(calculator->frameGeometry().right() + 12, 20);
            source->resize(520, calculator->height());
            source->show();
            settle();
            area = area.united(source->frameGeometry());
        }
        settle();
        area = area.united(calculator->frameGeometry());
    } else {
        ui.Text3->insertPlainText(program);
        settle();
    }

    area = area.united(window.frameGeometry());
    if (mode == QStringLiteral("search")) {
        window.Command10_Click();
        quorvel::Form2* search = window.searchWindow();
        search->move(window.frameGeometry().right() + 12, 20);
        quorvel::Form2Access(*search).Text1->setText(QStringLiteral("ld a,"));
        settle();
        area = area.united(search->frameGeometry());
    }
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x() - 8, area.y() - 8,
                                                                      area.width() + 16, area.height() + 16);
    if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
