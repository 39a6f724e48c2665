/*
 * Shows the program's bytes as assembler source beside the program text box and lets the user
 * correct it. Marks, labels and comments go through state_ and are redrawn by showSource, while
 * free edits to the text set edited_ until they are assembled back into the program box or
 * reverted. refresh reads the program box into programText_ and state_, then rewrites only the
 * source lines that changed. Clicks on source lines select the matching digits in the program box,
 * and caret moves there highlight the matching source line. Marks are loaded from and saved to a
 * file beside the program, together with any edits left unassembled.
 */
#include "app/source_window.h"

#include "analysis/marks_file.h"
#include "app/latin1.h"
#include "core/file_read.h"
#include "files/program_file.h"
#include "files/safe_write.h"
#include "source/assembled_program.h"
#include "source/source_lexer.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

// Typing pauses shorter than this do not write the source again.
constexpr int FollowPauseMs = 20;

// Window title prefix; updateTitle appends the program name and the edited state.
const QString Title = QStringLiteral("Source");

// The source, comments and names are UTF-8; the program text is hex digits.
QString text8(const std::string& text) { return QString::fromStdString(text); }

// Builds a highlighter format. Italic is always set, true or false, while the weight is set only
// for bold.
QTextCharFormat charFormat(const QColor& colour, bool bold = false, bool italic = false)
{
    QTextCharFormat f;
    f.setForeground(colour);
    if (bold)
        f.setFontWeight(QFont::Bold);
    f.setFontItalic(italic);
    return f;
}

} // namespace

// ---- Colours ----------------------------------------------------------------------

// Labels, instructions, data, names and comments each in a colour of their
// own; which piece of a line is which, the lexer says.
class SourceHighlighter : public QSyntaxHighlighter {
public:
    explicit SourceHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

    // The names of the source about to be shown. Lines are coloured as they
    // come in; a line that stays the same keeps its colours, since a name
    // that changes what it is changes the text of the lines that use it.
    void setNamesOf(const SourceViewState& state) { lexer_.setNamesOf(state); }

    // Made once per highlighter; formatOf returns them by reference for every token.
    const QTextCharFormat label = charFormat(QColor(0, 0, 160), true);
    const QTextCharFormat instruction = charFormat(QColor(112, 0, 112));
    const QTextCharFormat data = charFormat(QColor(150, 75, 0));
    const QTextCharFormat name = charFormat(QColor(0, 120, 120));
    const QTextCharFormat comment = charFormat(QColor(0, 128, 0), false, true);

protected:
    // Each block is one source line. The lexer splits its UTF-8 bytes into tokens, and each
    // token's byte span is turned into the block's UTF-16 positions before setFormat.
    void highlightBlock(const QString& line) override
    {
        const QByteArray utf8 = line.toUtf8();
        const std::vector<SourceToken> tokens =
            lexer_.tokens(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        if (utf8.size() == line.size()) { // ASCII: a byte is a unit
            for (const SourceToken& token : tokens)
                setFormat(static_cast<int>(token.start), static_cast<int>(token.length), formatOf(token.kind));
            return;
        }
        // The lexer counts UTF-8 bytes; the block counts UTF-16 units.
        std::vector<int> unitAt(static_cast<std::size_t>(utf8.size()) + 1);
        // unitAt maps a byte offset to a UTF-16 position. For "é:", bytes C3 A9 3A, unitAt becomes
        // 0, 1, 1, 2, the last entry being the end of the line.
        int unit = 0;
        for (qsizetype byte = 0; byte < utf8.size(); ++byte) {
            unitAt[static_cast<std::size_t>(byte)] = unit;
            const auto c = static_cast<unsigned char>(utf8[byte]);
            if ((c & 0xC0) != 0x80) // a sequence's first byte: four-byte ones are two units
                unit += c >= 0xF0 ? 2 : 1;
        }
        // The end entry lets a token that runs to the end of the line map its end.
        unitAt.back() = unit;
        for (const SourceToken& token : tokens) {
            // The length in units is mapped end minus mapped start, so a token of two-byte
            // characters covers half as many units as bytes.
            const int from = unitAt[token.start];
            setFormat(from, unitAt[token.start + token.length] - from, formatOf(token.kind));
        }
    }

private:
    // Directives share the instruction format, and so does any kind the switch does not name.
    const QTextCharFormat& formatOf(SourceToken::Kind kind) const
    {
        switch (kind) {
        case SourceToken::Kind::Label: return label;
        case SourceToken::Kind::Name: return name;
        case SourceToken::Kind::Data: return data;
        case SourceToken::Kind::Comment: return comment;
        case SourceToken::Kind::Instruction:
        case SourceToken::Kind::Directive: break;
        }
        return instruction;
    }

    // Holds the names given by setNamesOf between lines; highlightBlock asks it for each line's
    // tokens.
    SourceLexer lexer_;
};

// ---- The text and its margin ------------------------------------------------------

namespace {

// The strip to the left of the source text. It takes its width from the editor and hands its
// painting back to it, so the editor and the window decide what appears there.
class Margin : public QWidget {
public:
    explicit Margin(SourceEditor* editor) : QWidget(editor), editor_(editor) {}
    QSize sizeHint() const override { return {editor_->marginWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { editor_->paintMargin(event); }

private:
    SourceEditor* editor_;
};

} // namespace

// Keeps the margin in step with the text: a scroll moves its pixels by the same dy, and any other
// update repaints the band of the margin that the text repainted.
SourceEditor::SourceEditor(SourceWindow& window) : QPlainTextEdit(&window), window_(window)
{
    margin_ = new Margin(this);
    updateMargin();
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy)
            margin_->scroll(0, dy);
        else
            margin_->update(0, rect.y(), margin_->width(), rect.height());
    });
}

