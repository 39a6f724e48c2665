// The main window's program files: opening and saving .8xp and hex text
// files, dropping files on the window, and the assembler source. The formats
// and their rules live in files/ and source/; this wires them to the window.

#include "app/latin1.h"
#include "app/listing_model.h"
#include "app/main_window.h"
#include "app/program_text_box.h"
#include "app/search_window.h"
#include "core/file_read.h"
#include "core/platform.h"
#include "core/text.h"
#include "decompiler/decompile.h"
#include "decompiler/error_location.h"
#include "decompiler/program_digits.h"
#include "files/file_form.h"
#include "files/program_choice.h"
#include "files/program_open.h"
#include "files/program_name.h"
#include "files/safe_write.h"
#include "source/assembler_source.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTreeView>
#include <QUndoStack>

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

// Any filter but the two hex ones, the compiled filter included, means a compiled program.
files::ProgramKind kindOfFilter(const QString& filter)
{
    if (filter == HexProgramFilter)
        return files::ProgramKind::Hex;
    if (filter == HexTextFilter)
        return files::ProgramKind::HexText;
    return files::ProgramKind::Compiled;
}

// This is the reverse of kindOfFilter: Compiled and any other kind map to the compiled filter.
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
    // "game" with ".8xp" becomes "game.8xp". "game.8xp" stays as it is, and so does "my.prog",
    // whose suffix is "prog".
    return QFileInfo(path).suffix().isEmpty() ? path + extension : path;
}

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

std::span<const std::uint8_t> bytesOf(const QByteArray& bytes)
{
    // This views the array's bytes without copying, so the span is only valid while the QByteArray
    // lives unchanged.
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// These phrases complete the note shown when a file's extension overrides the chosen type.
const char* kindName(files::ProgramKind kind)
{
    switch (kind) {
    case files::ProgramKind::Hex: return "a TI-83 Plus AsmPrgm program";
    case files::ProgramKind::HexText: return "hex text";
    default: return "a compiled TI-83 Plus program";
    }
}

QAction* fileAction(QWidget* window, const QString& text, const QKeySequence& keys = {})
{
    auto* action = new QAction(text, window);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    // The action is added to the window so that its shortcut works wherever the focus is in it.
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

    // These lead the program box's own context menu.
    programBox()->setLeadingActions({openAction, saveAction, saveAsAction, saveSourceAction});
    // The listing's right-click menu is made of its actions, which buildLineEditHistory also adds
    // to.
    ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* separator = new QAction(ListView1);
    separator->setSeparator(true);
    ListView1->addActions({copySourceAction, copyLinesAction, separator, saveSourceAction});
    // Drops go to dragEnterEvent and dropEvent, which open the first local file.
    setAcceptDrops(true);
}

void Form1::updateTitle()
{
    // "[*]" is where the window shows its modified mark; the caption alone
    // until there is a file or an edit.
    QString title = caption_;
    // For example, caption "Quorvel" and file "/p/game.8xp" give "Quorvel — game.8xp[*]".
    if (!programFile_.isEmpty())
        title += QStringLiteral(" — ") + fileName(programFile_);
    if (!programFile_.isEmpty() || isWindowModified())
        title += QStringLiteral("[*]");
    setWindowTitle(title);
}

bool Form1::isProgramModified() const
{
    return isProgramModified(Text3->toPlainText());
}

bool Form1::isProgramModified(const QString& text) const
{
    // Digits only: blanks and line breaks typed between them change nothing.
    std::size_t digit = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Separators are skipped. Characters above 0xFF always count as digits, and so always
        // differ from the saved ones.
        if (u <= 0xFF && isDigitSeparator(static_cast<char>(u)))
            continue;
        // The comparison ignores case. Saved "3EC9" against text "3e c9" is unmodified, while
        // "3EC8" is modified at its fourth digit.
        if (digit >= savedDigits_.size() || upperAscii(u) != static_cast<unsigned char>(savedDigits_[digit]))
            return true;
        ++digit;
    }
    // A text holding only part of the saved digits, such as "3E", is modified.
    return digit != savedDigits_.size();
}

