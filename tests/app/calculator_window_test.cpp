// The calculator window with real widgets: F5 runs the program box's program
// and shows its screen, PC keys reach _GetKey, a breakpoint set with F9 stops
// the run on its line in the Source window, Step Over steps over a call, and a
// fault's bar names the address and goes to its line when clicked.

#include "app/calculator_window.h"
#include "app/clickable_label.h"
#include "app/listing_model.h"
#include "app/source_window.h"
#include "support/own_tables_window.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Status = debugger::RunControl::Status;
using testing_support::OwnTablesWindowTest;

// b_call(_ClrLCDFull), ld hl,0, ld (curRow),hl, ld hl,Text, b_call(_PutS), ret; Text: "HELLO",0
const QString Hello = QStringLiteral("EF4045210000224B8421A59DEF0A45C948454C4C4F00");
// b_call(_GetKey), ld (9872h),a, b_call(_GetKey), ld (9873h),a, ret
const QString TwoKeys = QStringLiteral("EF7249327298EF7249327398C9");
// Main: call Sub (9D9D) / ld a,1 / ld b,5 / ret; Sub: ld c,7 / call Inner / ret; Inner: ld d,9 / ret
const QString Calls = QStringLiteral("CD9D9D3E010605C90E07CDA39DC91609C9");
// nop, di, halt: the calculator freezes at 9D97h.
const QString Freezes = QStringLiteral("00F376");

class CalculatorWindowTest : public OwnTablesWindowTest {
protected:
    CalculatorWindow& calculator() { return *window().calculatorWindow(); }
    CalculatorWindowAccess calculatorUi() { return CalculatorWindowAccess(calculator()); }

    // F5 in the main window (or another), as the user presses it.
    void pressF5(QWidget* where = nullptr)
    {
        where = where ? where : &window();
        activate(*where->window());
        QTest::keyClick(where, Qt::Key_F5);
        ASSERT_NE(window().calculatorWindow(), nullptr);
    }

    // Brings a window to the front, as a click on it does.
    static void activate(QWidget& shown)
    {
        for (int i = 0; i < 50 && QApplication::activeWindow() != &shown; ++i) {
            shown.raise();
            shown.activateWindow();
            QTest::qWait(10);
        }
        ASSERT_EQ(QApplication::activeWindow(), &shown);
    }

    // The timer's slices until the run stops (or 2 s of calculator time).
    void runUntilStopped()
    {
        for (int i = 0; i < 125 && calculator().control().status() == Status::Running; ++i)
            calculator().timerTick();
    }

    // The Source window's line that starts at address.
    int lineAt(std::uint16_t address)
    {
        for (std::uint32_t line = 0; line < source().state().lineCount(); ++line)
            if (source().state().addressOf(line) == address)
                return static_cast<int>(line);
        return -1;
    }
};

