/*
 * Keeps the program text upper case as it is entered: typed keys and pasted text pass through
 * upperCaseLetters before the base editor sees them. A single error span is kept as the one extra
 * selection, with its tip in errorTip_, and the tool-tip handler shows that tip while the pointer
 * is over the span. Drags that carry URLs are declined. The constructor's signal link turns layout
 * caching on for each paragraph a change touches.
 */
#include "app/program_text_box.h"

#include "core/text.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

namespace quorvel {

// Each UTF-16 unit goes through upperAscii in place, so every position in the result matches the
// same position in the input.
QString upperCaseLetters(QString text)
{
    for (QChar& c : text)
        c = QChar(upperAscii(c.unicode()));
    return text;
}

ProgramTextBox::ProgramTextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    // Connected before anyone else's handler: the document lays out the
    // changed paragraphs right after this signal.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int charsAdded) { keepLayoutOfChangedParagraphs(position, charsAdded); });
    // Covers the text already in the document at construction, from position 0 to its character
    // count.
    keepLayoutOfChangedParagraphs(0, document()->characterCount());
}

void ProgramTextBox::keepLayoutOfChangedParagraphs(int position, int charsAdded)
{
    // The block holding the end of the insertion. With charsAdded 0 it is the block at position,
    // so only that one block is touched.
    const QTextBlock last = document()->findBlock(position + charsAdded);
    // The isValid test ends the walk if last is never reached, for example when the end position
    // lies past the document and findBlock gives an invalid block.
    for (QTextBlock block = document()->findBlock(position); block.isValid(); block = block.next()) {
        block.layout()->setCacheEnabled(true);
        if (block == last)
            break;
    }
}

void ProgramTextBox::markError(qint64 start, qint64 length, const QString& tip)
{
    // Only one mark is kept, because setExtraSelections replaces any earlier one.
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(document());
    mark.cursor.setPosition(static_cast<int>(start));
    mark.cursor.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
    mark.format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    mark.format.setUnderlineColor(Qt::red);
    setExtraSelections({mark});
    errorTip_ = tip;
}

void ProgramTextBox::clearErrorMark()
{
    // With no tip there is no mark of this box's own, so extra selections set by others are left
    // alone.
    if (errorTip_.isEmpty())
        return;
    setExtraSelections({});
    errorTip_.clear();
}

bool ProgramTextBox::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !errorTip_.isEmpty() && !extraSelections().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QTextCursor mark = extraSelections().constFirst().cursor;
        // The help event's position is in widget coordinates and cursorForPosition takes viewport
        // ones, hence the mapping.
        const int position = cursorForPosition(viewport()->mapFrom(this, help->pos())).position();
        // Both ends count, so the gap just after the last marked digit still shows the tip.
        if (position >= mark.selectionStart() && position <= mark.selectionEnd())
            QToolTip::showText(help->globalPos(), errorTip_, this);
        else
            QToolTip::hideText();
        // Accepted either way, so the base class shows no tip of its own.
        return true;
    }
    return QPlainTextEdit::event(event);
}

QMenu* ProgramTextBox::createContextMenu()
{
    QMenu* menu = createStandardContextMenu();
    if (!leadingActions_.isEmpty()) {
        // With a null first, insertActions appends, so an empty standard menu still gets the
        // leading actions.
        QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().constFirst();
        menu->insertActions(first, leadingActions_);
        menu->insertSeparator(first);
    }
    return menu;
}

void ProgramTextBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    // popup returns at once, so the menu deletes itself on close instead of being deleted here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

namespace {

bool carriesFiles(const QMimeData* data) { return data && data->hasUrls(); }

} // namespace

void ProgramTextBox::dragEnterEvent(QDragEnterEvent* event)
{
    // Ignored, so the drag goes on to the parent widget.
    if (carriesFiles(event->mimeData()))
        event->ignore();
    else
        QPlainTextEdit::dragEnterEvent(event);
}

void ProgramTextBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (carriesFiles(event->mimeData()))
        event->ignore();
    else
        QPlainTextEdit::dragMoveEvent(event);
}

void ProgramTextBox::dropEvent(QDropEvent* event)
{
    if (carriesFiles(event->mimeData()))
        event->ignore();
    else
        QPlainTextEdit::dropEvent(event);
}

void ProgramTextBox::keyPressEvent(QKeyEvent* event)
{
    const QString upper = upperCaseLetters(event->text());
    // Text that is already upper case, and key presses with Ctrl or Alt, reach the editor as the
    // original event, so shortcuts keep their meaning.
    if (upper == event->text() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // A copy with only the text replaced; the key code, modifiers, native codes and repeat state
    // stay the same.
    QKeyEvent upperEvent(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                         event->nativeVirtualKey(), event->nativeModifiers(), upper,
                         event->isAutoRepeat(), event->count());
    QPlainTextEdit::keyPressEvent(&upperEvent);
    // Passes back whether the editor took the copy, so propagation of the original follows it.
    event->setAccepted(upperEvent.isAccepted());
}

void ProgramTextBox::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Only the text is carried over, so any rich formats in source are dropped and the paste is
    // plain upper-cased text.
    QMimeData upper;
    upper.setText(upperCaseLetters(source->text()));
    QPlainTextEdit::insertFromMimeData(&upper);
}

} // namespace quorvel