void Form1::updateModifiedMark(const QString& text)
{
    const bool modified = isProgramModified(text);
    // Nothing is done unless the state changes.
    if (modified == isWindowModified())
        return;
    // An unsaved new program's title has no "[*]" placeholder, and Qt shows the modified mark only
    // in one, so it is added first.
    if (modified && !windowTitle().contains(QStringLiteral("[*]")))
        setWindowTitle(windowTitle() + QStringLiteral("[*]"));
    setWindowModified(modified);
}

void Form1::startNewHistory()
{
    // Neither the text's undo nor the line edits can then go back past the program just opened.
    Text3->document()->clearUndoRedoStacks();
    lineEdits_->clear();
    // The current digits become the baseline that isProgramModified compares against.
    savedDigits_ = digitsOf(toBytes(Text3->toPlainText()));
    setWindowModified(false);
    updateTitle();
}

bool Form1::maybeSaveChanges()
{
    // If pending source edits are not settled, nothing is asked and the close or replacement
    // stops.
    if (!settleSourceEdits(QStringLiteral("the program is closed or replaced")))
        return false;
    const bool programModified = isProgramModified();
    // Changed marks, labels or comments also need saving, even with the digits unchanged.
    if (!programModified && !marksModified())
        return true;
    const QString name = programFile_.isEmpty() ? QStringLiteral("the new program") : fileName(programFile_);
    const QString what = programModified ? QStringLiteral("The program has been edited")
                                         : QStringLiteral("Its marks, labels or comments have changed");
    switch (dialogs_->askToSave(this, QStringLiteral("Quorvel"),
                                QStringLiteral("Save changes to %1?\r%2 since it was %3.")
                                    .arg(name, what, programFile_.isEmpty() ? QStringLiteral("started")
                                                                             : QStringLiteral("opened or saved")))) {
    // The save's own result is returned, so a cancelled Save As keeps the program open.
    case SaveChoice::Save: return saveProgram();
    case SaveChoice::Discard: return true;
    case SaveChoice::Cancel: break;
    }
    return false;
}

void Form1::closeEvent(QCloseEvent* event)
{
    if (!maybeSaveChanges()) {
        // An ignored close leaves the window open.
        event->ignore();
        return;
    }
    event->accept();
    // The search window has no owner: it goes with the main window.
    if (Form2* search = searchWindow())
        search->close();
}

void Form1::replaceProgramText(const QString& text)
{
    QTextCursor cursor(Text3->document());
    cursor.select(QTextCursor::Document);
    // Selecting the whole document and inserting replaces it in one edit, which startNewHistory
    // later clears from the undo stack.
    cursor.insertText(text);
}

// ---- Opening ---------------------------------------------------------------------

bool Form1::openProgramFromDialog()
{
    const QString path = dialogs_->openFileName(
        this, OpenTitle,
        {QStringLiteral("TI-83 Plus programs and hex text (*.8xp *.8xg *.hex *.txt)"),
         QStringLiteral("All files (*)")});
    // A cancelled dialog returns an empty path and opens nothing.
    return !path.isEmpty() && openProgram(path);
}

std::optional<std::string> Form1::chooseProgram(const QByteArray& bytes, const QString& path)
{
    const std::vector<files::ProgramChoice> choices = files::programChoices(bytesOf(bytes));
    // With fewer than two programs no choice is needed, and an empty variable name goes to
    // files::openProgram.
    if (choices.size() < 2)
        return std::string();
    QStringList items;
    for (const files::ProgramChoice& choice : choices)
        items << fromBytes(choice.label);
    const int picked = dialogs_->choose(
        this, OpenTitle,
        QStringLiteral("%1 holds %2 assembly programs. Open which one?").arg(fileName(path)).arg(choices.size()), items);
    // A cancelled or out-of-range pick gives nullopt, which ends the open without a message.
    if (picked < 0 || picked >= static_cast<int>(choices.size()))
        return std::nullopt;
    return choices[static_cast<std::size_t>(picked)].variableName;
}