// The viewport is pushed right by the margin's width, and the margin fills that space over the
// contents rectangle's height. Call it after any font change, since the width follows the font.
void SourceEditor::updateMargin()
{
    setViewportMargins(marginWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    margin_->setGeometry(QRect(area.left(), area.top(), marginWidth(), area.height()));
}

// Measured on a fixed sample string in the current font, plus 10 pixels of room.
int SourceEditor::marginWidth() const { return fontMetrics().horizontalAdvance(QStringLiteral("9D95h")) + 10; }

// The base class lays out the viewport first, then the margin's height is matched to the new
// contents rectangle.
void SourceEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    margin_->setGeometry(QRect(area.left(), area.top(), marginWidth(), area.height()));
}

// Paints only the blocks that meet the exposed rectangle, from the first visible block downward,
// each at its laid-out top in viewport coordinates. Breakpoints and addresses are drawn only while
// edited_ is clear, since free edits break the match between block numbers and state_'s lines.
void SourceEditor::paintMargin(QPaintEvent* event)
{
    QPainter painter(margin_);
    painter.fillRect(event->rect(), QColor(240, 240, 240));
    painter.setPen(QColor(110, 110, 110));
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    // contentOffset turns the block's document geometry into viewport pixels, which the margin
    // shares vertically.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && !window_.edited_) {
            window_.paintBreakpoints(painter, static_cast<std::uint32_t>(block.blockNumber()), top, height);
            // Lines with no address get none; an address is drawn as four upper-case hex digits,
            // so 0x1A2 shows as 01A2.
            if (const auto address = window_.state_.addressOf(static_cast<std::uint32_t>(block.blockNumber())))
                painter.drawText(0, top, margin_->width() - 5, height, Qt::AlignRight | Qt::AlignVCenter,
                                 QStringLiteral("%1").arg(*address, 4, 16, QLatin1Char('0')).toUpper());
        }
        top += height;
        block = block.next();
    }
}

// Tool tips come from the window's toolTipAt, and an empty answer hides any tip already showing.
bool SourceEditor::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Mapped from global coordinates into the viewport, because toolTipAt passes the point to
        // cursorForPosition.
        const QString tip = window_.toolTipAt(viewport()->mapFromGlobal(help->globalPos()));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QPlainTextEdit::event(event);
}

// Acts after the base class has moved the caret, so the window reads the clicked place. A
// Ctrl+click jumps to the definition, and a plain left click selects the line's digits in the
// program box.
void SourceEditor::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        window_.goToDefinitionAtCaret();
        return;
    }
    window_.sourceClicked();
}

