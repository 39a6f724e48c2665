// The Decompiler-mode keystroke on the longest program: the change handler with
// its whole pass and the listing update, and a real typed byte through the box.

#include "app/calculator_window.h"
#include "app/look.h"
#include "app/main_window.h"
#include "app/source_window.h"
#include "core/memory.h"
#include "program_maker.h"
#include "support/window_access.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>

namespace quorvel::bench {
namespace {

struct Window {
    explicit Window(std::size_t bytes = 16383)
    {
        form.Form_Load();
        form.show();
        program = QString::fromLatin1(randomProgram(form.commands(), bytes, 3));
        ui.Text3->setPlainText(program);
        ui.Text3->moveCursor(QTextCursor::End);
        ui.Text3->setFocus();
        QApplication::processEvents();
    }
    Form1 form{QString::fromStdString(executableFolder().string())};
    const Form1Access ui{form};
    QString program;
};

void BM_KeystrokeHandler(benchmark::State& state)
{
    Window window;
    if (window.form.ListingCount() == 0) {
        state.SkipWithError("the sample program did not decode");
        return;
    }
    for (auto _ : state)
        window.form.Text3_Change();
    state.counters["digits"] = static_cast<double>(window.program.size());
    state.counters["lines"] = window.form.ListingCount();
}
BENCHMARK(BM_KeystrokeHandler)->Unit(benchmark::kMillisecond);

// Two digits typed at the end (a pass at the second) and two taken back (a pass
// at the second): four keystrokes with the box's own editing, two passes.
void BM_TypeAndEraseAByte(benchmark::State& state)
{
    Window window;
    for (auto _ : state) {
        QTest::keyClicks(window.ui.Text3, QStringLiteral("c9"));
        QTest::keyClick(window.ui.Text3, Qt::Key_Backspace);
        QTest::keyClick(window.ui.Text3, Qt::Key_Backspace);
    }
    state.counters["digits"] = static_cast<double>(window.program.size());
}
BENCHMARK(BM_TypeAndEraseAByte)->Unit(benchmark::kMillisecond);

// Two digits typed into box and both taken back, each keystroke followed by
// the repaint of shown that the user waits for.
void typeAByteAndTakeItBack(QWidget* box, QWidget* shown)
{
    for (const auto key : {Qt::Key_C, Qt::Key_9, Qt::Key_Backspace, Qt::Key_Backspace}) {
        QTest::keyClick(box, key);
        shown->repaint();
        QApplication::processEvents();
    }
}

// One keystroke, shown: a digit typed in the middle of a program of state.range(0)
// bytes (an odd length: no pass), then one more (a pass), each followed by the
// repaint the user waits for; then both taken back the same way.
void BM_KeystrokeInTheMiddle(benchmark::State& state)
{
    Window window(static_cast<std::size_t>(state.range(0)));
    QTextCursor middle = window.ui.Text3->textCursor();
    middle.setPosition(static_cast<int>(window.program.size() / 2) & ~1);
    window.ui.Text3->setTextCursor(middle);
    for (auto _ : state) {
        typeAByteAndTakeItBack(window.ui.Text3, &window.form);
    }
    state.counters["digits"] = static_cast<double>(window.program.size());
    state.counters["lines"] = window.form.ListingCount();
    state.counters["keystrokes"] = benchmark::Counter(4.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_KeystrokeInTheMiddle)->Arg(16383)->Arg(500000)->Unit(benchmark::kMillisecond);

// The same keystrokes in a bare QPlainTextEdit of the program box's size,
// face and wrapping with Qt's defaults otherwise, holding the same text with
// nothing listening to it: the box lays its paragraph out again for the caret
// and for painting after each edit, and shapes the digits. Set beside
// BM_KeystrokeInTheMiddle, it shows what keeping the layout and leaving the
// digits unshaped saves, pass and listing included.
void BM_BareTextBoxKeystroke(benchmark::State& state)
{
    Window window(static_cast<std::size_t>(state.range(0)));
    QPlainTextEdit bare;
    bare.resize(window.ui.Text3->size());
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bare.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    bare.setWordWrapMode(QTextOption::WrapAnywhere);
    QFont face(window.ui.Text3->font().family());
    face.setPixelSize(window.ui.Text3->font().pixelSize());
    bare.setFont(face);
    bare.setPlainText(window.program);
    bare.show();
    QTextCursor middle = bare.textCursor();
    middle.setPosition(static_cast<int>(window.program.size() / 2) & ~1);
    bare.setTextCursor(middle);
    bare.setFocus();
    QApplication::processEvents();
    for (auto _ : state) {
        typeAByteAndTakeItBack(&bare, &bare);
    }
    state.counters["digits"] = static_cast<double>(window.program.size());
    state.counters["keystrokes"] = benchmark::Counter(4.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BareTextBoxKeystroke)->Arg(16383)->Arg(500000)->Unit(benchmark::kMillisecond);

// The keystrokes of BM_KeystrokeInTheMiddle with the Source window open: it
// waits for a pause in typing, so a keystroke costs what it costs without it.
void BM_KeystrokeWithTheSourceWindowOpen(benchmark::State& state)
{
    Window window(static_cast<std::size_t>(state.range(0)));
    window.form.showSourceWindow();
    QApplication::processEvents();
    QTextCursor middle = window.ui.Text3->textCursor();
    middle.setPosition(static_cast<int>(window.program.size() / 2) & ~1);
    window.ui.Text3->setTextCursor(middle);
    window.ui.Text3->setFocus();
    for (auto _ : state) {
        typeAByteAndTakeItBack(window.ui.Text3, &window.form);
    }
    state.counters["digits"] = static_cast<double>(window.program.size());
    state.counters["source lines"] = window.form.sourceWindow()->state().lineCount();
    state.counters["keystrokes"] = benchmark::Counter(4.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_KeystrokeWithTheSourceWindowOpen)->Arg(16383)->Unit(benchmark::kMillisecond);

// The keystrokes of BM_KeystrokeInTheMiddle with the calculator window open
// beside the main window, running (at the calculator's speed, or as fast as
// it can) a program that draws into the graph buffer and copies it to the
// screen for ever: its timer's slices and screen updates come between the
// keystrokes, as they do for the user. Set beside BM_KeystrokeInTheMiddle/16383.
void BM_KeystrokeWithACalculatorRunning(benchmark::State& state)
{
    Window window(0);
    // Loop: ld hl,plotSScreen / inc (hl) / b_call(_GrBufCpy) / jr Loop
    window.ui.Text3->setPlainText(QStringLiteral("21409334EF6A4818F7"));
    window.form.runProgram();
    CalculatorWindow* calculator = window.form.calculatorWindow();
    CalculatorWindowAccess(*calculator).speed->setCurrentIndex(static_cast<int>(state.range(1)));
    window.program = QString::fromLatin1(randomProgram(window.form.commands(), static_cast<std::size_t>(state.range(0)), 3));
    window.ui.Text3->setPlainText(window.program);
    window.form.activateWindow();
    window.ui.Text3->setFocus();
    QTextCursor middle = window.ui.Text3->textCursor();
    middle.setPosition(static_cast<int>(window.program.size() / 2) & ~1);
    window.ui.Text3->setTextCursor(middle);
    QApplication::processEvents();
    const std::uint64_t start = calculator->control().simulator().tStates();
    for (auto _ : state) {
        typeAByteAndTakeItBack(window.ui.Text3, &window.form);
    }
    if (!calculator->control().running())
        state.SkipWithError("the calculator's program stopped");
    state.counters["digits"] = static_cast<double>(window.program.size());
    state.counters["keystrokes"] = benchmark::Counter(4.0 * static_cast<double>(state.iterations()));
    state.counters["calculator seconds"] =
        static_cast<double>(calculator->control().simulator().tStates() - start) / simulator::ClockHz;
}
BENCHMARK(BM_KeystrokeWithACalculatorRunning)->Args({16383, 0})->Args({16383, 2})->Unit(benchmark::kMillisecond);

// The comparison above made fair on a busy PC: in each iteration the same
// keystrokes are timed once with the calculator's program paused and once with
// it running (at 6 MHz), in turn, in the same window; the counters give both
// means and their ratio (running / paused).
void BM_KeystrokeCalculatorRunningVsPaused(benchmark::State& state)
{
    Window window(0);
    window.ui.Text3->setPlainText(QStringLiteral("21409334EF6A4818F7"));
    window.form.runProgram();
    CalculatorWindow* calculator = window.form.calculatorWindow();
    window.program = QString::fromLatin1(randomProgram(window.form.commands(), static_cast<std::size_t>(state.range(0)), 3));
    window.ui.Text3->setPlainText(window.program);
    window.ui.Text3->setFocus();
    QTextCursor middle = window.ui.Text3->textCursor();
    middle.setPosition(static_cast<int>(window.program.size() / 2) & ~1);
    window.ui.Text3->setTextCursor(middle);
    QApplication::processEvents();
    double paused = 0;
    double running = 0;
    for (auto _ : state) {
        for (const bool run : {false, true}) {
            if (run != calculator->control().running())
                calculator->runOrPause();
            const auto start = std::chrono::steady_clock::now();
            typeAByteAndTakeItBack(window.ui.Text3, &window.form);
            (run ? running : paused) += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["paused ms"] = paused / iterations;
    state.counters["running ms"] = running / iterations;
    state.counters["ratio"] = paused > 0 ? running / paused : 0;
}
BENCHMARK(BM_KeystrokeCalculatorRunningVsPaused)->Arg(16383)->Unit(benchmark::kMillisecond)->Iterations(40);

// One slice of the calculator window's timer as the user's PC spends it: 16 ms
// of calculator time at 6 MHz of the drawing loop above, and the screen redrawn.
// A keystroke that meets a slice waits this much longer.
void BM_CalculatorSlice(benchmark::State& state)
{
    Window window(0);
    window.ui.Text3->setPlainText(QStringLiteral("21409334EF6A4818F7"));
    window.form.runProgram();
    CalculatorWindow* calculator = window.form.calculatorWindow();
    const CalculatorWindowAccess calculatorUi(*calculator);
    calculatorUi.timer->stop(); // the slices are the benchmark's own
    QApplication::processEvents();
    for (auto _ : state) {
        calculator->control().tick(0.016);
        calculatorUi.screen->setScreen(calculator->control().simulator().screen());
        calculatorUi.screen->repaint();
    }
    if (!calculator->control().running())
        state.SkipWithError("the calculator's program stopped");
}
BENCHMARK(BM_CalculatorSlice)->Unit(benchmark::kMicrosecond);

// After a pause in typing: a byte typed in the middle of the program (not
// timed), then the Source window brought up to date (the source written
// again, the lines that changed replaced, repainted). With the pause the
// window waits for, this is how long the user waits to see the new source.
void BM_SourceWindowCatchesUp(benchmark::State& state)
{
    Window window(static_cast<std::size_t>(state.range(0)));
    window.form.showSourceWindow();
    SourceWindow* source = window.form.sourceWindow();
    QApplication::processEvents();
    QTextCursor middle = window.ui.Text3->textCursor();
    middle.setPosition(static_cast<int>(window.program.size() / 2) & ~1);
    window.ui.Text3->setTextCursor(middle);
    window.ui.Text3->setFocus();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Typed and taken back in turn, so the program stays the same size.
        if (step++ % 2 == 0) {
            QTest::keyClicks(window.ui.Text3, QStringLiteral("c9"));
        } else {
            QTest::keyClick(window.ui.Text3, Qt::Key_Backspace);
            QTest::keyClick(window.ui.Text3, Qt::Key_Backspace);
        }
        state.ResumeTiming();
        source->refresh();
        source->repaint();
        QApplication::processEvents();
    }
    state.counters["digits"] = static_cast<double>(window.program.size());
    state.counters["source lines"] = source->state().lineCount();
}
BENCHMARK(BM_SourceWindowCatchesUp)->Arg(16383)->Unit(benchmark::kMillisecond);

// A whole program pasted into the empty box until its listing is on screen.
void BM_PasteAndShow(benchmark::State& state)
{
    Window window(0);
    const QString program = QString::fromLatin1(
        randomProgram(window.form.commands(), static_cast<std::size_t>(state.range(0)), 5));
    int lines = 0;
    for (auto _ : state) {
        window.ui.Text3->insertPlainText(program);
        window.form.repaint();
        QApplication::processEvents();
        state.PauseTiming();
        lines = window.form.ListingCount();
        window.ui.Text3->clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["digits"] = static_cast<double>(program.size());
    state.counters["lines"] = lines; // as shown, before the box was cleared for the next paste
}
BENCHMARK(BM_PasteAndShow)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The Source window filled from empty: the source of the program written
// and every line of it coloured, as when a program is pasted into an empty
// box with the window open. The box is emptied between runs, not timed.
void BM_SourceWindowShowsAWholeSource(benchmark::State& state)
{
    Window window(static_cast<std::size_t>(state.range(0)));
    window.form.showSourceWindow();
    SourceWindow* source = window.form.sourceWindow();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        window.ui.Text3->clear();
        source->refresh();
        QApplication::processEvents();
        window.ui.Text3->setPlainText(window.program);
        QApplication::processEvents();
        state.ResumeTiming();
        source->refresh();
        source->repaint();
        QApplication::processEvents();
    }
    state.counters["source lines"] = source->state().lineCount();
}
BENCHMARK(BM_SourceWindowShowsAWholeSource)->Arg(16383)->Unit(benchmark::kMillisecond);

// The largest program a calculator holds (65,535 bytes of hex text) opened
// from its file until its listing is on screen: what Ctrl+O costs at the
// window's limit, above which files are refused before they are read. In
// Decompiler mode (0) and in Compiler mode (1), where it becomes lines.
void BM_OpenTheLargestProgram(benchmark::State& state)
{
    Window window(0);
    if (state.range(0) == 1)
        window.ui.Option1[1]->click();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("largest.hex"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the program file");
            return;
        }
        file.write(randomProgram(window.form.commands(), 65535, 7).c_str());
    }
    for (auto _ : state) {
        if (!window.form.openProgram(path)) {
            state.SkipWithError("the program did not open");
            return;
        }
        window.form.repaint();
        QApplication::processEvents();
    }
    state.counters["lines"] = window.form.ListingCount();
}
BENCHMARK(BM_OpenTheLargestProgram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quorvel::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    quorvel::keepLargeBuffersInTheHeap();
    QApplication application(argc, argv);
    quorvel::applyLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
