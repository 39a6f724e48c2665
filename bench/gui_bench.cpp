// The Decompiler-mode keystroke on the longest program: the change handler with
// its whole pass and the listing update, and a real typed byte through the box.

#include "app/look.h"
#include "app/main_window.h"
#include "program_maker.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <benchmark/benchmark.h>

namespace quorvel::bench {
namespace {

struct Window {
    Window()
    {
        form.Form_Load();
        form.show();
        program = QString::fromLatin1(randomProgram(form.commands(), 16383, 3));
        form.Text3->setPlainText(program);
        form.Text3->moveCursor(QTextCursor::End);
        form.Text3->setFocus();
    }
    Form1 form{QString::fromStdString(executableFolder().string())};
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
        QTest::keyClicks(window.form.Text3, QStringLiteral("c9"));
        QTest::keyClick(window.form.Text3, Qt::Key_Backspace);
        QTest::keyClick(window.form.Text3, Qt::Key_Backspace);
    }
    state.counters["digits"] = static_cast<double>(window.program.size());
}
BENCHMARK(BM_TypeAndEraseAByte)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    quorvel::applyLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
