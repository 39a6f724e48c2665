#include "app/program_text_box.h"

#include "core/text.h"

#include <QKeyEvent>
#include <QMimeData>

namespace quorvel {

QString upperCaseLetters(QString text)
{
    for (QChar& c : text)
        c = QChar(upperAscii(c.unicode()));
    return text;
}

void ProgramTextBox::keyPressEvent(QKeyEvent* event)
{
    const QString upper = upperCaseLetters(event->text());
    if (upper == event->text() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent upperEvent(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                         event->nativeVirtualKey(), event->nativeModifiers(), upper,
                         event->isAutoRepeat(), event->count());
    QPlainTextEdit::keyPressEvent(&upperEvent);
    event->setAccepted(upperEvent.isAccepted());
}

void ProgramTextBox::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData upper;
    upper.setText(upperCaseLetters(source->text()));
    QPlainTextEdit::insertFromMimeData(&upper);
}

} // namespace quorvel
