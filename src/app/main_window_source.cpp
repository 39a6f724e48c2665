// The main window's side of the Source window: F3 and the menu entries that
// show it, and the marks file read when a program is opened and written when
// it is saved.

#include "app/latin1.h"
#include "app/listing_model.h"
#include "app/main_window.h"
#include "app/program_text_box.h"
#include "app/source_window.h"

#include "data/equates.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTreeView>

#include <memory>

namespace quorvel {

void Form1::buildSourceActions()
{
    showSourceAction = new QAction(QStringLiteral("Show Source Window"), this);
    showSourceAction->setShortcut(QKeySequence(Qt::Key_F3));
    showSourceAction->setShortcutContext(Qt::WindowShortcut);
    showSourceAction->setShortcutVisibleInContextMenu(true);
    showSourceAction->setEnabled(false); // until the tables are loaded
    addAction(showSourceAction);
    connect(showSourceAction, &QAction::triggered, this, &Form1::showSourceWindow);
    ListView1->insertAction(ListView1->actions().value(0), showSourceAction);
    programBox()->setLeadingActions({openAction, saveAction, saveAsAction, saveSourceAction, showSourceAction});
}

void Form1::buildSourceWindow()
{
    sourceWindow_ = new SourceWindow(SourceTables{commands_, entryPoints_, sourceNames_}, Text3, *dialogs_, this);
    sourceWindow_->saveProgram = [this] { return saveProgram(); };
    // The SDK's names for the assembler, read with the source's names at start-up;
    // its listing says which line gave which bytes.
    sourceWindow_->assembleSource = [this](std::string_view source) {
        assembler::Options options;
        options.wantListing = true;
        return assembler::assemble(source, commands_, sourceNames_.equates(), options);
    };
    showSourceAction->setEnabled(true);
    connectCalculatorHooks();
}

SourceWindow* Form1::sourceWindow() const { return sourceWindow_; }

bool Form1::marksModified() const { return sourceWindow_ && sourceWindow_->state().marksModified(); }

void Form1::showSourceWindow()
{
    if (sourceWindow_)
        sourceWindow_->showWindow();
}

void Form1::programOpened(const QString& path)
{
    if (!sourceWindow_)
        return;
    sourceWindow_->setProgramName(programName_.empty() ? QFileInfo(path).completeBaseName() : fromBytes(programName_));
    sourceWindow_->loadMarksBeside(path, fromBytes(programName_));
    if (!listing_->stale())
        return;
    // The linear walk cannot list this program: the listing shows none of
    // the previous one, and the Source window shows what the flow finds.
    live_.reset();
    listing_->replaceAll({});
    listing_->setStale(false);
    updateAddToCaption();
    sourceWindow_->showWindow();
}

void Form1::programSaved(const QString& path)
{
    if (!sourceWindow_)
        return;
    sourceWindow_->setProgramName(programName_.empty() ? QFileInfo(path).completeBaseName() : fromBytes(programName_));
    sourceWindow_->saveMarksBeside(path, fromBytes(programName_));
}

bool Form1::openFromArguments(const QStringList& arguments)
{
    QStringList files;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            dialogs_->message(this, QStringLiteral("Quorvel"),
                              QStringLiteral("Quorvel takes a program file to open, not the option \"%1\".\r"
                                             "Usage: quorvel [FILE]").arg(argument));
            return false;
        } else {
            files << argument;
        }
    }
    if (files.isEmpty() || !sourceWindow_) // no tables: the missing-files panel is all there is
        return false;
    if (files.size() > 1)
        dialogs_->message(this, QStringLiteral("Quorvel"),
                          QStringLiteral("Quorvel opens one file at a time: %1 is opened, the others are not.")
                              .arg(files.constFirst()));
    return openProgram(QFileInfo(files.constFirst()).absoluteFilePath());
}

bool Form1::settleSourceEdits(const QString& what)
{
    return !sourceWindow_ || sourceWindow_->settleEdits(what);
}

} // namespace quorvel
