#pragma once

#include "app/dialogs.h"
#include "assembler/assembler.h"
#include "decompiler/program_digits.h"
#include "analysis/marks_file.h"
#include "source/source_view_state.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class QAction;
class QLabel;
class QPainter;
class QTimer;

namespace quorvel {

class SourceHighlighter;
class SourceWindow;

// The source text with a margin of addresses; edits, clicks and tooltips go to the window.
class SourceEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit SourceEditor(SourceWindow& window);

    int marginWidth() const;
    // Makes room for the margin at the width the font needs.
    void updateMargin();
    void paintMargin(QPaintEvent* event);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    SourceWindow& window_;
    QWidget* margin_ = nullptr;
};

// "Source — NAME": the program as assembler source beside the listing, with
// code and data told apart by the flow, following the program text as it is
// typed. Clicking a line selects its digits in the program box; the caret in
// the program box shows its line here. The user marks lines as code or data,
// renames labels and adds comments (with undo), and may edit the source and
// assemble it back into the program text.
class SourceWindow : public QWidget {
    Q_OBJECT

public:
    // programBox is the main window's program text; tables and dialogs outlive the window.
    SourceWindow(const SourceTables& tables, QPlainTextEdit* programBox, Dialogs& dialogs,
                 QWidget* parent = nullptr);
    ~SourceWindow() override;

    // The program's name for the title; empty for "Untitled".
    void setProgramName(const QString& name);
    // Shows the window, up to date, and brings it forward.
    void showWindow();
    // Writes the source again from the program text now (it does so by
    // itself after a short pause in typing).
    void refresh();

    // The marks file beside a program file, the record of the program
    // variable named: read when the program is opened, written when it is
    // saved. A record made for other bytes is reported, kept aside in the
    // file at the next save (never overwritten), and of it what still fits is
    // offered. Source edits saved unassembled open as they were left.
    void loadMarksBeside(const QString& programFile, const QString& variable = {});
    bool saveMarksBeside(const QString& programFile, const QString& variable = {});

    // Whether the text holds edits not yet assembled into the program.
    bool hasUnassembledEdits() const { return edited_; }
    // Before such edits would be lost (what: "closing", "opening another
    // file"): asks "Assemble and Save", "Discard" or "Cancel". A source with
    // errors can be kept unassembled in the marks file. False to stop.
    bool settleEdits(const QString& what);

    // The source lines: first and last selected, the one holding the caret.
    std::pair<std::uint32_t, std::uint32_t> selectedLines() const;
    void selectLine(std::uint32_t line);
    // The corrections, on the selected lines or the label at the caret.
    void markSelection(MarkKind kind);
    void clearSelectionMarks();
    void renameLabelAtCaret();
    void commentSelection();
    void removeComment();
    void undoMarks();
    void redoMarks();
    void goToDefinitionAtCaret();
    void goBack();
    // Assembles the source as it stands in the window into the program text.
    void assembleIntoProgram();
    // Puts the source back as the program's, dropping the edits.
    void revertEdits();

    // What is shown, for the tests.
    const SourceViewState& state() const { return state_; }
    bool edited() const { return edited_; }
    QString status() const;
    // The source line highlighted for the program box's caret, or -1.
    int highlightedLine() const { return highlightedLine_; }
    // The assembler's errors as underlined in the text: line (0-based), message.
    const std::vector<std::pair<int, QString>>& shownErrors() const { return shownErrors_; }
    QString toolTipAt(const QPoint& viewportPosition) const;

    // The assembler run by Assemble; by default the program's own.
    std::function<assembler::Result(std::string_view source)> assembleSource;
    // Run by Ctrl+S: saves the program (and so the marks); whether it was saved.
    std::function<bool()> saveProgram;

    // Running in the calculator window (source_window_run.cpp): breakpoints,
    // kept with the marks, F9 on a line, a dot in the margin; the line of the
    // instruction about to run while a program is paused.
    std::set<std::uint16_t> breakpointAddresses() const;
    void toggleBreakpointAt(std::uint16_t address);
    void toggleBreakpointAtCaret();
    void showExecutionAt(std::optional<std::uint16_t> address);
    // The line highlighted as the next to run, or -1.
    int executionLine() const;

signals:
    void breakpointsChanged();
    void runRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class SourceEditor;
    // Tests, benchmarks and the screenshot program reach the controls through it.
    friend class SourceWindowAccess;

    QAction* breakpointAction = nullptr;
    QAction* runAction = nullptr;

    SourceEditor* text = nullptr;
    QAction* markActions[5] = {};
    QAction* clearMarksAction = nullptr;
    QAction* renameAction = nullptr;
    QAction* commentAction = nullptr;
    QAction* removeCommentAction = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* definitionAction = nullptr;
    QAction* backAction = nullptr;
    QAction* assembleAction = nullptr;
    QAction* revertAction = nullptr;
    QAction* saveAction = nullptr;

    void buildActions();
    void buildRunActions();
    QList<QTextEdit::ExtraSelection> executionSelection() const;
    void paintBreakpoints(QPainter& painter, std::uint32_t line, int top, int height) const;
    void readProgramBox();
    // Shows the state's source, changing only the lines that differ.
    void showSource();
    void sourceClicked();
    void programCaretMoved();
    void textEdited();
    void setStatus(const QString& text);
    void updateActions();
    void updateTitle();
    void jumpTo(const std::string& label);
    bool refuseWhileEdited();
    void showLineHighlight();
    void showErrors(const std::vector<assembler::Error>& errors);
    // Puts the state's program digits into the program box, as one undo step.
    void putProgramDigits();

    SourceViewState state_;
    QPlainTextEdit* programBox_;
    // The program box's text as last read: its digits and where each stands
    // among the blanks and line breaks the user keeps between them.
    ProgramDigits programText_;
    Dialogs& dialogs_;
    SourceHighlighter* highlighter_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* followTimer_ = nullptr;
    QString programName_;
    bool showing_ = false;   // the text is being set from the program
    bool selecting_ = false; // the program box's selection is being set from here
    bool edited_ = false;
    // The edits as last saved unassembled with the marks: kept, nothing to ask about.
    QString savedUnassembled_;
    // The marks file's record as read at open or last written: the one a save may replace.
    std::optional<MarksRecord> previousRecord_;
    QString previousMarksFile_;
    int highlightedLine_ = -1;
    std::vector<std::pair<int, QString>> shownErrors_;
    QList<QTextEdit::ExtraSelection> errorSelections_;
    std::set<std::uint32_t> breakpoints_; // offsets
    std::optional<std::uint16_t> executionAddress_;
};

} // namespace quorvel
