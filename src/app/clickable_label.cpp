/*
 * Adds mouse reporting to labels: every press goes out as a button bit, a click only on a left
 * release inside the label, and CaptionLabel keeps its raw caption while showing it with line
 * breaks.
 */
#include "app/clickable_label.h"

#include "app/dialogs.h"

namespace quorvel {

int buttonBit(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

void CaptionLabel::setCaption(const QString& caption)
{
    caption_ = caption;
    setText(shownLines(caption));
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    // Presses of unmapped buttons are reported too, as 0.
    emit pressed(buttonBit(event->button()));
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release after dragging off the label gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace quorvel