bool Form1::openProgram(const QString& path)
{
    // Every refusal shows the path with its problem and makes openProgram return false.
    const auto refuse = [&](const QString& problem) {
        dialogs_->message(this, OpenTitle, QStringLiteral("%1: %2").arg(path, problem));
        return false;
    };
    // Only a regular file, and no more of it than any program file or hex
    // text of the largest program can be: /dev/zero, a FIFO or a file of
    // megabytes is refused before it is read.
    const FileRead file = readRegularFile(QFile::encodeName(path).toStdString(), files::MaxWindowFileSize);
    // The read is refused with a full stop after the problem text.
    if (!file.ok())
        return refuse(fromBytes(files::openingProblem(file, files::MaxWindowFileSize)) + '.');
    const QByteArray bytes = QByteArray::fromStdString(file.bytes);
    // This can ask the user which program of the file to open.
    const std::optional<std::string> variable = chooseProgram(bytes, path);
    if (!variable)
        return false;
    files::ProgramOpening opening;
    opening.variableName = *variable;
    opening.limit = files::MaxWindowFileSize;
    opening.calculatorSized = true; // it is edited and saved
    files::OpenedProgram read = files::openProgram(bytesOf(bytes), opening);
    // A full stop is added after the problem only for a LargerThanMemory refusal.
    if (!read.ok())
        return refuse(fromBytes(read.problem) +
                      (read.refusal == files::OpenedProgram::Refusal::LargerThanMemory ? QStringLiteral(".") : QString()));
    const files::Program& program = read.document.program;

    DecompileResult decoded;
    if (Option1[1]->isChecked()) {
        // In Compiler mode the program becomes the lines being edited, and
        // only a program that decodes can be lines.
        try {
            // The program is decoded before anything is asked or changed, so an undecodable
            // program leaves the window untouched.
            decoded = decompile(program.digits, commands_, entryPoints_);
        } catch (const TableRowError& error) {
            reportBrokenTable(error);
            return false;
        }
        if (!decoded.succeeded())
            return refuse(fromBytes(failureDescription(program.digits, decoded.failedByte)) +
                          QStringLiteral(", so it cannot be edited line by line. The program is left as it was; "
                                         "open it in Decompiler mode to see where it stops."));
    }
    // The file is good: now is the time to keep what the user would lose.
    if (!maybeSaveChanges())
        return false;

    // Listing the largest program takes a moment: the pointer says so.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the pointer on any early return between here and its dismissal.
    auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (Option1[1]->isChecked()) {
        // In Compiler mode the decoded lines become the listing, and the text is rebuilt from
        // them.
        listing_->replaceAll(std::move(decoded.lines));
        live_.shownRowsReplaced();
        listing_->setStale(false);
        updateAddToCaption();
        updateEntryButtons();
        RebuildProgramText();
    } else {
        replaceProgramText(fromBytes(program.digits));
    }

    // An assembler's binary is no file to save the program back into: Save asks where.
    programFile_ = program.assembled ? QString() : path;
    programKind_ = program.kind;
    programName_ = program.name;
    document_ = std::move(read.document);
    // This runs after the text is set, so the baseline is the opened program's digits.
    startNewHistory();
    restoreCursor.dismiss(); // before the marks file's messages, if any
    QApplication::restoreOverrideCursor();
    programOpened(path);
    if (!document_.program.notes.empty()) {
        QStringList notes;
        for (const std::string& note : document_.program.notes)
            notes << fromBytes(note);
        // Each note goes on a line of its own under the file's name.
        dialogs_->message(this, OpenTitle, fileName(path) + QStringLiteral(":\r") + notes.join('\r'));
    }
    return true;
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // A drag is taken only when its first URL is a local file. Other URLs are ignored.
    if (!urls.isEmpty() && urls.constFirst().isLocalFile())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    // Only the first dropped file is opened.
    openProgram(urls.constFirst().toLocalFile());
}

