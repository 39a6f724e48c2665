#pragma once

#include <QLabel>
#include <QMouseEvent>

namespace quorvel {

// A label that reports presses (with the button as 1 left, 2 right, 4 middle)
// and clicks, which QLabel does not.
class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void pressed(int button);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A label whose caption separates lines with carriage returns, as the program's
// texts do; it shows them as line breaks.
class CaptionLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }

private:
    QString caption_;
};

// The mouse button as a bit value: 1 left, 2 right, 4 middle, 0 for others.
int buttonBit(Qt::MouseButton button);

} // namespace quorvel
