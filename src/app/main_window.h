#pragma once

#include "app/dialogs.h"
#include "app/hidden_values.h"
#include "construct/prepared_command.h"
#include "core/command_set.h"
#include "core/entry_points.h"
#include "decompiler/listing.h"
#include "decompiler/relist.h"
#include "files/program_file.h"
#include "source/source_names.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <random>

class QAction;
class QComboBox;
class QDragEnterEvent;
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

namespace quorvel {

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
    // Selects, in the program text, the digits from the 1-based byte position on.
    void FindError(qint64 position);
    // Rewrites the program text from the lines (Compiler mode only).
    void RebuildProgramText();
    void AddLine();
    void InsertLine();
    void DeleteLine();

    // Program files: the program's digits in and out of .8xp and hex text
    // files, and its assembler source. Each says what went wrong in a message
    // and then changes nothing; each returns whether it did its work.
    bool openProgram(const QString& path);
    bool openProgramFromDialog();
    bool saveProgram();
    bool saveProgramAs();
    bool saveAssemblerSource();
    void copyAssemblerSource();
    void copyLines();
    // The file last opened or saved, or empty.
    const QString& programFile() const { return programFile_; }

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

    // The controls, under the names the rest of the program and the tests use.
    QFrame* FIconHLD = nullptr;
    std::array<QLabel*, 16> FIcon{};
    QFrame* ProgramFrame = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* Command3 = nullptr;
    QTabWidget* TabStrip1 = nullptr;
    QFrame* Frame1 = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QTreeView* ListView1 = nullptr;
    ClickableLabel* Label1 = nullptr;
    QTimer* Timer2 = nullptr;
    QGroupBox* Frame8 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Command6 = nullptr;
    QGroupBox* Frame3 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    QGroupBox* Frame4 = nullptr;
    ClickableLabel* Label5 = nullptr;
    ClickableLabel* Label6 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command9 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLineEdit* Text6 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QGroupBox* Frame7 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QGroupBox* Frame9 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* OKButton = nullptr;
    QLabel* Image2 = nullptr;
    CaptionLabel* UhOh = nullptr;

    // The file actions, window-wide shortcuts; also in the right-click menus.
    QAction* openAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* saveSourceAction = nullptr;
    QAction* copySourceAction = nullptr;
    QAction* copyLinesAction = nullptr;
    QAction* showSourceAction = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Builds the controls at their places (main_window_layout.cpp).
    void buildLayout();
    // The file actions and the right-click menus (main_window_files.cpp).
    void buildFileActions();
    void connectHandlers();
    // The Source window and its hooks (main_window_source.cpp).
    void buildSourceActions();
    void buildSourceWindow();
    void programOpened(const QString& path);
    void programSaved(const QString& path);
    void showPanel(const QString& message);
    // The program text in upper case, rewriting the box only where it holds lower case.
    QString upperCaseProgramText();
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
    // Lists the program text, walking again only what the edits since the
    // last whole walk can have changed; the failing byte, or 0.
    std::int64_t walkProgram(const std::string& program);
    void noteTextEdit(int position, int removed, int added);
    ProgramTextBox* programBox() const;
    // Replaces the program text as one undo step.
    void replaceProgramText(const QString& text);
    void updateTitle();
    // The program's digits as the box holds them, checked; empty after a message.
    std::optional<std::string> programDigits(const QString& title, files::HexTextRule rule);
    bool saveTo(const QString& path, files::ProgramKind kind, const std::string& name);
    bool writeFile(const QString& path, const QByteArray& bytes, const QString& title);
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
    PreparedCommand prepared_;
    // The last program text that decoded whole, and the edits made since.
    std::optional<WalkedListing> walked_;
    std::optional<TextEdit> editSinceWalk_;
    // Whether the view shows walked_'s lines (a line edit makes it differ).
    bool listingIsWalk_ = false;
    QString operandLimit_;
    qint64 errorPosition_ = 0;
    bool decompiling_ = false;
    bool reportedBrokenTable_ = false;
    HiddenPrompts* prompts_ = nullptr;
    std::mt19937 random_;
    QPointer<Form2> searchWindow_;
    SourceWindow* sourceWindow_ = nullptr;
};

} // namespace quorvel