// ---- Saving ----------------------------------------------------------------------

std::optional<std::string> Form1::programDigits(const QString& title, files::HexTextRule rule)
{
    // The text is read as UTF-8 and parsed under the given rule. WholeBytes is used for saving,
    // AsTyped for source.
    const QByteArray text = Text3->toPlainText().toUtf8();
    const files::ReadResult read =
        files::readProgram(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), rule);
    // Text that parses as any kind other than hex text is refused as well.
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
    // A program without a file of its own is saved through Save As.
    if (programFile_.isEmpty())
        return saveProgramAs();
    std::string name = programName_;
    // Hex text has no calculator name. For other kinds an invalid name is replaced by one made
    // from the file name.
    if (programKind_ != files::ProgramKind::HexText && !files::isValidName(name))
        name = files::nameFromFileName(programFile_.toStdString());
    // If no name can be made, the user is asked for a path again.
    if (programKind_ != files::ProgramKind::HexText && name.empty())
        return saveProgramAs();
    return saveTo(programFile_, programKind_, name);
}

bool Form1::saveProgramAs()
{
    const QStringList filters{CompiledFilter, HexProgramFilter, HexTextFilter};
    // The current kind preselects its filter, and a new program starts with compiled.
    QString filter = programFile_.isEmpty() ? CompiledFilter : filterOfKind(programKind_);
    QString path = dialogs_->saveFileName(this, SaveTitle, programFile_, filters, filter);
    if (path.isEmpty())
        return false;
    // filter is read again after the dialog to pick the kind.
    files::ProgramKind kind = kindOfFilter(filter);
    // Hex text gets ".hex" and both program kinds get ".8xp", so "game" as hex text becomes
    // "game.hex".
    path = withExtension(path, kind == files::ProgramKind::HexText ? QStringLiteral(".hex") : QStringLiteral(".8xp"));
    // A group is written only as the group a program came from.
    if (QFileInfo(path).suffix().compare(QStringLiteral("8xg"), Qt::CaseInsensitive) == 0 &&
        !(document_.file && document_.file->variables.size() > 1)) {
        dialogs_->message(this, SaveTitle,
                          QStringLiteral("%1 names a group of variables (.8xg); Quorvel writes programs, not groups. "
                                         "Nothing was saved: choose a name ending in .8xp.")
                              .arg(fileName(path)));
        return false;
    }

    // A file name that names a form decides it, whatever the filter said.
    QString formNote;
    if (const std::optional<files::FileForm> form = files::formForPath(path.toStdString())) {
        files::ProgramKind named = kind;
        // The extension wins. For example, with the hex-text filter chosen, "game.8xp" is saved as
        // an AsmPrgm program if the current kind is Hex, and otherwise as compiled, and the note
        // says so.
        if (*form == files::FileForm::HexText)
            named = files::ProgramKind::HexText;
        else if (*form == files::FileForm::ProgramFile && kind == files::ProgramKind::HexText)
            named = programKind_ == files::ProgramKind::Hex ? files::ProgramKind::Hex : files::ProgramKind::Compiled;
        else if (*form == files::FileForm::RawBytes)
            return exportRawBytes(path);
        if (named != kind)
            formNote = QStringLiteral("%1 was saved as %2, as its extension says (the file type chosen was %3).")
                           .arg(fileName(path), QString::fromLatin1(kindName(named)), QString::fromLatin1(kindName(kind)));
        kind = named;
    }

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
            // The typed name is trimmed and upper-cased, so " game " becomes "GAME". An empty
            // answer means cancel.
            name = answer.trimmed().toUpper().toStdString();
            if (!files::isValidName(name)) {
                dialogs_->message(this, SaveTitle,
                                  QStringLiteral("\"%1\" is not a program name: a name is %2. Nothing was saved.")
                                      .arg(answer, rule));
                return false;
            }
        }
    }
    if (!saveTo(path, kind, name))
        return false;
    // The note is shown only after a successful save.
    if (!formNote.isEmpty())
        dialogs_->message(this, SaveTitle, formNote);
    return true;
}

