#pragma once

#include "app/hidden_values.h"

#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

namespace quorvel {

class Dialogs;

// The main window's hidden hint and its two hidden prompts: the counters that
// clicks and keys raise, the key preview that watches every key of the window,
// and what each prompt shows. The window forwards its named handlers here.
class HiddenPrompts : public QObject {
    Q_OBJECT

public:
    // window is where keys are watched and boxes shown; hintTimer is stopped
    // once the hint has been shown.
    HiddenPrompts(QWidget* window, HiddenValues values, Dialogs& dialogs, QTimer* hintTimer);
    ~HiddenPrompts() override;

    void setHintNumber(int number) { hintNumber_ = static_cast<qint16>(number); }

    void hintTick();
    void currentCommandPressed(int button);
    void opCodePressed(int button);
    void panelPressed(int button);
    void keyDown(int keyCode);

    int hintNumber() const { return hintNumber_; }
    int keySum() const { return keySum_; }
    int panelClicks() const { return panelClicks_; }
    int labelScore() const { return labelScore_; }
    bool keyPreview() const { return keyPreview_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setKeyPreview(bool on);

    QPointer<QWidget> window_;
    HiddenValues values_;
    Dialogs& dialogs_;
    QTimer* hintTimer_;
    qint16 hintNumber_ = 0;
    qint16 keySum_ = 0;
    qint16 panelClicks_ = 0;
    qint16 labelScore_ = 0;
    bool keyPreview_ = false;
    // Set while a key press is handed on to the window's controls a second
    // time, so that its passage up through their parents counts nothing more.
    bool redelivering_ = false;
};

} // namespace quorvel
