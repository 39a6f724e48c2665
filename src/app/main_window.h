#pragma once

#include "app/dialogs.h"
#include "app/hidden_values.h"
#include "construct/prepared_command.h"
#include "core/command_set.h"
#include "core/entry_points.h"
#include "core/program_tables.h"
#include "decompiler/listing.h"
#include "decompiler/live_listing.h"
#include "files/calculator_file.h"
#include "files/program_file.h"
#include "source/source_names.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <random>
#include <span>

class QAction;
class QComboBox;
class QDragEnterEvent;
class QCloseEvent;
class QDropEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeView;
class QUndoStack;

namespace quorvel {

class CalculatorWindow;
class CaptionLabel;
class ClickableLabel;
class Form2;
class HiddenPrompts;
class ListingModel;
class ProgramTextBox;
class SourceWindow;

// The caption text "Quorvel 0.1b": major.minor and the revision's letter
// (a, b, Final, then nothing).
QString versionCaption(int major, int minor, int revision);

// The main window: the program text and its listing, the command constructor,
// data entry and line editing, the mode switch and the start-up panel that
// reports missing data files.
class Form1 : public QWidget {
    Q_OBJECT

public:
    // dataFolder holds z80new2.txt and entrydb.txt: the executable's own folder.
    explicit Form1(QString dataFolder, HiddenValues hidden = HiddenValues::program(),
                   std::unique_ptr<Dialogs> dialogs = std::make_unique<QtDialogs>(),
                   QWidget* parent = nullptr);
    ~Form1() override;

    // Checks for the data files and loads them, or shows the missing-files panel.
    void Form_Load();

    // The walk over the program text that rebuilds the listing.
    void DecompileProgram();
    // Selects, in the program text, the digits from the 1-based byte position
    // on (as many as the longest instruction has); blanks are no digits.
    void FindError(qint64 position);
    // Rewrites the program text from the lines (Compiler mode only).
    void RebuildProgramText();
    void AddLine();
    void InsertLine();
    void DeleteLine();

    // Program files: the program's digits in and out of .8xp and hex text
    // files, and its assembler source. Each says what went wrong in a message
    // and then changes nothing; each returns whether it did its work.
    //
    // A file that reads well replaces an edited program only after asking
    // whether to save it (Save, Discard, Cancel), as closing the window does,
    // and starts a new undo history. A file of several assembly programs
    // offers them in a list.
    bool openProgram(const QString& path);
    bool openProgramFromDialog();
    // The program's command line after its name: the first FILE given opens
    // as Ctrl+O opens it, with the same messages; an option is refused with a
    // message. False when nothing was opened.
    bool openFromArguments(const QStringList& arguments);
    bool saveProgram();
    bool saveProgramAs();
    bool saveAssemblerSource();
    void copyAssemblerSource();
    void copyLines();
    // The file last opened or saved, or empty.
    const QString& programFile() const { return programFile_; }
    // Whether the program's digits differ from the file's (or, for a new
    // program, whether it has any): the title's modified mark.
    bool isProgramModified() const;
    bool isProgramModified(const QString& text) const;
    // Before an edited program is replaced or closed: asks "Save changes to
    // NAME?" and saves when told to. False when the user cancels (or the save
    // fails): the program must then stay.
    bool maybeSaveChanges();

    // Undo and redo of the line edits (Add To, Insert, Delete), one step each;
    // reached by Ctrl+Z and Ctrl+Shift+Z in Compiler mode.
    void undoLineEdit();
    void redoLineEdit();

    // Event handlers, public so that they can be driven directly.
    void Text3_Change();
    void Label1_Click();
    void Option1_Click(int index);
    void Command1_Click();
    void Command2_Click();
    void Command4_Click();
    void Command5_Click();
    void Text4_Change();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Command9_Click();
    void Command10_Click();
    void OKButton_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Frame1_MouseDown(int button);
    void Label5_MouseDown(int button);
    void Label6_MouseDown(int button);
    void Form_KeyDown(int keyCode);

    // State for the tests and the benchmarks.
    const CommandSet& commands() const { return commands_; }
    const EntryPointSet& entryPoints() const { return entryPoints_; }
    const ListingModel& listing() const { return *listing_; }
    qint32 ListingCount() const;
    qint64 errorPosition() const { return errorPosition_; }
    QString currentCommand() const;
    QString currentOpCode() const;
    const QString& operandLimit() const { return operandLimit_; }
    int hintNumber() const;
    int keySum() const;
    int panelClicks() const;
    int labelScore() const;
    bool keyPreview() const;
    Form2* searchWindow() const;
    // The program as assembler source beside the listing (F3); null until the tables are loaded.
    SourceWindow* sourceWindow() const;
    void showSourceWindow();
    const SourceNames& sourceNames() const { return sourceNames_; }
    // The program box's program run in the calculator window (F5, "Run"); null until the first run.
    CalculatorWindow* calculatorWindow() const { return calculatorWindow_; }
    void runProgram();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Tests, benchmarks and the screenshot program reach the controls through it.
    friend class Form1Access;