bool Form1::exportRawBytes(const QString& path)
{
    // Raw bytes are what an assembler writes; the program stays tied to its own file.
    const std::optional<std::string> digits = programDigits(SaveTitle, files::HexTextRule::WholeBytes);
    if (!digits)
        return false;
    // Raw bytes have no name or header, so an empty name is given.
    files::WriteResult written = files::writeProgramAs(files::FileForm::RawBytes, *digits, {}, programKind_);
    if (!written.ok()) {
        dialogs_->message(this, SaveTitle, QStringLiteral("%1: %2").arg(path, fromBytes(written.problem)));
        return false;
    }
    // The AsmComp token in front, as an assembler writes a program's binary:
    // the file opens again as a compiled program, here and in quorvel-cli.
    written.bytes.insert(written.bytes.begin(), platform::AsmCompTokenBytes.begin(), platform::AsmCompTokenBytes.end());
    // programFile_, programKind_ and the saved baseline are left unchanged, so the window still
    // counts as unsaved if it was.
    if (!writeFile(path, written.bytes, SaveTitle))
        return false;
    dialogs_->message(this, SaveTitle,
                      QStringLiteral("%1 was written as raw bytes, as its extension says, after the AsmComp token "
                                     "(BBh 6Dh) as an assembler writes them; it opens again as a compiled program. "
                                     "The program is still %2.")
                          .arg(fileName(path), programFile_.isEmpty() ? QStringLiteral("unsaved")
                                                                      : QStringLiteral("kept in ") + fileName(programFile_)));
    return true;
}

files::ProgramDocument Form1::documentFor(const QString& path, files::ProgramKind kind, const std::string& name) const
{
    // Saving where the program came from keeps the file whole; a new file of
    // a program from a calculator file keeps the program's own header fields
    // (type, archived flag, comment), and a group's other variables only when
    // it is a group again.
    files::ProgramDocument document = document_;
    // Without a calculator file, or when writing hex text, the document goes out as it is.
    if (!document.file || kind == files::ProgramKind::HexText)
        return document;
    files::CalculatorFile& file = *document.file;
    if (kind != document.program.kind) {
        // The user chose the other kind: it gets that kind's type, as a new
        // file would (compiled programs protected, AsmPrgm ones editable).
        file.variables.at(document.variable).type = kind == files::ProgramKind::Compiled ? 0x06 : 0x05;
        document.program.kind = kind;
    }
    // Saving to the file the program came from keeps every variable and the stored name.
    if (QFileInfo(path) == QFileInfo(programFile_))
        return document;
    if (!QFileInfo(path).suffix().startsWith(QStringLiteral("8xg"), Qt::CaseInsensitive) && file.variables.size() > 1) {
        // A group saved under any other extension keeps only the program's variable, which is then
        // variable 0.
        file.variables = {file.variables.at(document.variable)};
        document.variable = 0;
    }
    auto& variableName = file.variables.at(document.variable).name;
    // The name field is zero-filled, then the name is copied. A name longer than the field is cut
    // to its length, and a shorter one is padded with zeros.
    variableName.fill(0);
    std::copy_n(name.begin(), std::min(name.size(), variableName.size()), variableName.begin());
    return document;
}

