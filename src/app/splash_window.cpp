/*
 * Shows a frameless splash window, laid out in twips and centred on the primary screen's available
 * area, holding a picture and a credit line. One timer tick, 2.5 seconds after construction, stops
 * the timer, runs the caller's callback that opens the main window, and then closes the splash.
 */
#include "app/splash_window.h"

#include "app/pictures.h"
#include "app/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace quorvel {

FrmSplash::FrmSplash(std::function<void()> openMainWindow, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      openMainWindow_(std::move(openMainWindow))
{
    setObjectName(QStringLiteral("frmSplash"));
    // Twips become pixels through px: (6750+7)/15 = 450 and (3540+7)/15 = 236.
    setFixedSize(px(6750), px(3540));

    Image1 = new QLabel(this);
    Image1->setGeometry(twipRect(0, 0, 6750, 3600));
    Image1->setPixmap(picture(QStringLiteral("splash.png")));
    Image1->setScaledContents(true);

    Label1 = new QLabel(QStringLiteral("Written by the Quorvel developers"), this);
    Label1->setGeometry(twipRect(120, 3240, 3375, 255));
    Label1->setStyleSheet(QStringLiteral("color: rgb(225, 232, 242); background: transparent;"));

    Timer1 = new QTimer(this);
    Timer1->setInterval(2500);
    connect(Timer1, &QTimer::timeout, this, &FrmSplash::Timer1_Timer);
    Timer1->start();

    // Centring uses the fixed size set above; with no primary screen the window stays where Qt
    // places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void FrmSplash::Timer1_Timer()
{
    // The main window is up and visible before the splash goes.
    Timer1->stop();
    if (openMainWindow_)
        openMainWindow_();
    close();
}

} // namespace quorvel
