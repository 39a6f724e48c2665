#include "program_text_box.h"

#include <QKeyEvent>
#include <QMimeData>

namespace quorvel {

QString upperCaseLetters(QString text)
{
    for (QChar& c : text)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(static_cast<char16_t>(c.unicode() - (u'a' - u'A')));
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