    // The controls, under the names the window's code and the tests use.
    QFrame* FIconHLD = nullptr;               // hidden frame holding the animation icons
    std::array<QLabel*, 16> FIcon{};          // the 16 small pictures the window icon cycles through
    QFrame* ProgramFrame = nullptr;           // borderless working panel over everything below
    QTimer* Timer1 = nullptr;                 // hint tick, every 250 ms
    QPushButton* Command3 = nullptr;          // "Decompile" button, hidden below the window
    QTabWidget* TabStrip1 = nullptr;          // tabs "Compiler/Decompiler", "Data Entry/Data Separation"
    QFrame* Frame1 = nullptr;                 // start-up panel, shown when data files are missing
    QPlainTextEdit* Text3 = nullptr;          // program text box: the hex program
    QGroupBox* Frame2 = nullptr;              // "Command Constructor" frame
    QTreeView* ListView1 = nullptr;           // the listing: line, "Add.", "ASM Command", "OP Code"
    ClickableLabel* Label1 = nullptr;         // hidden status label of the pass ("No Errors Found!")
    QTimer* Timer2 = nullptr;                 // window-icon animation tick, every 100 ms
    QGroupBox* Frame8 = nullptr;              // "Data Entry" frame
    QLabel* Label7 = nullptr;                 // "Integer #" caption
    QLineEdit* Text4 = nullptr;               // data entry box: the operand's value
    QLabel* Label8 = nullptr;                 // "Hex" caption
    QLabel* Label4 = nullptr;                 // the operand's value in hex
    QPushButton* Command6 = nullptr;          // "Enter Data" button
    QGroupBox* Frame3 = nullptr;              // "Program Mode" frame
    std::array<QRadioButton*, 2> Option1{};   // mode buttons: [0] "Decompiler", [1] "Compiler"
    QGroupBox* Frame4 = nullptr;              // borderless frame of the prepared command
    ClickableLabel* Label5 = nullptr;         // "Current Command" heading
    ClickableLabel* Label6 = nullptr;         // "OP Code" heading
    QLabel* Label2 = nullptr;                 // the prepared command's text
    QLabel* Label3 = nullptr;                 // the prepared command's opcode
    QGroupBox* Frame5 = nullptr;              // "Command Entry" frame
    QPushButton* Command7 = nullptr;          // "Add To Line N" button
    QPushButton* Command8 = nullptr;          // "Insert Into Line:" button
    QPushButton* Command9 = nullptr;          // "Delete Line:" button
    QLineEdit* Text5 = nullptr;               // insert-line box: the line number to insert at
    QLineEdit* Text6 = nullptr;               // delete-line box: the line number to delete
    QGroupBox* Frame6 = nullptr;              // "Assembly Commands/Entry Points" frame
    QComboBox* Combo1 = nullptr;              // command list, showing "Commands"
    QComboBox* Combo2 = nullptr;              // ROM-call list, showing "Entry Points (b_call)"
    QPushButton* Command4 = nullptr;          // "Add Command" button
    QPushButton* Command5 = nullptr;          // "Add To Command" button (the ROM call's name)
    QGroupBox* Frame7 = nullptr;              // hidden "Command/OP Code Lookup" frame
    QLineEdit* Text2 = nullptr;               // lookup box: a command to find the opcode of
    QPushButton* Command2 = nullptr;          // "Find OP Code" button
    QLineEdit* Text1 = nullptr;               // lookup box: an opcode to find the command of
    QPushButton* Command1 = nullptr;          // "Find Command" button
    QGroupBox* Frame9 = nullptr;              // "Command Search" frame
    QPushButton* Command10 = nullptr;         // "Search" button: opens the search window
    QPushButton* OKButton = nullptr;          // start-up panel's "OK" button: closes the window
    QLabel* Image2 = nullptr;                 // start-up panel's picture
    CaptionLabel* UhOh = nullptr;             // start-up panel's message ("Checking for necessary files")

    // The file actions, window-wide shortcuts; also in the right-click menus.
    QAction* openAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* saveSourceAction = nullptr;
    QAction* copySourceAction = nullptr;
    QAction* copyLinesAction = nullptr;
    QAction* showSourceAction = nullptr;
    QAction* runAction = nullptr;
    QAction* breakpointAction = nullptr; // F9 on a listing row
    // Compiler mode's undo and redo of line edits (the text box is read-only there).
    QAction* undoLineEditAction = nullptr;
    QAction* redoLineEditAction = nullptr;

