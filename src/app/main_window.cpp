// The main window: its start-up, its handlers wired to their controls, the
// lookups and search, the timers and hidden prompts. Decompiler mode, Compiler
// mode, program files and the layout each have a file of their own.

#include "app/main_window.h"

#include "app/clickable_label.h"
#include "app/hidden_prompts.h"
#include "app/latin1.h"
#include "app/listing_model.h"
#include "app/search_window.h"
#include "core/comdec.h"
#include "core/program_tables.h"
#include "core/version.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <chrono>

namespace quorvel {

QString versionCaption(int major, int minor, int revision)
{
    // Six characters a revision: " a    ", " b    ", " Final", then blanks.
    static const QString Suffixes = QStringLiteral(" a     b     Final      ");
    // Each revision takes a six-character slice that is then trimmed. For example, major 0, minor
    // 1 and revision 1 slice " b    ", which becomes "Quorvel 0.1b". Revision 3 slices blanks, and
    // later revisions fall past the end, so they add no letter; a negative revision adds none
    // either.
    const QString suffix = revision >= 0 ? Suffixes.mid(revision * 6, 6).trimmed() : QString();
    return QStringLiteral("Quorvel %1.%2%3").arg(major).arg(minor).arg(suffix);
}

// The random engine is seeded from the system clock, so the hint number and the icon order differ
// from run to run.
Form1::Form1(QString dataFolder, HiddenValues hidden, std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QWidget(parent), dataFolder_(std::move(dataFolder)), dialogs_(std::move(dialogs)),
      random_(static_cast<std::mt19937::result_type>(
          std::chrono::system_clock::now().time_since_epoch().count()))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel"));
    // The layout has to be built first, because the later build steps and the prompts work on its
    // controls, such as Timer1.
    buildLayout();
    buildFileActions();
    buildSourceActions();
    buildCalculatorActions();
    buildLineEditHistory();
    prompts_ = new HiddenPrompts(this, std::move(hidden), *dialogs_, Timer1);
    // Handlers are connected last, once every control and action exists; connectHandlers also
    // starts both timers.
    connectHandlers();
}

Form1::~Form1()
{
    // QWidget's destructor deletes the children after this one has run, and some
    // of them still signal as they go (the line-edit history empties itself):
    // nothing may reach a window that is no longer a Form1.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void Form1::connectHandlers()
{
    // contentsChange reports the position, the removed count and the added count of each edit,
    // which the edit-tracking handler needs. textChanged carries no such details.
    connect(Text3->document(), &QTextDocument::contentsChange, this, &Form1::noteTextEdit);
    // One read of the text for both: a program can be a million digits.
    connect(Text3, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = Text3->toPlainText();
        updateModifiedMark(text);
        programTextChanged(text);
    });
    connect(Label1, &ClickableLabel::clicked, this, &Form1::Label1_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::DecompileProgram);
    // toggled fires for the button being unchecked as well as for the one being checked. Filtering
    // on checked makes Option1_Click run once per switch, with the index of the mode just chosen.
    for (int index = 0; index < 2; ++index)
        connect(Option1[index], &QRadioButton::toggled, this, [this, index](bool checked) {
            if (checked)
                Option1_Click(index);
        });
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);
    connect(Text4, &QLineEdit::textChanged, this, &Form1::Text4_Change);
    connect(Command6, &QPushButton::clicked, this, &Form1::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &Form1::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &Form1::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &Form1::Command9_Click);
    connect(Command10, &QPushButton::clicked, this, &Form1::Command10_Click);
    connect(OKButton, &QPushButton::clicked, this, &Form1::OKButton_Click);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &Form1::Timer2_Timer);
    connect(Label5, &ClickableLabel::pressed, this, &Form1::Label5_MouseDown);
    connect(Label6, &ClickableLabel::pressed, this, &Form1::Label6_MouseDown);
    // The timers are started only here, after their timeout handlers are connected, so no tick can
    // go unhandled.
    Timer1->start();
    Timer2->start();
}

// ---- Start-up -------------------------------------------------------------