bool Form1::saveTo(const QString& path, files::ProgramKind kind, const std::string& name)
{
    const std::optional<std::string> digits = programDigits(SaveTitle, files::HexTextRule::WholeBytes);
    if (!digits)
        return false;
    // The size is given in bytes, at two digits each, and the user may still go on and save.
    if (const std::string warning = files::executionLimitWarning(digits->size() / 2); !warning.empty()) {
        const QString question = QStringLiteral("%1 (the program has %2 bytes from 9D95h; at most %3 can run).\r\r"
                                                "Save it all the same?")
                                     .arg(fromBytes(warning))
                                     .arg(digits->size() / 2)
                                     .arg(files::MaxExecutableBytes);
        if (!dialogs_->confirm(this, SaveTitle, question))
            return false;
    }
    files::ProgramDocument document = documentFor(path, kind, name);
    const files::WriteResult written = files::writeDocument(document, *digits, name, kind);
    if (!written.ok()) {
        dialogs_->message(this, SaveTitle, QStringLiteral("%1: %2").arg(path, fromBytes(written.problem)));
        return false;
    }
    if (!writeFile(path, written.bytes, SaveTitle))
        return false;
    // What was written is the file from now on: the next save starts from it.
    if (kind == files::ProgramKind::HexText) {
        document = {};
    } else if (document.file) {
        files::ParsedFile parsed = files::parseCalculatorFile(written.bytes);
        if (parsed.ok())
            document.file = std::move(parsed.file);
    } else {
        files::DocumentResult reread = files::readDocument(std::span<const std::uint8_t>(written.bytes));
        if (reread.ok())
            document = std::move(reread.document);
    }
    document_ = std::move(document);
    programFile_ = path;
    programKind_ = kind;
    programName_ = name;
    // The baseline is upper-cased because isProgramModified compares upper-cased text against it.
    savedDigits_ = upperCased(*digits);
    updateTitle();
    // The mark comes from the current text rather than being set to false, so any difference
    // between the box's digits and the written ones leaves it on.
    setWindowModified(isProgramModified());
    programSaved(path);
    return true;
}

bool Form1::writeFile(const QString& path, std::span<const std::uint8_t> bytes, const QString& title)
{
    // Written beside the old file and renamed over it (or through a link, or
    // into a device): a failure leaves the old one whole.
    std::string note;
    // An empty problem means success. The note may be set even then.
    const std::string problem = files::writeFileSafely(QFile::encodeName(path).toStdString(), bytes, &note);
    if (!problem.empty()) {
        dialogs_->message(this, title,
                          QStringLiteral("%1 could not be written: %2.\rAny file of that name is as it was.")
                              .arg(path, QString::fromLocal8Bit(problem)));
        return false;
    }
    // A write through a link, or one that leaves the file's other names
    // with the old contents, is said: the user may not have known.
    if (!note.empty())
        dialogs_->message(this, title, QStringLiteral("%1 was saved: %2.").arg(path, QString::fromLocal8Bit(note)));
    return true;
}

// ---- Assembler source ------------------------------------------------------------

std::optional<std::string> Form1::assemblerSourceText()
{
    // AsTyped is used here, where saving uses WholeBytes.
    const std::optional<std::string> digits = programDigits(SourceTitle, files::HexTextRule::AsTyped);
    if (!digits)
        return std::nullopt;
    QString problem;
    try {
        // A broken table and a program the source writer refuses both end in a message and
        // nullopt.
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
    // Nothing is copied when no source could be made.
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
    // A name typed without an extension gets ".z80".
    return writeFile(withExtension(path, QStringLiteral(".z80")),
                     std::span(reinterpret_cast<const std::uint8_t*>(source->data()), source->size()), SourceTitle);
}

void Form1::copyLines()
{
    // The whole listing as the view shows it, one tab-separated line a row.
    QString text;
    const QAbstractItemModel& model = *listing_;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Columns are separated by tabs, and every row, the last included, ends with "\n". An
        // empty listing puts empty text on the clipboard.
        for (int column = 0; column < model.columnCount(); ++column)
            text += model.data(model.index(row, column), Qt::DisplayRole).toString() +
                    (column + 1 < model.columnCount() ? QStringLiteral("\t") : QStringLiteral("\n"));
    }
    QApplication::clipboard()->setText(text);
}

} // namespace quorvel
