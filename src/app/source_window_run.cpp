// The Source window's side of running a program in the calculator window:
// F5 runs it, F9 sets or clears a breakpoint on the caret's line (a red dot
// in the margin, saved with the marks), and the instruction about to run is
// highlighted while the program is paused.

#include "app/source_window.h"

#include "simulator/simulator.h"

#include <QAction>
#include <QPainter>
#include <QTextBlock>

namespace quorvel {

void SourceWindow::buildRunActions()
{
    // Both actions take window-wide shortcuts and are added to the window itself, so F9 and F5
    // work from any control in it, not only from a menu that shows them.
    breakpointAction = new QAction(QStringLiteral("Toggle Breakpoint"), this);
    breakpointAction->setShortcut(QKeySequence(Qt::Key_F9));
    breakpointAction->setShortcutContext(Qt::WindowShortcut);
    breakpointAction->setShortcutVisibleInContextMenu(true);
    addAction(breakpointAction);
    connect(breakpointAction, &QAction::triggered, this, &SourceWindow::toggleBreakpointAtCaret);
    runAction = new QAction(QStringLiteral("Run"), this);
    runAction->setShortcut(QKeySequence(Qt::Key_F5));
    runAction->setShortcutContext(Qt::WindowShortcut);
    runAction->setShortcutVisibleInContextMenu(true);
    addAction(runAction);
    // Run does nothing here but re-emit runRequested; whatever is connected to that signal does
    // the running.
    connect(runAction, &QAction::triggered, this, &SourceWindow::runRequested);
}

std::set<std::uint16_t> SourceWindow::breakpointAddresses() const
{
    // Breakpoints are kept as offsets from simulator::ProgramStart and turned back into addresses
    // here, so offset 3 becomes ProgramStart + 3.
    std::set<std::uint16_t> addresses;
    for (const std::uint32_t offset : breakpoints_)
        addresses.insert(static_cast<std::uint16_t>(simulator::ProgramStart + offset));
    return addresses;
}

void SourceWindow::toggleBreakpointAt(std::uint16_t address)
{
    // Addresses before the program start or past its last cell are ignored. The bound halves
    // program().size(), so with 20 entries only offsets 0 to 9 are accepted.
    if (address < simulator::ProgramStart)
        return;
    const std::uint32_t offset = address - simulator::ProgramStart;
    if (offset >= state_.program().size() / 2)
        return;
    // erase returns 0 when the offset was absent, and only then is it inserted, which makes this a
    // toggle.
    if (!breakpoints_.erase(offset))
        breakpoints_.insert(offset);
    // The viewport, the margin and the editor are all repainted so the dot appears or disappears
    // at once; breakpointsChanged lets listeners read breakpointAddresses again.
    text->viewport()->update();
    text->updateMargin();
    text->update();
    emit breakpointsChanged();
}

void SourceWindow::toggleBreakpointAtCaret()
{
    // Nothing is set while unassembled edits stand, since the lines in the text may no longer
    // match the state's lines and their offsets.
    if (edited_ || state_.lineCount() == 0)
        return;
    const auto line = static_cast<std::uint32_t>(text->textCursor().blockNumber());
    if (line >= state_.lineCount())
        return;
    // A line without bytes (a label, a comment) stands for the instruction after it.
    const std::uint32_t offset = state_.document().lines[line].offset;
    // A label or comment after the last instruction carries the offset just past the program's
    // end, so there is nothing to stop at.
    if (offset >= state_.program().size() / 2) {
        setStatus(QStringLiteral("No instruction on this line or after it to stop at."));
        return;
    }
    toggleBreakpointAt(static_cast<std::uint16_t>(simulator::ProgramStart + offset));
}

void SourceWindow::showExecutionAt(std::optional<std::uint16_t> address)
{
    // An empty address clears the highlight. The caret jumps only when executionLine finds a line,
    // which it never does while the text is edited.
    executionAddress_ = address;
    showLineHighlight();
    const int line = executionLine();
    if (line >= 0) {
        const QTextBlock block = text->document()->findBlockByNumber(line);
        QTextCursor cursor(block);
        text->setTextCursor(cursor);
        text->ensureCursorVisible();
    }
    text->update();
}

int SourceWindow::executionLine() const
{
    // Returns -1 when nothing is paused, the text is edited, there are no lines, or the address
    // lies outside the program.
    if (!executionAddress_ || edited_ || state_.lineCount() == 0 || *executionAddress_ < simulator::ProgramStart)
        return -1;
    const std::uint32_t offset = *executionAddress_ - simulator::ProgramStart;
    if (offset >= state_.program().size() / 2)
        return -1;
    return static_cast<int>(state_.document().lineOf(offset));
}

QList<QTextEdit::ExtraSelection> SourceWindow::executionSelection() const
{
    const int line = executionLine();
    if (line < 0)
        return {};
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(text->document()->findBlockByNumber(line));
    selection.format.setBackground(QColor(0xFF, 0xD0, 0x40));
    // The background spans the whole line width, not only its characters.
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    return {selection};
}

void SourceWindow::paintBreakpoints(QPainter& painter, std::uint32_t line, int top, int height) const
{
    const SourceLine& shown = state_.document().lines[line];
    // The marker is the line height less 4, capped at 10 pixels: a height of 16 gives 10, and a
    // height of 12 gives 8.
    const int size = std::min(height - 4, 10);
    // Only lines holding bytes get a dot, so a label line sharing the next instruction's offset
    // does not show a second one.
    if (shown.length > 0 && breakpoints_.count(shown.offset)) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xD0, 0x20, 0x20));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(2, top + (height - size) / 2, size, size);
        painter.restore();
    }
    // The arrow is a right-pointing triangle drawn after the dot, so it sits on top of it. save
    // and restore keep the painter's settings for the rest of the margin.
    if (static_cast<int>(line) == executionLine()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xE0, 0xA0, 0x00));
        painter.setPen(Qt::NoPen);
        const int middle = top + height / 2;
        const QPointF arrow[] = {{2.0, middle - size / 2.0}, {2.0 + size, double(middle)}, {2.0, middle + size / 2.0}};
        painter.drawPolygon(arrow, 3);
        painter.restore();
    }
}

} // namespace quorvel