void Form1::Form_Load()
{
    // The assembler source's names come from two more files beside the tables.
    bool haveAll = true;
    // FileExists is evaluated before && haveAll, so every file is still checked after one is found
    // missing.
    for (const char* name : {CommandFileName, EntryFileName, RamFileName, IyFlagFileName})
        haveAll = Comdec::FileExists(QDir(dataFolder_).filePath(QString::fromLatin1(name)).toStdString()) && haveAll;
    // On a missing file the tables stay empty and the source window is never built. Calls such as
    // runProgram and the F9 action treat a null sourceWindow_ as "tables not loaded".
    if (!haveAll) {
        showPanel(QStringLiteral(
            "One or more database files are missing!\r"
            "These files are critical and the program cannot function without them!\r\r"
            "If the executable has been moved, return it to the installation directory,\r"
            "If the files are missing or currupt, reinstall this application."));
        return;
    }

    const Version version = programVersion();
    caption_ = versionCaption(version.major, version.minor, version.revision);
    setWindowTitle(caption_);
    try {
        // The tables are taken only once every file has been read whole.
        const std::filesystem::path folder = dataFolder_.toStdString();
        // Both loads go into locals first. If either one throws, the members keep their previous
        // contents instead of holding half a set of tables.
        ProgramTables tables = loadProgramTables(folder);
        SourceNames names = loadSourceNames(folder);
        commands_ = std::move(tables.commands);
        entryPoints_ = std::move(tables.entryPoints);
        sourceNames_ = std::move(names);
    } catch (const DataFileError& error) {
        // The caption was already set to the version above, so it is put back to the plain name
        // before the error panel is shown.
        caption_ = QStringLiteral("Quorvel");
        setWindowTitle(caption_);
        showPanel(QStringLiteral("A database file could not be read!\r%1\r\r"
                                 "If the files are missing or currupt, reinstall this application.")
                      .arg(QString::fromStdString(error.what())));
        return;
    }

    // The bounds of uniform_int_distribution are inclusive: the hint number is 0 to 19.
    prompts_->setHintNumber(std::uniform_int_distribution<int>(0, 19)(random_));

    QStringList mnemonics;
    mnemonics.reserve(commands_.CommandCount());
    for (const CommandRecord& row : commands_.table().rows())
        mnemonics.append(fromBytes(row.Mnemonic));
    Combo1->addItems(mnemonics);
    // With no current item, the edit text "Commands" acts as the list's heading until a command is
    // picked.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QStringLiteral("Commands"));
    // Each entry-point item remembers its table row, whatever order the list shows.
    for (int row = 1; row <= entryPoints_.EntryCount(); ++row)
        Combo2->addItem(fromBytes(entryPoints_.table().row(row).Name), row);
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(QStringLiteral("Entry Points (b_call)"));
    updateAddToCaption();
    // The source window is built only once the tables have loaded, because it depends on them.
    buildSourceWindow();
}

void Form1::showPanel(const QString& message)
{
    // The working panel and the tabs are hidden, leaving only the start-up panel with its message.
    // Its OK button is enabled so the user can close the window.
    ProgramFrame->hide();
    TabStrip1->hide();
    UhOh->setCaption(message);
    OKButton->setEnabled(true);
}

void Form1::OKButton_Click()
{
    close();
}

// ---- Lookups and search -----------------------------------------------------

void Form1::Command1_Click()
{
    std::string command;
    // result starts at -1, so a FindCmd that throws shows only the broken-table report. The
    // "found" message appears only for a result of 1.
    int result = -1;
    try {
        result = commands_.FindCmd(toBytes(Text1->text()), command);
    } catch (const TableRowError& error) {
        reportBrokenTable(error);
    }
    if (result == 1)
        dialogs_->message(this, QStringLiteral("Command Found For ") + Text1->text(), fromBytes(command));
}

void Form1::Command2_Click()
{
    bool found = false;
    // encode sets found and reports a broken command table itself, so this handler only chooses
    // between the two messages.
    const QString opcode = fromBytes(encode(toBytes(Text2->text()), &found));
    if (found)
        dialogs_->message(this, QStringLiteral("OP Code For ") + Text2->text(), opcode);
    else
        dialogs_->message(this, QStringLiteral("Error."), QStringLiteral("Sorry! OP Code Not Found!"));
}

Form2* Form1::searchWindow() const
{
    // searchWindow_ is a QPointer, and the window deletes itself on close, so this returns null
    // once the search window has been closed.
    return searchWindow_.data();
}

void Form1::Command10_Click()
{
    // A closed search window is deleted, so the next Search click builds and loads a fresh one.
    if (!searchWindow_) {
        searchWindow_ = new Form2(dataFolder_);
        searchWindow_->setAttribute(Qt::WA_DeleteOnClose);
        searchWindow_->Form_Load();
    }
    searchWindow_->show();
    searchWindow_->raise();
    searchWindow_->activateWindow();
}

// ---- Timers, hint and hidden prompts ------------------------------------------

void Form1::Timer1_Timer() { prompts_->hintTick(); }

void Form1::Timer2_Timer()
{
    // The range 0 to 14 is inclusive, so the icon is picked among the first 15 entries of FIcon.
    const int k = std::uniform_int_distribution<int>(0, 14)(random_);
    setWindowIcon(QIcon(FIcon[k]->pixmap()));
}

// These handlers and the getters below only forward to prompts_, which holds the hint and
// hidden-prompt state.
void Form1::Label5_MouseDown(int button) { prompts_->currentCommandPressed(button); }

void Form1::Label6_MouseDown(int button) { prompts_->opCodePressed(button); }

void Form1::Frame1_MouseDown(int button) { prompts_->panelPressed(button); }

void Form1::Form_KeyDown(int keyCode) { prompts_->keyDown(keyCode); }

int Form1::hintNumber() const { return prompts_->hintNumber(); }

int Form1::keySum() const { return prompts_->keySum(); }

int Form1::panelClicks() const { return prompts_->panelClicks(); }

int Form1::labelScore() const { return prompts_->labelScore(); }

bool Form1::keyPreview() const { return prompts_->keyPreview(); }

} // namespace quorvel
