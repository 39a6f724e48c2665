#pragma once

#include "support/gui.h"
#include "support/window_access.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::testing_support {

// A data file as the build puts it beside the test program.
inline QByteArray ownDataFile(const char* name)
{
    QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window over the program's own tables, for the windows that read
// real programs: the Source window's flow and the calculator's runs need the
// whole command table and the ROM calls' names.
class OwnTablesWindowTest : public ::testing::Test {
public:
    OwnTablesWindowTest() { start(); }

    // A fresh main window over the same tables: a restart of the program.
    void start()
    {
        fixture.reset();
        fixture = std::make_unique<WindowFixture>(commands.constData(), entries.constData());
    }

    Form1& window() { return *fixture->window; }
    SourceWindow& source() { return *fixture->window->sourceWindow(); }
    FakeDialogs& dialogs() { return *fixture->dialogs; }
    Form1Access ui() { return Form1Access(window()); }
    SourceWindowAccess sourceUi() { return SourceWindowAccess(source()); }

    void typeProgram(const QString& digits)
    {
        ui().Text3->setFocus();
        QTest::keyClicks(ui().Text3, digits);
    }

    QByteArray commands = ownDataFile("z80new2.txt");
    QByteArray entries = ownDataFile("entrydb.txt");
    std::unique_ptr<WindowFixture> fixture;
};

} // namespace quorvel::testing_support