// While edited_ is set, Undo and Redo fall through to the editor's own text undo.
void SourceEditor::keyPressEvent(QKeyEvent* event)
{
    // Undo and redo go to the marks while the text is the program's own.
    if (!window_.edited_ && event->matches(QKeySequence::Undo)) {
        window_.undoMarks();
        return;
    }
    if (!window_.edited_ && event->matches(QKeySequence::Redo)) {
        window_.redoMarks();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Builds the menu with the window's actions ahead of the standard ones, in groups split by
// separators, and runs it modally. The menu and the separators parented to it are deleted
// afterwards, while the window's actions stay, since the window is their parent.
void SourceEditor::contextMenuEvent(QContextMenuEvent* event)
{
    // The corrections apply to the line clicked when it is not in the selection.
    const QTextCursor clicked = cursorForPosition(viewport()->mapFromGlobal(event->globalPos()));
    // A right click inside the selection keeps it, so corrections apply to every selected line; a
    // click outside it moves the caret to the clicked line first.
    const auto [first, last] = window_.selectedLines();
    const auto line = static_cast<std::uint32_t>(clicked.blockNumber());
    if (line < first || line > last)
        setTextCursor(clicked);
    QMenu* menu = createStandardContextMenu();
    QList<QAction*> ours;
    // The five mark actions made in buildActions, in their menu order.
    for (QAction* action : window_.markActions)
        ours << action;
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    auto* separator2 = new QAction(menu);
    separator2->setSeparator(true);
    auto* separator3 = new QAction(menu);
    separator3->setSeparator(true);
    ours << window_.clearMarksAction << separator << window_.renameAction << window_.commentAction
         << window_.removeCommentAction << window_.definitionAction << window_.backAction << separator2
         << window_.undoAction << window_.redoAction << window_.assembleAction << window_.revertAction << separator3;
    // The last entry is a fresh action made a separator, which divides the window's entries from
    // the standard ones.
    ours << window_.breakpointAction << window_.runAction << new QAction(menu);
    ours.back()->setSeparator(true);
    // value(0) is null for an empty menu, in which case the actions are appended.
    menu->insertActions(menu->actions().value(0), ours);
    // exec returns only when the menu closes, so the menu is deleted here rather than on close.
    menu->exec(event->globalPos());
    delete menu;
}

// ---- The window ------------------------------------------------------------------------

SourceWindow::SourceWindow(const SourceTables& tables, QPlainTextEdit* programBox, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(tables), programBox_(programBox), dialogs_(dialogs)
{
    // Sets up the editor, highlighter and status line, then the links that keep the source
    // following the program box. A change there restarts a short single-shot timer, so refresh
    // runs once typing pauses, and only while this window is shown.
    setObjectName(QStringLiteral("SourceWindow"));
    resize(620, 640);
    text = new SourceEditor(*this);
    QFont face(QStringLiteral("Liberation Mono"));
    face.setStyleHint(QFont::Monospace);
    face.setPixelSize(13);
    text->setFont(face);
    // Tab stops every eight spaces of the monospaced face.
    text->setTabStopDistance(QFontMetricsF(face).horizontalAdvance(QLatin1Char(' ')) * 8);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Called again after setFont, since the margin width follows the font's metrics.
    text->updateMargin();
    highlighter_ = new SourceHighlighter(text->document());
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(text, 1);
    layout->addWidget(status_);

    // Each change restarts the timer, so refresh runs FollowPauseMs after the last keystroke
    // rather than once per keystroke.
    followTimer_ = new QTimer(this);
    followTimer_->setSingleShot(true);
    followTimer_->setInterval(FollowPauseMs);
    connect(followTimer_, &QTimer::timeout, this, &SourceWindow::refresh);
    connect(programBox_, &QPlainTextEdit::textChanged, this, [this] {
        if (isVisible())
            followTimer_->start();
    });
    connect(programBox_, &QPlainTextEdit::cursorPositionChanged, this, &SourceWindow::programCaretMoved);
    // showSource, revertEdits and loadMarksBeside set showing_ while they write, so only the
    // user's own typing marks the source as edited. Changes that remove and add nothing are
    // ignored too.
    connect(text->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (!showing_ && (removed || added))
            textEdited();
    });
    connect(text, &QPlainTextEdit::cursorPositionChanged, this, [this] { updateActions(); });

    // The command table is captured by pointer, so tables must outlive the window. The name set is
    // an empty one, made once and shared by every call.
    assembleSource = [commands = &tables.commands](std::string_view source) {
        static const EquateSet NoNames;
        return assembler::assemble(source, *commands, NoNames);
    };
    // buildActions ends in updateActions, which reads state_, so it runs after state_ and the
    // editor are ready.
    buildActions();
    updateTitle();
}

SourceWindow::~SourceWindow() = default;

void SourceWindow::buildActions()
{
    // Each action is a window shortcut added to the window, so its keys work anywhere in it, and
    // it shows its keys in context menus.
    const auto action = [this](const QString& name, const QKeySequence& keys, auto slot) {
        auto* made = new QAction(name, this);
        made->setShortcut(keys);
        made->setShortcutContext(Qt::WindowShortcut);
        made->setShortcutVisibleInContextMenu(true);
        addAction(made);
        connect(made, &QAction::triggered, this, slot);
        return made;
    };
    // The five mark kinds in menu order; markActions[i] follows this order.
    const std::pair<MarkKind, QString> kinds[] = {{MarkKind::Code, QStringLiteral("Mark as Code")},
                                                  {MarkKind::Bytes, QStringLiteral("Mark as Bytes")},
                                                  {MarkKind::Words, QStringLiteral("Mark as Words")},
                                                  {MarkKind::Text, QStringLiteral("Mark as Text")},
                                                  {MarkKind::Fill, QStringLiteral("Mark as Fill")}};
    for (int i = 0; i < 5; ++i) {
        const MarkKind kind = kinds[i].first;
        markActions[i] = action(kinds[i].second, {}, [this, kind] { markSelection(kind); });
    }
    clearMarksAction = action(QStringLiteral("Clear Marks"), {}, &SourceWindow::clearSelectionMarks);
    renameAction = action(QStringLiteral("Rename Label…"), QKeySequence(Qt::Key_F2), &SourceWindow::renameLabelAtCaret);
    commentAction = action(QStringLiteral("Comment…"), QKeySequence(Qt::CTRL | Qt::Key_Semicolon),
                           &SourceWindow::commentSelection);
    removeCommentAction = action(QStringLiteral("Remove Comment"), {}, &SourceWindow::removeComment);
    definitionAction =
        action(QStringLiteral("Go to Definition"), QKeySequence(Qt::Key_F12), &SourceWindow::goToDefinitionAtCaret);
    backAction = action(QStringLiteral("Back"), QKeySequence(Qt::ALT | Qt::Key_Left), &SourceWindow::goBack);
    undoAction = action(QStringLiteral("Undo Mark"), {}, &SourceWindow::undoMarks);
    redoAction = action(QStringLiteral("Redo Mark"), {}, &SourceWindow::redoMarks);
    assembleAction =
        action(QStringLiteral("Assemble into Program"), QKeySequence(Qt::CTRL | Qt::Key_Return), &SourceWindow::assembleIntoProgram);
    // Ctrl with either Return or the keypad Enter assembles.
    assembleAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    revertAction = action(QStringLiteral("Revert Edits"), {}, &SourceWindow::revertEdits);
    // Save runs the saveProgram callback, if one has been set.
    saveAction = action(QStringLiteral("Save Program and Marks"), QKeySequence::Save, [this] {
        if (saveProgram)
            saveProgram();
    });
    // updateActions runs after every action it enables exists.
    buildRunActions();
    updateActions();
}

void SourceWindow::setProgramName(const QString& name)
{
    programName_ = name;
    updateTitle();
}

// For example "Source — prog (edited)", with "Untitled" when no name is set.
void SourceWindow::updateTitle()
{
    setWindowTitle(Title + QStringLiteral(" — ") +
                   (programName_.isEmpty() ? QStringLiteral("Untitled") : programName_) +
                   (edited_ ? QStringLiteral(" (edited)") : QString()));
}

// Refreshes first, so the window opens on the current program.
void SourceWindow::showWindow()
{
    refresh();
    show();
    raise();
    activateWindow();
}

// Stopping the timer keeps a pending follow from repeating this work. While edited_ is set, only
// the program is read again: the typed text stays as it is, and no line is highlighted.
void SourceWindow::refresh()
{
    followTimer_->stop();
    readProgramBox();
    if (!edited_) {
        showSource();
        programCaretMoved();
    }
}

// programText_ maps between digit counts and positions in the box's text, and state_ gets the same
// bytes to rebuild its source.
void SourceWindow::readProgramBox()
{
    const std::string text = toBytes(programBox_->toPlainText());
    programText_ = ProgramDigits(text);
    state_.setProgram(text);
}

// Writes state_'s lines into the editor with showing_ set, so the writes do not count as user
// edits, then renews the status, line highlight, actions and viewport.
void SourceWindow::showSource()
{
    const SourceDocument& document = state_.document();
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(document.lines.size()));
    for (std::uint32_t i = 0; i < state_.lineCount(); ++i)
        lines << text8(std::string(state_.lineText(i)));
    // Set before any line is written, because each written line is coloured at once.
    highlighter_->setNamesOf(state_);
    // Only the lines that differ are replaced: a keystroke changes a few, and
    // the caret, the scroll position and the colours of the rest stay.
    QTextDocument* shown = text->document();
    const int oldCount = shown->blockCount();
    const int newCount = static_cast<int>(lines.size());
    // The result is one run of lines: the first changed line, how many old lines go and how many
    // new ones come. Old A B C against new A X C gives first 1, removed 1, added 1.
    const ChangedLines changed = changedLines(
        static_cast<std::size_t>(oldCount), static_cast<std::size_t>(newCount), [&](std::size_t before, std::size_t after) {
            return shown->findBlockByNumber(static_cast<int>(before)).text() == lines[static_cast<qsizetype>(after)];
        });
    const int first = static_cast<int>(changed.first);
    // oldLast below first means no old line goes, and newLast below first means no new line comes;
    // for example first 3 and removed 0 give oldLast 2.
    const int oldLast = first + static_cast<int>(changed.removed) - 1;
    const int newLast = first + static_cast<int>(changed.added) - 1;
    showing_ = true;
    // An empty editor or an empty new source is replaced whole, which also covers the first
    // showing.
    if (shown->isEmpty() || newCount == 0) {
        text->setPlainText(lines.join(QLatin1Char('\n')));
    } else if (oldLast >= first || newLast >= first) {
        // Undo is off during the replacement, so the user's Undo in the editor does not step into
        // these program-made changes.
        shown->setUndoRedoEnabled(false);
        QTextCursor cursor(shown);
        const QString replacement = lines.mid(first, newLast - first + 1).join(QLatin1Char('\n'));
        // The position of a block's last text character, just before its paragraph separator.
        const auto endOf = [shown](int block) {
            const QTextBlock found = shown->findBlockByNumber(block);
            return found.position() + found.length() - 1;
        };
        // When lines both go and come, the old run's text, from its first block's start to its
        // last block's end, is overwritten with the new lines.
        if (oldLast >= first && newLast >= first) {
            cursor.setPosition(shown->findBlockByNumber(first).position());
            cursor.setPosition(endOf(oldLast), QTextCursor::KeepAnchor);
            cursor.insertText(replacement);
        } else if (newLast >= first) { // lines came, none went
            // Before an existing block, the new lines go in followed by a break. At the end there
            // is no block to stand before, so the break goes after the last old line instead.
            if (first < oldCount) {
                cursor.setPosition(shown->findBlockByNumber(first).position());
                cursor.insertText(replacement + QLatin1Char('\n'));
            } else {
                cursor.setPosition(endOf(oldCount - 1));
                cursor.insertText(QLatin1Char('\n') + replacement);
            }
        } else if (oldLast + 1 < oldCount) { // lines went, none came
            cursor.setPosition(shown->findBlockByNumber(first).position());
            cursor.setPosition(shown->findBlockByNumber(oldLast + 1).position(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else {
            // The removed lines are the last ones, so removal starts at the end of the line before
            // them and takes the break leading into them, since no following line is left.
            cursor.setPosition(endOf(first - 1));
            cursor.setPosition(endOf(oldLast), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        shown->setUndoRedoEnabled(true);
    }
    showing_ = false;
    // Any earlier status message is replaced by state_'s problem text.
    setStatus(text8(state_.problem()));
    showLineHighlight();
    updateActions();
    text->viewport()->update();
}

void SourceWindow::setStatus(const QString& message) { status_->setText(message); }

QString SourceWindow::status() const { return status_->text(); }

// Marks, comments, renaming and mark undo act on state_'s lines, so they are off while the text is
// edited. Revert is on only then, and Back depends only on the jump history.
void SourceWindow::updateActions()
{
    const bool own = !edited_;
    for (QAction* action : markActions)
        action->setEnabled(own);
    clearMarksAction->setEnabled(own);
    renameAction->setEnabled(own);
    commentAction->setEnabled(own);
    removeCommentAction->setEnabled(own);
    undoAction->setEnabled(own && state_.canUndo());
    redoAction->setEnabled(own && state_.canRedo());
    backAction->setEnabled(state_.canGoBack());
    revertAction->setEnabled(edited_);
}

// ---- Navigation ------------------------------------------------------------------------

std::pair<std::uint32_t, std::uint32_t> SourceWindow::selectedLines() const
{
    // The block numbers of the selection's ends, which are source line numbers since each line is
    // one block. With no selection both are the caret's line.
    const QTextCursor cursor = text->textCursor();
    const QTextDocument* document = text->document();
    const int first = document->findBlock(cursor.selectionStart()).blockNumber();
    int last = document->findBlock(cursor.selectionEnd()).blockNumber();
    // A selection that ends at the start of a line does not take that line.
    if (cursor.hasSelection() && last > first && document->findBlock(cursor.selectionEnd()).position() == cursor.selectionEnd())
        --last;
    return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)};
}

// Moves the source caret to the start of line, centres it, and selects the line's digits in the
// program box; a line past the text does nothing.
void SourceWindow::selectLine(std::uint32_t line)
{
    const QTextBlock block = text->document()->findBlockByNumber(static_cast<int>(line));
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    text->setTextCursor(cursor);
    text->centerCursor();
    sourceClicked();
}

// Selects in the program box the digits behind the current source line. Nothing happens while
// edited_ is set or when the line has no digits.
void SourceWindow::sourceClicked()
{
    if (edited_)
        return;
    std::uint32_t line = selectedLines().first;
    // A label stands for the line it labels.
    if (line < state_.lineCount() && state_.document().lines[line].kind == SourceLine::Kind::Label)
        line = state_.document().lineOf(state_.document().lines[line].offset);
    const std::optional<DigitSpanOfLine> digits = state_.digitsOf(line);
    if (!digits)
        return;
    // Also stops when the span runs past programText_, or when programText_'s length differs from
    // the box's text, as it does once the box has changed since it was read; characterCount counts
    // a final separator, hence the minus one.
    if (digits->start + digits->length > programText_.digitCount() ||
        static_cast<int>(programText_.textLength()) != programBox_->document()->characterCount() - 1)
        return;
    const TextSpan span = programText_.textSpan(digits->start, digits->length);
    // selecting_ stops programCaretMoved, which the caret move below sets off, from moving the
    // highlight to another line.
    selecting_ = true;
    QTextCursor cursor = programBox_->textCursor();
    cursor.setPosition(static_cast<int>(span.start));
    cursor.setPosition(static_cast<int>(span.end()), QTextCursor::KeepAnchor);
    programBox_->setTextCursor(cursor);
    programBox_->ensureCursorVisible();
    selecting_ = false;
    // The highlight goes on the line chosen above, which for a label is the line it labels.
    highlightedLine_ = static_cast<int>(line);
    showLineHighlight();
}

// Follows the program box's caret: its selection start becomes a digit index, state_ maps that to
// a source line, and the line is highlighted and scrolled to when it is off screen.
void SourceWindow::programCaretMoved()
{
    // While the source waits for a pause in typing, its lines are not the
    // program's; the line is marked when it has been written again.
    if (selecting_ || edited_ || !isVisible() || followTimer_->isActive())
        return;
    // digitsBefore turns the selection start, a position in the box's text, into the number of
    // digits before it.
    const std::optional<std::uint32_t> line = state_.lineOfDigit(
        programText_.digitsBefore(static_cast<std::size_t>(programBox_->textCursor().selectionStart())));
    // -1 means no line is highlighted.
    highlightedLine_ = line ? static_cast<int>(*line) : -1;
    showLineHighlight();
    if (line) {
        const QTextBlock block = text->document()->findBlockByNumber(static_cast<int>(*line));
        // Scrolled into view without moving the caret of the source.
        const QRect box = text->cursorRect(QTextCursor(block));
        if (box.top() < 0 || box.bottom() > text->viewport()->height()) {
            QScrollBar* bar = text->verticalScrollBar();
            // A plain text edit's vertical scroll bar counts blocks, which are lines here with
            // wrapping off, so the line lands five lines below the top, or nearer the top at the
            // start.
            bar->setValue(std::max(0, static_cast<int>(*line) - 5));
        }
    }
}

// Rebuilds every extra selection at once, since setExtraSelections replaces the whole set: the
// current-line band (only when not edited), then the error underlines, then the execution mark.
void SourceWindow::showLineHighlight()
{
    QList<QTextEdit::ExtraSelection> selections;
    if (highlightedLine_ >= 0 && !edited_) {
        const QTextBlock block = text->document()->findBlockByNumber(highlightedLine_);
        if (block.isValid()) {
            QTextEdit::ExtraSelection line;
            line.format.setBackground(QColor(255, 246, 190));
            // FullWidthSelection paints the band across the whole width, not only under the text.
            line.format.setProperty(QTextFormat::FullWidthSelection, true);
            line.cursor = QTextCursor(block);
            selections << line;
        }
    }
    selections << errorSelections_ << executionSelection();
    text->setExtraSelections(selections);
}

// Jumps to the label's definition, first noting the current line so Back returns to it; an unknown
// name only sets the status.
void SourceWindow::jumpTo(const std::string& label)
{
    const std::optional<std::uint32_t> line = state_.definitionOf(label);
    if (!line) {
        setStatus(QStringLiteral("\"%1\" is not a label of this program.").arg(text8(label)));
        return;
    }
    state_.noteJumpFrom(selectedLines().first);
    selectLine(*line);
    updateActions();
}

void SourceWindow::goToDefinitionAtCaret()
{
    if (edited_)
        return;
    const QTextCursor cursor = text->textCursor();
    const auto line = static_cast<std::uint32_t>(cursor.blockNumber());
    std::string word = state_.wordAt(line, static_cast<std::uint32_t>(cursor.positionInBlock()));
    // With the caret just after a word, such as at the end of LOOP, the character before it is
    // tried.
    if (word.empty() && cursor.positionInBlock() > 0)
        word = state_.wordAt(line, static_cast<std::uint32_t>(cursor.positionInBlock() - 1));
    if (!word.empty())
        jumpTo(word);
}

// Moves to the line the history gives back, if any, and then renews Back's state.
void SourceWindow::goBack()
{
    if (const std::optional<std::uint32_t> line = state_.back())
        selectLine(*line);
    updateActions();
}

// Error messages come first and show even while edited; descriptions of words need the program's
// own text.
QString SourceWindow::toolTipAt(const QPoint& viewportPosition) const
{
    const QTextCursor cursor = text->cursorForPosition(viewportPosition);
    for (const auto& [line, message] : shownErrors_)
        if (line == cursor.blockNumber())
            return message;
    if (edited_)
        return {};
    // cursorForPosition gives the gap nearest the point; the character under it is the one after or before.
    const QRect caret = text->cursorRect(cursor);
    int column = cursor.positionInBlock();
    // Over the right half of B in "AB", the nearest gap is after B and to the right of the point,
    // so the column steps back to B; over its left half, the gap before B already gives B's
    // column.
    if (viewportPosition.x() < caret.x() && column > 0)
        --column;
    const std::string word = state_.wordAt(static_cast<std::uint32_t>(cursor.blockNumber()),
                                           static_cast<std::uint32_t>(column));
    return text8(state_.describe(word));
}

// ---- Corrections -------------------------------------------------------------------------

bool SourceWindow::refuseWhileEdited()
{
    if (!edited_)
        return false;
    setStatus(QStringLiteral("The source has been edited: assemble it (Ctrl+Enter) or revert the edits first."));
    return true;
}

// Applies the kind to every selected line. state_ answers with a problem text that is empty on
// success, and the source is redrawn only then.
void SourceWindow::markSelection(MarkKind kind)
{
    if (refuseWhileEdited())
        return;
    const auto [first, last] = selectedLines();
    const std::string problem = state_.markLines(first, last, kind);
    setStatus(text8(problem));
    if (problem.empty())
        showSource();
}

void SourceWindow::clearSelectionMarks()
{
    if (refuseWhileEdited())
        return;
    const auto [first, last] = selectedLines();
    const std::string problem = state_.clearMarks(first, last);
    setStatus(text8(problem));
    if (problem.empty())
        showSource();
}

// Takes the word under the caret if it is a label, or else the text before the line's first colon,
// then asks for a new name. Answers are trimmed, and an empty or unchanged answer does nothing.
void SourceWindow::renameLabelAtCaret()
{
    if (refuseWhileEdited())
        return;
    const QTextCursor cursor = text->textCursor();
    const auto line = static_cast<std::uint32_t>(cursor.blockNumber());
    std::string label = state_.wordAt(line, static_cast<std::uint32_t>(cursor.positionInBlock()));
    if (!state_.definitionOf(label)) {
        // On a label's own line the caret may stand after its colon.
        const std::string_view lineText = state_.lineText(line);
        const std::size_t colon = lineText.find(':');
        // For "LOOP: ld a,b" with the caret after the colon, LOOP is tried.
        label = colon == std::string_view::npos ? std::string() : std::string(lineText.substr(0, colon));
    }
    if (!state_.definitionOf(label)) {
        setStatus(QStringLiteral("Put the caret on a label to rename it."));
        return;
    }
    const QString answer =
        dialogs_.askWithText(this, QStringLiteral("Rename Label"),
                             QStringLiteral("New name for %1 (every use follows):").arg(text8(label)), text8(label));
    if (answer.trimmed().isEmpty() || answer.trimmed() == text8(label))
        return;
    // toStdString gives UTF-8, the encoding text8 reads the source's names in.
    const std::string problem = state_.renameLabel(label, answer.trimmed().toStdString());
    setStatus(text8(problem));
    if (problem.empty())
        showSource();
}

void SourceWindow::commentSelection()
{
    if (refuseWhileEdited())
        return;
    // Only the selection's first line gets the comment; the line number shown to the user starts
    // at 1.
    const std::uint32_t line = selectedLines().first;
    const QString answer =
        dialogs_.ask(this, QStringLiteral("Comment"), QStringLiteral("Comment on line %1:").arg(line + 1));
    // A blank answer changes nothing; removeComment is the way to remove a comment.
    if (answer.trimmed().isEmpty())
        return;
    const std::string problem = state_.setComment(line, answer.trimmed().toStdString());
    setStatus(text8(problem));
    if (problem.empty())
        showSource();
}

void SourceWindow::removeComment()
{
    if (refuseWhileEdited())
        return;
    // Setting an empty comment removes the line's comment.
    const std::string problem = state_.setComment(selectedLines().first, {});
    setStatus(text8(problem));
    if (problem.empty())
        showSource();
}

void SourceWindow::undoMarks()
{
    if (refuseWhileEdited() || !state_.canUndo())
        return;
    // When the undone step also changed the program's bytes, they are written back into the
    // program box.
    if (state_.undo())
        putProgramDigits();
    showSource();
}

void SourceWindow::redoMarks()
{
    if (refuseWhileEdited() || !state_.canRedo())
        return;
    if (state_.redo())
        putProgramDigits();
    showSource();
}

// Replaces the box's whole text through one cursor edit, so a single Undo in the box reverts it.
// The change restarts the follow timer when this window is shown, and readProgramBox brings
// programText_ and state_ into step at once.
void SourceWindow::putProgramDigits()
{
    // One step of the program box's undo, as an assembled edit is.
    QTextCursor cursor(programBox_->document());
    cursor.select(QTextCursor::Document);
    // The program text is hex digits, so the Latin-1 conversion keeps it byte for byte.
    cursor.insertText(QString::fromLatin1(state_.program()));
    readProgramBox();
}

// ---- Marks files ---------------------------------------------------------------------------

void SourceWindow::loadMarksBeside(const QString& programFile, const QString& variable)
{
    // Loads the marks file that goes with programFile and checks it against the program, offering
    // the still-fitting part of a stale file. The program box is read first so the check uses the
    // program as it is now.
    readProgramBox();
    const std::filesystem::path path = marksFilePath(programFile.toStdString());
    const QString shownPath = QString::fromStdString(path.string());
    const MarksRead read = readMarksFile(path, state_.program(), variable.toStdString());
    // previousRecord_ holds the file's content in record form, kept only when the file loaded, so
    // saveMarksBeside can skip a save that would write the same; previousMarksFile_ ties it to
    // this path.
    previousRecord_.reset();
    previousMarksFile_ = shownPath;
    savedUnassembled_.clear();
    // A copy that may be swapped for the still-fitting part below.
    Marks marks = read.marks;
    if (read.loaded())
        previousRecord_ = marksRecord(state_.program(), read.marks, variable.toStdString(), read.unassembled);
    // Breakpoints come from read.marks whatever the status.
    breakpoints_ = {read.marks.breakpoints.begin(), read.marks.breakpoints.end()};
    emit breakpointsChanged();
    if (read.status == MarksRead::Status::Refused) {
        QString message = QStringLiteral("%1: %2.").arg(shownPath, text8(read.problem));
        if (read.stale) {
            message += QStringLiteral("\rThose marks are kept aside in the file when the program is next saved; "
                                      "nothing of them is overwritten.");
            // Counts the stale file's labels and comments that still lie on this program's bytes.
            // With some, the user chooses; with none, a plain message explains.
            const std::size_t fitting = read.stillFitting.labels.size() + read.stillFitting.comments.size();
            if (fitting > 0 &&
                dialogs_.confirm(this, QStringLiteral("Marks File"),
                                 message + QStringLiteral("\r\r%1 of its labels and comments are on bytes this "
                                                          "program still has. Use them?")
                                               .arg(fitting)))
                marks = read.stillFitting;
            else if (fitting == 0)
                dialogs_.message(this, QStringLiteral("Marks File"), message);
        } else {
            dialogs_.message(this, QStringLiteral("Marks File"),
                             message + QStringLiteral("\rIts marks are not used, and it is not written over: "
                                                      "a copy of it is kept beside it at the next save."));
        }
    }
    // Free edits are dropped here, since the loaded marks describe the program and not the typed
    // text.
    state_.loadMarks(std::move(marks));
    edited_ = false;
    errorSelections_.clear();
    shownErrors_.clear();
    showSource();
    if (read.loaded() && !read.unassembled.empty()) {
        // The edits the user kept unassembled, as they were left.
        showing_ = true;
        // Written under showing_ so contentsChange does not call textEdited. It is called just
        // after instead, so the title, actions and status treat the text as edited.
        text->setPlainText(text8(read.unassembled));
        showing_ = false;
        // savedUnassembled_ is the text as the editor holds it after setPlainText, so settleEdits
        // can compare later text with it exactly.
        savedUnassembled_ = text->toPlainText();
        textEdited();
        show();
        raise();
        setStatus(QStringLiteral("These edits were saved unassembled: assemble them (Ctrl+Enter) or revert them."));
    }
    updateTitle();
    // The refusal goes last, so it replaces any earlier status message.
    if (read.status == MarksRead::Status::Refused)
        setStatus(QStringLiteral("%1 does not fit this program; its marks are not used.")
                      .arg(QFileInfo(shownPath).fileName()));
}

bool SourceWindow::saveMarksBeside(const QString& programFile, const QString& variable)
{
    // Writes the marks, plus the unassembled edits while edited_ is set, to the file beside
    // programFile, and returns false after telling the user when nothing was written. It builds
    // the record, skips the write if the record equals what this same file last held, reads the
    // existing file, merges through updateMarksText, keeps an unreadable file as a .old copy, then
    // writes.
    const std::filesystem::path path = marksFilePath(programFile.toStdString());
    const QString shownPath = QString::fromStdString(path.string());
    readProgramBox();
    const std::string unassembled = edited_ ? text->toPlainText().toStdString() : std::string();
    Marks marks = state_.marks();
    // Breakpoints live in the window rather than in state_'s marks, so they are put in before the
    // record is built.
    marks.breakpoints.assign(breakpoints_.begin(), breakpoints_.end());
    const MarksRecord record = marksRecord(state_.program(), marks, variable.toStdString(), unassembled);
    // The record read or written is the file's only for that file: saved
    // under another name, the program's marks go into that name's file.
    const std::optional<MarksRecord> previous =
        previousMarksFile_ == shownPath ? previousRecord_ : std::optional<MarksRecord>();
    if (previous && *previous == record) {
        // Even with no write, the unassembled text is now what the file holds.
        savedUnassembled_ = text8(unassembled);
        return true; // nothing changed: the file stays byte for byte
    }
    // A missing file is written fresh, but any other read failure stops the save, so a file that
    // could not be read is not replaced.
    const FileRead existing = readRegularFile(path.string(), MarksFileLimit);
    if (!existing.ok() && existing.outcome != FileRead::Outcome::Missing) {
        dialogs_.message(this, QStringLiteral("Marks File"),
                         QStringLiteral("%1: %2; the marks were not saved.")
                             .arg(shownPath, text8(readProblem(existing, MarksFileLimit, "marks file"))));
        return false;
    }
    const std::optional<std::string> old =
        existing.ok() ? std::optional<std::string>(existing.bytes) : std::nullopt;
    // Merges the record into the old text; previous tells updateMarksText what this window last
    // read from or wrote to that file.
    const MarksUpdate update = updateMarksText(old, record, previous);
    // When the text would stay the same, nothing is written, but the saved state is recorded as
    // after a write.
    if (update.unchanged) {
        previousRecord_ = record;
        previousMarksFile_ = shownPath;
        savedUnassembled_ = text8(unassembled);
        state_.marksSaved();
        return true;
    }
    const auto write = [&](const std::string& to, const std::string& bytes) {
        return files::writeFileSafely(to, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    };
    QString note;
    if (update.unreadable) {
        // What is there is no marks file Quorvel reads: kept whole beside it.
        const std::string copy = path.string() + ".old";
        // The copy must be written before the marks file's own path, so the unreadable file is
        // kept before it is replaced.
        if (const std::string problem = write(copy, *old); !problem.empty()) {
            dialogs_.message(this, QStringLiteral("Marks File"),
                             QStringLiteral("%1 is no marks file Quorvel reads, and no copy of it could be kept "
                                            "(%2); the marks were not saved.")
                                 .arg(shownPath, text8(problem)));
            return false;
        }
        note = QStringLiteral("%1 was no marks file Quorvel reads; it is kept as %2.")
                   .arg(shownPath, QString::fromStdString(copy));
    }
    if (const std::string problem = write(path.string(), update.text); !problem.empty()) {
        dialogs_.message(this, QStringLiteral("Marks File"),
                         QStringLiteral("cannot write %1: %2").arg(shownPath, text8(problem)));
        return false;
    }
    // Kept-aside notes follow any .old note, on a line of their own.
    if (!update.keptAside.empty())
        note += (note.isEmpty() ? QString() : QStringLiteral("\r")) + shownPath + QStringLiteral(": ") +
                text8(update.keptAside);
    if (!note.isEmpty())
        dialogs_.message(this, QStringLiteral("Marks File"), note);
    previousRecord_ = record;
    previousMarksFile_ = shownPath;
    savedUnassembled_ = text8(unassembled);
    state_.marksSaved();
    return true;
}

// Asks what to do with unassembled edits before the action named in what, and returns false to
// stop that action. Save assembles the edits, and if errors remain it offers to keep the text
// unassembled. The result then depends on saveProgram being set and succeeding.
bool SourceWindow::settleEdits(const QString& what)
{
    // Edits saved unassembled with the marks are kept already.
    if (!edited_ || (!savedUnassembled_.isEmpty() && text->toPlainText() == savedUnassembled_))
        return true;
    const QString name = programName_.isEmpty() ? QStringLiteral("Untitled") : programName_;
    switch (dialogs_.askAboutEdits(this, QStringLiteral("Source"),
                                   QStringLiteral("The source of %1 has edits not assembled into the program.\r"
                                                  "Assemble and save them before %2?")
                                       .arg(name, what))) {
    case SaveChoice::Discard:
        revertEdits();
        return true;
    case SaveChoice::Cancel:
        return false;
    case SaveChoice::Save:
        break;
    }
    assembleIntoProgram();
    // edited_ is still set when assembling did not go through, whether from errors or from a
    // read-only program box.
    if (edited_) {
        // The source has errors: it can still be kept as typed.
        if (!dialogs_.confirm(this, QStringLiteral("Source"),
                              QStringLiteral("%1\rKeep the edits unassembled with the program's marks? They open "
                                             "again as they are now.")
                                  .arg(status())))
            return false;
    }
    return saveProgram && saveProgram();
}

void SourceWindow::closeEvent(QCloseEvent* event)
{
    // The window stays open when the user cancels or the save fails.
    if (settleEdits(QStringLiteral("closing the Source window")))
        event->accept();
    else
        event->ignore();
}

// ---- Editing and assembling ----------------------------------------------------------------

void SourceWindow::textEdited()
{
    // Acts only on the first edit after the source was last shown: it drops the line highlight,
    // shows "(edited)" in the title and turns the corrections off.
    if (edited_)
        return;
    edited_ = true;
    highlightedLine_ = -1;
    showLineHighlight();
    updateTitle();
    updateActions();
    text->viewport()->update();
    setStatus(QStringLiteral("Edited: Assemble (Ctrl+Enter) rebuilds the program text from this source; "
                             "Revert Edits shows the program's own source again."));
}

void SourceWindow::revertEdits()
{
    // edited_ is cleared before the text is emptied and refresh runs, so showSource finds an empty
    // document and writes the program's source whole.
    edited_ = false;
    errorSelections_.clear();
    shownErrors_.clear();
    showing_ = true;
    text->setPlainText(QString());
    showing_ = false;
    refresh();
    updateTitle();
}

// Turns assembler errors, with 1-based line and column, into red wavy underlines from the column
// to the line's end, and keeps each line's message for toolTipAt.
void SourceWindow::showErrors(const std::vector<assembler::Error>& errors)
{
    errorSelections_.clear();
    shownErrors_.clear();
    for (const assembler::Error& error : errors) {
        // Errors on lines the editor does not have are skipped.
        const QTextBlock block = text->document()->findBlockByNumber(static_cast<int>(error.line) - 1);
        if (!block.isValid())
            continue;
        QTextEdit::ExtraSelection mark;
        mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.format.setUnderlineColor(Qt::red);
        mark.format.setToolTip(text8(error.message));
        QTextCursor cursor(block);
        // The column is held between the line's first and last character. block.length() counts
        // the separator, so column 40 on a 10-character line (length 11) gives 9.
        const int column = std::clamp(static_cast<int>(error.column) - 1, 0, std::max(0, block.length() - 2));
        cursor.setPosition(block.position() + column);
        // The mark runs to the end of the line's text and covers at least one position, so an
        // empty line still gets a mark one position wide.
        cursor.setPosition(block.position() + std::max(column + 1, block.length() - 1), QTextCursor::KeepAnchor);
        mark.cursor = cursor;
        errorSelections_ << mark;
        shownErrors_.emplace_back(block.blockNumber(), text8(error.message));
    }
    showLineHighlight();
}

// Assembles the edited text. When it has no errors and starts at the program's load address, the
// source and lines go to state_ and the digits go into the program box as one undo step. Otherwise
// the program box is left as it was, and the errors or the wrong start go to the status line.
void SourceWindow::assembleIntoProgram()
{
    // A read-only program box is refused, since in that mode its text is built from the lines.
    if (programBox_->isReadOnly()) {
        setStatus(QStringLiteral("In Compiler mode the program text is built from the lines; "
                                 "choose Decompiler mode to assemble the source into it."));
        return;
    }
    const QString source = text->toPlainText();
    const assembler::Result result = assembleSource(source.toStdString());
    if (!result.ok()) {
        showErrors(result.errors);
        const assembler::Error& first = result.errors.front();
        setStatus(QStringLiteral("%1 error%2; the program text is as it was. Line %3, column %4: %5")
                      .arg(result.errors.size())
                      .arg(result.errors.size() == 1 ? QString() : QStringLiteral("s"))
                      .arg(first.line)
                      .arg(first.column)
                      .arg(text8(first.message)));
        return;
    }
    // assembledProgram turns the result into lines and digits, and its start is checked before
    // anything changes.
    const AssembledProgram program = assembledProgram(result, assembler::Options().fileName);
    if (!program.startsAtLoadAddress()) {
        // Clears earlier underlines, because the text itself assembled.
        showErrors({});
        setStatus(QStringLiteral("The source starts at %1h; a program starts at 9D95h (org 9D95h). "
                                 "The program text is as it was.")
                      .arg(program.start, 4, 16, QLatin1Char('0')));
        return;
    }
    showErrors({});
    // Cleared before the box is written, so the refresh that follows treats the new source as the
    // program's own.
    edited_ = false;
    state_.adoptEdits(source.toStdString(), program.lines, program.digits);
    // One step of the program box's undo.
    putProgramDigits();
    showSource();
    updateTitle();
    // A value the two expression rules read differently is built, and said:
    // the user learns which reading the bytes follow, as the listing says it.
    QString status = QStringLiteral("Assembled: %1 bytes.").arg(program.digits.size() / 2);
    std::size_t warnings = 0;
    const assembler::Error* first = nullptr;
    for (const assembler::Error& warning : result.warnings)
        if (warning.severity == assembler::Error::Severity::Warning && warnings++ == 0)
            first = &warning;
    if (first)
        status += QStringLiteral(" %1 warning%2 in the source as typed; line %3, column %4: %5")
                      .arg(warnings)
                      .arg(warnings == 1 ? QString() : QStringLiteral("s"))
                      .arg(first->line)
                      .arg(first->column)
                      .arg(text8(first->message));
    setStatus(status);
}

} // namespace quorvel
