#include "app/hidden_prompts.h"

#include "app/dialogs.h"
#include "app/key_codes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace quorvel {

namespace {

// 16-bit counters stop at their largest value instead of wrapping round.
void addSaturating(qint16& counter, int amount)
{
    counter = static_cast<qint16>(std::min(32767, counter + amount));
}

} // namespace

HiddenPrompts::HiddenPrompts(QWidget* window, HiddenValues values, Dialogs& dialogs, QTimer* hintTimer)
    : QObject(window), window_(window), values_(std::move(values)), dialogs_(dialogs), hintTimer_(hintTimer)
{
}

HiddenPrompts::~HiddenPrompts()
{
    setKeyPreview(false);
}

void HiddenPrompts::hintTick()
{
    if (labelScore_ < values_.hintThreshold)
        return;
    hintTimer_->stop();
    dialogs_.message(window_, QStringLiteral("Message"), QString::number(hintNumber_));
}

void HiddenPrompts::currentCommandPressed(int button)
{
    addSaturating(labelScore_, button == 2 ? 2 : 5);
}

void HiddenPrompts::opCodePressed(int button)
{
    if (button == 2)
        addSaturating(labelScore_, 1);
}

void HiddenPrompts::panelPressed(int button)
{
    if (button == 2)
        addSaturating(panelClicks_, 1);
    if (panelClicks_ == hintNumber_)
        setKeyPreview(true);
}

void HiddenPrompts::keyDown(int keyCode)
{
    addSaturating(keySum_, keyCode);
    if (keySum_ == values_.keySumTarget) {
        const QString answer = dialogs_.ask(window_, QStringLiteral("Hidden Pertinent Information"),
                                            QStringLiteral("Please Input Special Password"));
        if (!answer.isEmpty() && answerMatches(answer, values_.creditsAnswerSha256)) {
            dialogs_.message(window_, QStringLiteral("Programmer and Designer"), values_.credits);
        } else {
            dialogs_.message(window_, QStringLiteral("Sorry!"), QStringLiteral("Incorrect Password!!"));
            hintTimer_->stop();
            hintTick();
        }
    }
    if (keyCode == values_.letterKey) {
        const QString answer =
            dialogs_.ask(window_, QStringLiteral("Key Verification!"), QStringLiteral("Please Enter The Password"));
        if (!answer.isEmpty() && answerMatches(answer, values_.keyAnswerSha256))
            dialogs_.message(window_, QStringLiteral("Good Job!"),
                             QStringLiteral("Password Is Verified!\r") + values_.keyCode);
        setKeyPreview(false);
    }
}

void HiddenPrompts::setKeyPreview(bool on)
{
    if (on == keyPreview_)
        return;
    keyPreview_ = on;
    if (on)
        qApp->installEventFilter(this);
    else if (qApp)
        qApp->removeEventFilter(this);
}

bool HiddenPrompts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !keyPreview_ || redelivering_)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !window_ || (widget != window_ && !window_->isAncestorOf(widget)))
        return QObject::eventFilter(watched, event);

    // The window sees the key first, as a form with key preview does. A key
    // that a control ignores travels on to its parents as the same event; the
    // key is therefore counted here once and then handed to the control again,
    // travel included, while this filter stands aside.
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (const int code = virtualKeyCode(key); code > 0)
        keyDown(code);
    if (!keyPreview_ && !redelivering_) {
        // The letter key's prompt ended key preview; the key still reaches its control.
        return QObject::eventFilter(watched, event);
    }
    const std::unique_ptr<QEvent> copy(event->clone());
    redelivering_ = true;
    QCoreApplication::sendEvent(widget, copy.get());
    redelivering_ = false;
    event->accept();
    return true;
}

} // namespace quorvel