TEST_F(CalculatorWindowTest, F5RunsTheProgramAndShowsWhatItPrints)
{
    typeProgram(Hello);
    pressF5();
    EXPECT_TRUE(calculator().isVisible());
    runUntilStopped();
    EXPECT_EQ(calculator().control().status(), Status::Finished);
    EXPECT_EQ(calculator().control().simulator().homeText().at(0), "HELLO");
    // The screen shows it: dark pixels in the first text row, none below it.
    const QImage shown = calculatorUi().screen->grab().toImage();
    const int zoom = calculatorUi().screen->zoom();
    const auto darkIn = [&](int top, int bottom) {
        int dark = 0;
        for (int y = top * zoom; y < bottom * zoom; ++y)
            for (int x = 0; x < 96 * zoom; ++x)
                dark += qGray(shown.pixel(x + 4, y + 4)) < 80;
        return dark;
    };
    EXPECT_GT(darkIn(0, 8), 0);
    EXPECT_EQ(darkIn(8, 64), 0);
    EXPECT_TRUE(calculator().windowTitle().startsWith(QStringLiteral("Calculator \u2014 ")));
    EXPECT_FALSE(calculator().barText().isEmpty()); // it returned, in the simulator's words

    // Save Screen writes the picture shown, at its zoom.
    calculator().askScreenFile = [this] { return fixture->path(QStringLiteral("screen.png")); };
    calculatorUi().saveScreenAction->trigger();
    EXPECT_EQ(QImage(fixture->path(QStringLiteral("screen.png"))).size(), QSize(96 * zoom, 64 * zoom));

    // After a change to the program, Restart runs the program as it is now.
    ui().Text3->setPlainText(QString(Hello).replace(QStringLiteral("48454C4C4F"), QStringLiteral("574F524C44")));
    activate(calculator());
    QTest::keyClick(&calculator(), Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    runUntilStopped();
    EXPECT_EQ(calculator().control().simulator().homeText().at(0), "WORLD");
}

TEST_F(CalculatorWindowTest, KeysTypedOnThePcKeyboardReachGetKey)
{
    typeProgram(TwoKeys);
    pressF5();
    runUntilStopped();
    ASSERT_EQ(calculator().control().status(), Status::Waiting) << calculator().barText().toStdString();
    // A digit, then a letter typed as ALPHA and its key.
    QTest::keyClicks(&calculator(), QStringLiteral("5a"));
    for (int i = 0; i < 60 && calculator().control().running(); ++i)
        calculator().timerTick();
    EXPECT_EQ(calculator().control().status(), Status::Finished) << calculator().barText().toStdString();
    EXPECT_EQ(calculator().control().simulator().read(0x9872), 0x93); // k5
    EXPECT_EQ(calculator().control().simulator().read(0x9873), 0x9A); // kCapA
}

TEST_F(CalculatorWindowTest, ABreakpointStopsTheRunOnItsLineInTheSourceWindow)
{
    typeProgram(Calls);
    window().showSourceWindow();
    const int line = lineAt(0x9D9A); // ld b,5
    ASSERT_GE(line, 0);
    sourceUi().text->setTextCursor(QTextCursor(sourceUi().text->document()->findBlockByNumber(line)));
    source().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&source()));
    QTest::keyClick(sourceUi().text, Qt::Key_F9);
    EXPECT_EQ(source().breakpointAddresses(), std::set<std::uint16_t>{0x9D9A});

    // F5 in the Source window runs the program as it does in the main window.
    pressF5(sourceUi().text);
    runUntilStopped();
    EXPECT_EQ(calculator().control().status(), Status::Paused);
    EXPECT_EQ(calculator().control().pc(), 0x9D9A);
    EXPECT_EQ(source().executionLine(), line);
    EXPECT_EQ(sourceUi().text->textCursor().blockNumber(), line);
    EXPECT_TRUE(calculator().barText().contains(QStringLiteral("9D9A")));
    // The listing marks the row too.
    const ListingModel& listing = window().listing();
    const int row = listing.rowAt(0x9D9A);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(listing.data(listing.index(row, 0), Qt::BackgroundRole).isValid());

    // Going on, the program returns and the highlight goes.
    activate(calculator());
    QTest::keyClick(&calculator(), Qt::Key_F5);
    runUntilStopped();
    EXPECT_EQ(calculator().control().status(), Status::Finished);
    EXPECT_EQ(source().executionLine(), -1);
}

TEST_F(CalculatorWindowTest, StepOverStepsOverACall)
{
    typeProgram(Calls);
    // F9 on the listing's first row: the run stops before its first instruction.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    ui().ListView1->setFocus();
    ui().ListView1->setCurrentIndex(window().listing().index(0, 0));
    QTest::keyClick(ui().ListView1, Qt::Key_F9);
    EXPECT_EQ(source().breakpointAddresses(), std::set<std::uint16_t>{0x9D95});
    pressF5();
    ASSERT_EQ(calculator().control().status(), Status::Paused);
    ASSERT_EQ(calculator().control().pc(), 0x9D95);

    activate(calculator());
    QTest::keyClick(&calculator(), Qt::Key_F10);
    EXPECT_EQ(calculator().control().status(), Status::Paused);
    EXPECT_EQ(calculator().control().pc(), 0x9D98); // after the call
    EXPECT_EQ(calculator().control().simulator().registers().bc & 0xFF, 7); // Sub ran
    EXPECT_EQ(source().executionLine(), lineAt(0x9D98));
    // The registers the call changed are marked.
    const auto rows = calculatorUi().registers->findItems(QStringLiteral("BC"), Qt::MatchExactly, 0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0]->font(1).bold());
    EXPECT_FALSE(calculatorUi().registers->findItems(QStringLiteral("IX"), Qt::MatchExactly, 0)[0]->font(1).bold());

    // F11 steps into the next instruction only.
    QTest::keyClick(&calculator(), Qt::Key_F11);
    EXPECT_EQ(calculator().control().pc(), 0x9D9A);
}

