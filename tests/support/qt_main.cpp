// GoogleTest main for tests that drive real windows: one QApplication, headless
// unless a display is asked for, with the program's own look.

#include "app/look.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    quorvel::applyLook();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
