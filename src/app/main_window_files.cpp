// The main window's program files: opening and saving .8xp and hex text
// files, dropping files on the window, and the assembler source. The formats
// and their rules live in files/ and source/; this wires them to the window.

#include "app/latin1.h"
#include "app/listing_model.h"
#include "app/main_window.h"
#include "app/program_text_box.h"
#include "decompiler/decompile.h"
#include "decompiler/error_location.h"
#include "files/program_name.h"
#include "source/assembler_source.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QSaveFile>
#include <QTreeView>

#include <stdexcept>

namespace quorvel {

namespace {

const QString OpenTitle = QStringLiteral("Open Program");
const QString SaveTitle = QStringLiteral("Save Program");
const QString SourceTitle = QStringLiteral("Assembler Source");

const QString CompiledFilter = QStringLiteral("TI-83 Plus program, compiled (*.8xp)");
const QString HexProgramFilter = QStringLiteral("TI-83 Plus program, hex AsmPrgm (*.8xp)");
const QString HexTextFilter = QStringLiteral("Hex text (*.hex *.txt)");
const QString SourceFilter = QStringLiteral("Assembler source (*.z80 *.asm)");

files::ProgramKind kindOfFilter(const QString& filter)
{
    if (filter == HexProgramFilter)
        return files::ProgramKind::Hex;
    if (filter == HexTextFilter)
        return files::ProgramKind::HexText;
    return files::ProgramKind::Compiled;
}

QString filterOfKind(files::ProgramKind kind)
{
    switch (kind) {
    case files::ProgramKind::Hex: return HexProgramFilter;
    case files::ProgramKind::HexText: return HexTextFilter;
    default: return CompiledFilter;
    }
}

// A file name the user typed without an extension gets the chosen format's.
QString withExtension(const QString& path, const QString& extension)
{
    return QFileInfo(path).suffix().isEmpty() ? path + extension : path;
}

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

QAction* fileAction(QWidget* window, const QString& text, const QKeySequence& keys = {})
{
    auto* action = new QAction(text, window);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    window->addAction(action);
    return action;
}

} // namespace

void Form1::buildFileActions()
{
    openAction = fileAction(this, QStringLiteral("Open Program…"), QKeySequence(Qt::CTRL | Qt::Key_O));
    saveAction = fileAction(this, QStringLiteral("Save Program"), QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAsAction =
        fileAction(this, QStringLiteral("Save Program As…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    saveSourceAction = fileAction(this, QStringLiteral("Save as Assembler Source…"));
    copySourceAction = fileAction(this, QStringLiteral("Copy as Assembler Source"));
    copyLinesAction = fileAction(this, QStringLiteral("Copy Lines"));
    connect(openAction, &QAction::triggered, this, [this] { openProgramFromDialog(); });
    connect(saveAction, &QAction::triggered, this, [this] { saveProgram(); });
    connect(saveAsAction, &QAction::triggered, this, [this] { saveProgramAs(); });
    connect(saveSourceAction, &QAction::triggered, this, [this] { saveAssemblerSource(); });
    connect(copySourceAction, &QAction::triggered, this, &Form1::copyAssemblerSource);
    connect(copyLinesAction, &QAction::triggered, this, &Form1::copyLines);

    programBox()->setLeadingActions({openAction, saveAction, saveAsAction, saveSourceAction});
    ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* separator = new QAction(ListView1);
    separator->setSeparator(true);
    ListView1->addActions({copySourceAction, copyLinesAction, separator, saveSourceAction});
    setAcceptDrops(true);
}

void Form1::updateTitle()
{
    setWindowTitle(programFile_.isEmpty() ? caption_
                                          : caption_ + QStringLiteral(" — ") + fileName(programFile_));
}

void Form1::replaceProgramText(const QString& text)
{
    QTextCursor cursor(Text3->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

// ---- Opening ---------------------------------------------------------------------

bool Form1::openProgramFromDialog()
{
    const QString path = dialogs_->openFileName(
        this, OpenTitle,
        {QStringLiteral("TI-83 Plus programs and hex text (*.8xp *.8xg *.hex *.txt)"),
         QStringLiteral("All files (*)")});
    return !path.isEmpty() && openProgram(path);
}

bool Form1::openProgram(const QString& path)
{
    const QFileInfo info(path);
    const auto refuse = [&](const QString& problem) {
        dialogs_->message(this, OpenTitle, QStringLiteral("%1: %2").arg(path, problem));
        return false;
    };
    if (!info.exists())
        return refuse(QStringLiteral("no such file."));
    if (info.isDir())
        return refuse(QStringLiteral("this is a folder, not a program file."));
    if (static_cast<std::uint64_t>(info.size()) > files::MaxFileSize)
        return refuse(QStringLiteral("at %1 bytes, this file is larger than any calculator program.")
                          .arg(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot be read (%1).").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    const files::ReadResult read =
        files::readProgram(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!read.ok())
        return refuse(fromBytes(read.problem));
    const files::Program& program = read.program;

    if (Option1[1]->isChecked()) {
        // In Compiler mode the program becomes the lines being edited, and
        // only a program that decodes can be lines.
        DecompileResult decoded;
        try {
            decoded = decompile(program.digits, commands_, entryPoints_);
        } catch (const TableRowError& error) {
            reportBrokenTable(error);
            return false;
        }
        if (!decoded.succeeded())
            return refuse(fromBytes(failureDescription(program.digits, decoded.failedByte)) +
                          QStringLiteral(", so it cannot be edited line by line. The program is left as it was; "
                                         "open it in Decompiler mode to see where it stops."));
        listing_->replaceAll(std::move(decoded.lines));
        listingIsWalk_ = false;
        listing_->setStale(false);
        updateAddToCaption();
        updateEntryButtons();
        RebuildProgramText();
    } else {
        replaceProgramText(fromBytes(program.digits));
    }

    programFile_ = path;
    programKind_ = program.kind;
    programName_ = program.name;
    updateTitle();
    programOpened(path);
    if (!program.notes.empty()) {
        QStringList notes;
        for (const std::string& note : program.notes)
            notes << fromBytes(note);
        dialogs_->message(this, OpenTitle, fileName(path) + QStringLiteral(":\r") + notes.join('\r'));
    }
    return true;
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.constFirst().isLocalFile())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    openProgram(urls.constFirst().toLocalFile());
}

// ---- Saving ----------------------------------------------------------------------

std::optional<std::string> Form1::programDigits(const QString& title, files::HexTextRule rule)
{
    const QByteArray text = Text3->toPlainText().toUtf8();
    const files::ReadResult read =
        files::readProgram(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), rule);
    if (!read.ok() || read.program.kind != files::ProgramKind::HexText) {
        dialogs_->message(this, title,
                          QStringLiteral("The program text cannot be written out: %1")
                              .arg(read.ok() ? QStringLiteral("it is not hex digits.") : fromBytes(read.problem)));
        return std::nullopt;
    }
    return read.program.digits;
}

bool Form1::saveProgram()
{
    if (programFile_.isEmpty())
        return saveProgramAs();
    std::string name = programName_;
    if (programKind_ != files::ProgramKind::HexText && !files::isValidName(name))
        name = files::nameFromFileName(programFile_.toStdString());
    if (programKind_ != files::ProgramKind::HexText && name.empty())
        return saveProgramAs();
    return saveTo(programFile_, programKind_, name);
}

bool Form1::saveProgramAs()
{
    const QStringList filters{CompiledFilter, HexProgramFilter, HexTextFilter};
    QString filter = programFile_.isEmpty() ? CompiledFilter : filterOfKind(programKind_);
    QString path = dialogs_->saveFileName(this, SaveTitle, programFile_, filters, filter);
    if (path.isEmpty())
        return false;
    const files::ProgramKind kind = kindOfFilter(filter);
    path = withExtension(path, kind == files::ProgramKind::HexText ? QStringLiteral(".hex") : QStringLiteral(".8xp"));

    std::string name;
    if (kind != files::ProgramKind::HexText) {
        name = files::nameFromFileName(path.toStdString());
        if (name.empty()) {
            const QString rule = fromBytes(std::string(files::NameRule));
            const QString answer =
                dialogs_->ask(this, QStringLiteral("Program Name"),
                              QStringLiteral("No calculator name can be made from \"%1\".\r"
                                             "Type the program's name: %2.")
                                  .arg(fileName(path), rule));
            if (answer.isEmpty())
                return false;
            name = answer.trimmed().toUpper().toStdString();
            if (!files::isValidName(name)) {
                dialogs_->message(this, SaveTitle,
                                  QStringLiteral("\"%1\" is not a program name: a name is %2. Nothing was saved.")
                                      .arg(answer, rule));
                return false;
            }
        }
    }
    return saveTo(path, kind, name);
}

bool Form1::saveTo(const QString& path, files::ProgramKind kind, const std::string& name)
{
    const std::optional<std::string> digits = programDigits(SaveTitle, files::HexTextRule::WholeBytes);
    if (!digits)
        return false;
    if (const std::string warning = files::executionLimitWarning(digits->size() / 2); !warning.empty()) {
        const QString question = QStringLiteral("%1 (the program has %2 bytes from 9D95h; at most %3 can run).\r\r"
                                                "Save it all the same?")
                                     .arg(fromBytes(warning))
                                     .arg(digits->size() / 2)
                                     .arg(files::MaxExecutableBytes);
        if (!dialogs_->confirm(this, SaveTitle, question))
            return false;
    }
    const files::WriteResult written = files::writeProgram(*digits, name, kind);
    if (!written.ok()) {
        dialogs_->message(this, SaveTitle, QStringLiteral("%1: %2").arg(path, fromBytes(written.problem)));
        return false;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(written.bytes.data()),
                           static_cast<qsizetype>(written.bytes.size()));
    if (!writeFile(path, bytes, SaveTitle))
        return false;
    programFile_ = path;
    programKind_ = kind;
    programName_ = name;
    updateTitle();
    programSaved(path);
    return true;
}

bool Form1::writeFile(const QString& path, const QByteArray& bytes, const QString& title)
{
    // Written beside the old file and renamed over it: a failure leaves the old one whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        dialogs_->message(this, title,
                          QStringLiteral("%1 could not be written: %2.\rAny file of that name is as it was.")
                              .arg(path, file.errorString()));
        return false;
    }
    return true;
}

// ---- Assembler source ------------------------------------------------------------

std::optional<std::string> Form1::assemblerSourceText()
{
    const std::optional<std::string> digits = programDigits(SourceTitle, files::HexTextRule::AsTyped);
    if (!digits)
        return std::nullopt;
    QString problem;
    try {
        return assemblerSource(*digits, {commands_, entryPoints_, sourceNames_});
    } catch (const TableRowError& error) {
        problem = QStringLiteral("the command table is broken: %1").arg(QString::fromStdString(error.what()));
    } catch (const std::invalid_argument& error) {
        problem = QString::fromStdString(error.what());
    }
    dialogs_->message(this, SourceTitle, QStringLiteral("No source was made: %1").arg(problem));
    return std::nullopt;
}

void Form1::copyAssemblerSource()
{
    if (const std::optional<std::string> source = assemblerSourceText())
        QApplication::clipboard()->setText(fromBytes(*source));
}

bool Form1::saveAssemblerSource()
{
    const std::optional<std::string> source = assemblerSourceText();
    if (!source)
        return false;
    QString filter = SourceFilter;
    const QFileInfo program(programFile_);
    const QString suggested =
        programFile_.isEmpty() ? QString() : program.dir().filePath(program.completeBaseName() + ".z80");
    const QString path = dialogs_->saveFileName(this, QStringLiteral("Save as Assembler Source"), suggested,
                                                {SourceFilter}, filter);
    if (path.isEmpty())
        return false;
    return writeFile(withExtension(path, QStringLiteral(".z80")), QByteArray::fromStdString(*source), SourceTitle);
}

void Form1::copyLines()
{
    // The whole listing as the view shows it, one tab-separated line a row.
    QString text;
    const QAbstractItemModel& model = *listing_;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            text += model.data(model.index(row, column), Qt::DisplayRole).toString() +
                    (column + 1 < model.columnCount() ? QStringLiteral("\t") : QStringLiteral("\n"));
    }
    QApplication::clipboard()->setText(text);
}

} // namespace quorvel