    // Builds the controls at their places (main_window_layout.cpp).
    void buildLayout();
    // The file actions and the right-click menus (main_window_files.cpp).
    void buildFileActions();
    void connectHandlers();
    // The Source window and its hooks (main_window_source.cpp).
    void buildSourceActions();
    void buildSourceWindow();
    // The calculator window and its hooks (main_window_calculator.cpp).
    void buildCalculatorActions();
    void buildCalculatorWindow();
    void connectCalculatorHooks();
    void showRunMarks(std::optional<std::uint16_t> next);
    void goToAddress(std::uint16_t address);
    void programOpened(const QString& path);
    void programSaved(const QString& path);
    // Whether the Source window holds marks not yet saved with the program.
    bool marksModified() const;
    // Before the program is closed or replaced: the Source window's edits not
    // yet assembled are assembled and saved, discarded or kept (false: stop).
    bool settleSourceEdits(const QString& what);
    void showPanel(const QString& message);
    // The program text in upper case, rewriting the box only where it holds lower case.
    QString upperCaseProgramText(const QString& text);
    // Text3_Change for the text the box now holds.
    void programTextChanged(const QString& text);
    // The pass over text, the box's text.
    void decompileText(const QString& text);
    void setStatus(const QString& text, const QColor& colour);
    void updateAddToCaption();
    // Shows the prepared command and whether "Add To" and "Insert Into Line:" can take it.
    void showPrepared();
    void updateEntryButtons();
    int selectedEntryRow() const;
    // Encodes a command; a broken command table is reported, once, and gives no opcode.
    std::string encode(const std::string& command, bool* found = nullptr);
    // The prepared command as the listing line numbered number.
    ListingRecord preparedLine(qint32 number) const;
    void reportBrokenTable(const TableRowError& error);
    // Asks before Compiler mode drops digits the listing does not hold; false to stay.
    bool confirmDroppingUnlistedDigits();
    // After a line edit: in Decompiler mode the listing no longer matches the text.
    void markListingEdited();
    // Shows a pass's answer: the rows that changed, or where the text stopped.
    void showListingUpdate(const ListingUpdate& update);
    void noteTextEdit(int position, int removed, int added);
    // The digits in text: every character but blanks, tabs and line breaks.
    static qsizetype digitCount(const QString& text);
    // The line-edit actions and their history (main_window_compiler.cpp).
    void buildLineEditHistory();
    // A line edit as one step of the history: the listing becomes lines.
    void editLines(const QString& what, ListingRecords lines);
    // Shows lines as the listing after a line edit, its undo or its redo.
    void showEditedLines(const ListingRecords& lines);
    void updateLineEditActions();
    ProgramTextBox* programBox() const;
    // Replaces the program text as one undo step.
    void replaceProgramText(const QString& text);
    void updateTitle();
    void updateModifiedMark(const QString& text);
    // The variable to open from a calculator file: empty for the first (or
    // only) assembly program; nothing when the user cancels the choice.
    std::optional<std::string> chooseProgram(const QByteArray& bytes, const QString& path);
    // The program just opened or saved is the new unedited state.
    void startNewHistory();
    // The program's digits as the box holds them, checked; empty after a message.
    std::optional<std::string> programDigits(const QString& title, files::HexTextRule rule);
    bool saveTo(const QString& path, files::ProgramKind kind, const std::string& name);
    bool writeFile(const QString& path, std::span<const std::uint8_t> bytes, const QString& title);
    // Save As to a .bin name: the program's bytes, an export that leaves the program's file as it is.
    bool exportRawBytes(const QString& path);
    // The file a save to path starts from (see saveTo).
    files::ProgramDocument documentFor(const QString& path, files::ProgramKind kind, const std::string& name) const;
    // The assembler source of the program text; nothing, after a message, when none can be made.
    std::optional<std::string> assemblerSourceText();

    QString dataFolder_;
    std::unique_ptr<Dialogs> dialogs_;
    CommandSet commands_;
    EntryPointSet entryPoints_;
    ListingModel* listing_ = nullptr;
    SourceNames sourceNames_;
    QString caption_ = QStringLiteral("Quorvel");
    QString programFile_;
    files::ProgramKind programKind_ = files::ProgramKind::Compiled;
    std::string programName_;
    // The file the program was read from, whole, so that a save keeps every
    // other variable and header field; a new program has none.
    files::ProgramDocument document_;
    // The digits as last opened or saved: the program is edited when they differ.
    std::string savedDigits_;
    PreparedCommand prepared_;
    // The listing that follows the program text in Decompiler mode.
    LiveListing live_{commands_, entryPoints_};
    // The line edits, for undo and redo.
    QUndoStack* lineEdits_ = nullptr;
    QString operandLimit_;
    qint64 errorPosition_ = 0;
    bool decompiling_ = false;
    bool reportedBrokenTable_ = false;
    HiddenPrompts* prompts_ = nullptr;
    std::mt19937 random_;
    QPointer<Form2> searchWindow_;
    SourceWindow* sourceWindow_ = nullptr;
    std::unique_ptr<ProgramTables> runTables_; // the simulator's copy of the tables
    CalculatorWindow* calculatorWindow_ = nullptr;
};

} // namespace quorvel
