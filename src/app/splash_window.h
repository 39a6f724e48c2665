#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

namespace quorvel {

// The splash window: a picture and a credit line, shown until its timer has
// opened the main window.
class FrmSplash : public QWidget {
    Q_OBJECT

public:
    // openMainWindow loads and shows the main window; it runs once, on the tick.
    explicit FrmSplash(std::function<void()> openMainWindow, QWidget* parent = nullptr);

    void Timer1_Timer();

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QTimer* Timer1 = nullptr;

private:
    std::function<void()> openMainWindow_;
};

} // namespace quorvel
