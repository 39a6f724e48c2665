// The main window's side of the calculator window: F5 and "Run" in the
// right-click menus, F9 on a listing row, and the highlight of the
// instruction about to run in the listing and the Source window.

#include "app/calculator_window.h"
#include "app/latin1.h"
#include "app/listing_model.h"
#include "app/main_window.h"
#include "app/program_text_box.h"
#include "app/source_window.h"

#include <QAction>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTreeView>

namespace quorvel {

void Form1::buildCalculatorActions()
{
    // F5 works anywhere in the window. Run goes ahead of any existing action in the listing's
    // right-click menu, or is appended when the menu is empty, and it is added to the program
    // box's leading actions.
    runAction = new QAction(QStringLiteral("Run"), this);
    runAction->setShortcut(QKeySequence(Qt::Key_F5));
    runAction->setShortcutContext(Qt::WindowShortcut);
    runAction->setShortcutVisibleInContextMenu(true);
    addAction(runAction);
    connect(runAction, &QAction::triggered, this, &Form1::runProgram);
    ListView1->insertAction(ListView1->actions().value(0), runAction);
    programBox()->setLeadingActions(QList<QAction*>(programBox()->leadingActions()) << runAction);

    // The widget shortcut context means F9 reaches this action only while the listing has focus.
    // The action sits just above Run in the listing's menu.
    breakpointAction = new QAction(QStringLiteral("Toggle Breakpoint"), ListView1);
    breakpointAction->setShortcut(QKeySequence(Qt::Key_F9));
    breakpointAction->setShortcutContext(Qt::WidgetShortcut);
    breakpointAction->setShortcutVisibleInContextMenu(true);
    ListView1->insertAction(runAction, breakpointAction);
    connect(breakpointAction, &QAction::triggered, this, [this] {
        const int row = ListView1->currentIndex().row();
        // Without a source window the tables are not loaded, and a row outside 0 to count() - 1
        // has no address to toggle.
        if (!sourceWindow_ || row < 0 || row >= listing_->count())
            return;
        // The Source window keeps the breakpoints with the marks, for the program as it is now.
        if (!sourceWindow_->isVisible())
            sourceWindow_->refresh();
        sourceWindow_->toggleBreakpointAt(static_cast<std::uint16_t>(listing_->addressOf(row)));
    });
}

void Form1::buildCalculatorWindow()
{
    // The simulator gets its own copy of the command and entry-point tables, owned through
    // runTables_ for as long as the calculator window lives.
    runTables_ = std::make_unique<ProgramTables>(ProgramTables{commands_, entryPoints_});
    calculatorWindow_ = new CalculatorWindow(*runTables_, sourceNames_, this);
    calculatorWindow_->setBreakpoints(sourceWindow_->breakpointAddresses());
    // The program text is read each time the calculator window asks for it, so it always sees the
    // box's current digits.
    calculatorWindow_->programText = [this] { return Text3->toPlainText(); };
    connect(calculatorWindow_, &CalculatorWindow::stoppedAt, this, &Form1::showRunMarks);
    connect(calculatorWindow_, &CalculatorWindow::addressClicked, this, &Form1::goToAddress);
}

void Form1::connectCalculatorHooks()
{
    connect(sourceWindow_, &SourceWindow::runRequested, this, &Form1::runProgram);
    connect(sourceWindow_, &SourceWindow::breakpointsChanged, this, [this] {
        std::optional<std::uint16_t> next;
        if (calculatorWindow_) {
            calculatorWindow_->setBreakpoints(sourceWindow_->breakpointAddresses());
            // The next-instruction mark is kept only while a run is paused. Otherwise only the
            // breakpoint rows are marked, and that is also the case before the calculator window
            // exists.
            if (calculatorWindow_->control().status() == debugger::RunControl::Status::Paused)
                next = calculatorWindow_->control().pc();
        }
        std::set<std::int64_t> breakpoints;
        for (const std::uint16_t address : sourceWindow_->breakpointAddresses())
            breakpoints.insert(address);
        listing_->setRunMarks(next ? std::optional<std::int64_t>(*next) : std::nullopt, std::move(breakpoints));
    });
}

void Form1::runProgram()
{
    if (!sourceWindow_)
        return; // the tables are not loaded
    if (!calculatorWindow_)
        buildCalculatorWindow();
    // The labels of the program as it is now name the stack and memory.
    sourceWindow_->refresh();
    std::map<std::uint16_t, std::string> labels;
    const SourceDocument& document = sourceWindow_->state().document();
    for (const auto& [label, line] : document.labelLines)
        labels.emplace(static_cast<std::uint16_t>(ProgramOrigin + document.lines[line].offset), label);
    calculatorWindow_->setLabels(std::move(labels));
    // The name comes from the variable name read from a file, then from the file's base name, and
    // is empty for a new program.
    const QString name = !programName_.empty()    ? fromBytes(programName_)
                         : programFile_.isEmpty() ? QString()
                                                  : QFileInfo(programFile_).completeBaseName();
    calculatorWindow_->show();
    calculatorWindow_->raise();
    calculatorWindow_->activateWindow();
    calculatorWindow_->runProgram(Text3->toPlainText(), name);
}

// An empty next means the run is not stopped at an instruction, which clears the listing's
// next-instruction mark and the Source window's highlight.
void Form1::showRunMarks(std::optional<std::uint16_t> next)
{
    std::set<std::int64_t> breakpoints;
    for (const std::uint16_t address : sourceWindow_->breakpointAddresses())
        breakpoints.insert(address);
    listing_->setRunMarks(next ? std::optional<std::int64_t>(*next) : std::nullopt, std::move(breakpoints));
    sourceWindow_->showExecutionAt(next);
    if (next) {
        // rowAt gives -1 when no row starts at that address, for example mid-instruction, and then
        // the listing is not scrolled.
        const int row = listing_->rowAt(*next);
        if (row >= 0)
            ListView1->scrollTo(listing_->index(row, 0));
    }
}

void Form1::goToAddress(std::uint16_t address)
{
    // Addresses below ProgramOrigin lie outside the program and are ignored.
    if (!sourceWindow_ || address < ProgramOrigin)
        return;
    const std::uint32_t offset = address - static_cast<std::uint32_t>(ProgramOrigin);
    sourceWindow_->showWindow();
    // The offset must fall inside the program, taken here as program().size() / 2. For example, a
    // size of 10 admits offsets 0 to 4; anything past that only shows the window.
    if (sourceWindow_->state().lineCount() == 0 || offset >= sourceWindow_->state().program().size() / 2)
        return;
    sourceWindow_->selectLine(sourceWindow_->state().document().lineOf(offset));
    const int row = listing_->rowAt(address);
    if (row >= 0)
        ListView1->scrollTo(listing_->index(row, 0));
}

} // namespace quorvel