TEST_F(CalculatorWindowTest, AFaultsBarNamesTheAddressAndAClickSelectsTheLine)
{
    typeProgram(Freezes);
    const QString before = ui().Text3->toPlainText();
    pressF5();
    runUntilStopped();
    ASSERT_EQ(calculator().control().status(), Status::Finished);
    EXPECT_EQ(calculator().control().outcome().stop, simulator::Stop::Fault);
    EXPECT_TRUE(calculator().barText().contains(QStringLiteral("9D97"))) << calculator().barText().toStdString();

    QTest::mouseClick(calculatorUi().bar, Qt::LeftButton);
    EXPECT_TRUE(source().isVisible());
    EXPECT_EQ(static_cast<int>(source().selectedLines().first), lineAt(0x9D97));
    EXPECT_EQ(ui().Text3->textCursor().selectedText(), QStringLiteral("76"));
    // Nothing closed, nothing lost.
    EXPECT_TRUE(calculator().isVisible());
    EXPECT_EQ(ui().Text3->toPlainText(), before);
}

TEST_F(CalculatorWindowTest, BreakpointsAreSavedWithTheMarksAndReadBack)
{
    typeProgram(Calls);
    activate(window());
    ui().ListView1->setFocus();
    ui().ListView1->setCurrentIndex(window().listing().index(1, 0)); // ld a,1 at 9D98h
    QTest::keyClick(ui().ListView1, Qt::Key_F9);
    const QString path = fixture->path(QStringLiteral("CALLS.8xp"));
    fixture->dialogs->files.push_back(path);
    ASSERT_TRUE(window().saveProgramAs());
    QFile marks(path + QStringLiteral(".quorvel"));
    ASSERT_TRUE(marks.open(QIODevice::ReadOnly));
    EXPECT_TRUE(marks.readAll().contains("\"breakpoints\": [3]"));

    // F9 again takes it off; opening the program brings it back from the file.
    QTest::keyClick(ui().ListView1, Qt::Key_F9);
    EXPECT_TRUE(source().breakpointAddresses().empty());
    fixture->dialogs->saveChoices.push_back(SaveChoice::Discard);
    ASSERT_TRUE(window().openProgram(path));
    EXPECT_EQ(source().breakpointAddresses(), std::set<std::uint16_t>{0x9D98});
}

TEST_F(CalculatorWindowTest, APcKeyboardKeyHoldsTheKeypadKeyItNames)
{
    typeProgram(TwoKeys);
    pressF5();
    runUntilStopped();
    // A click on the keypad's key presses it as the PC key does.
    QPushButton* five = calculatorUi().keypad->button(simulator::Key::K5);
    ASSERT_NE(five, nullptr);
    EXPECT_TRUE(five->toolTip().contains(QStringLiteral("PC keyboard: 5")));
    EXPECT_TRUE(calculatorUi().keypad->button(simulator::Key::Math)->toolTip().contains(QStringLiteral("ALPHA A")));
    QTest::mouseClick(five, Qt::LeftButton);
    QTest::keyClick(&calculator(), Qt::Key_Return);
    for (int i = 0; i < 60 && calculator().control().running(); ++i)
        calculator().timerTick();
    EXPECT_EQ(calculator().control().simulator().read(0x9872), 0x93); // k5
    EXPECT_EQ(calculator().control().simulator().read(0x9873), 0x05); // kEnter
}

} // namespace
} // namespace quorvel
