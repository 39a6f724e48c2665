// Quorvel: starts with the splash window, which opens the main window.

#include "core/version.h"
#include "app/look.h"
#include "app/main_window.h"
#include "core/memory.h"
#include "app/splash_window.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char** argv)
{
    quorvel::keepLargeBuffersInTheHeap();
    QApplication application(argc, argv);
    const quorvel::Version version = quorvel::programVersion();
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.revision));
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));
    quorvel::applyLook();

    QPointer<quorvel::Form1> mainWindow;
    auto* splash = new quorvel::FrmSplash([&mainWindow] {
        mainWindow = new quorvel::Form1(QCoreApplication::applicationDirPath());
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->Form_Load();
        mainWindow->show();
        // quorvel FILE opens FILE as Ctrl+O does (a desktop's "Open with" passes it so).
        mainWindow->openFromArguments(QCoreApplication::arguments().mid(1));
    });
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return application.exec();
}
