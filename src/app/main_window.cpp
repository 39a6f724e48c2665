#include "app/main_window.h"

#include "app/clickable_label.h"
#include "app/hidden_prompts.h"
#include "app/listing_model.h"
#include "app/program_text_box.h"
#include "app/search_window.h"
#include "construct/command_builder.h"
#include "construct/line_editing.h"
#include "core/comdec.h"
#include "core/program_tables.h"
#include "core/text.h"
#include "core/version.h"
#include "decompiler/decompile.h"
#include "decompiler/error_location.h"
#include "decompiler/relist.h"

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

namespace {

const QString ErrorStatus = QStringLiteral("Error! Click To Highlight!");
const QString SuccessStatus = QStringLiteral("No Errors Found!");

// Texts as the translation core reads them: one 8-bit character for each
// character of a box, so positions in the program text agree.
std::string toBytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

QString fromBytes(const std::string& text) { return QString::fromLatin1(text); }

} // namespace

QString versionCaption(int major, int minor, int revision)
{
    // Six characters a revision: " a    ", " b    ", " Final", then blanks.
    static const QString Suffixes = QStringLiteral(" a     b     Final      ");
    const QString suffix = revision >= 0 ? Suffixes.mid(revision * 6, 6).trimmed() : QString();
    return QStringLiteral("Quorvel %1.%2%3").arg(major).arg(minor).arg(suffix);
}

Form1::Form1(QString dataFolder, HiddenValues hidden, std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QWidget(parent), dataFolder_(std::move(dataFolder)), dialogs_(std::move(dialogs)),
      random_(static_cast<std::mt19937::result_type>(
          std::chrono::system_clock::now().time_since_epoch().count()))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel"));
    buildLayout();
    buildFileActions();
    prompts_ = new HiddenPrompts(this, std::move(hidden), *dialogs_, Timer1);
    connectHandlers();
}

Form1::~Form1() = default;

void Form1::connectHandlers()
{
    connect(Text3->document(), &QTextDocument::contentsChange, this, &Form1::noteTextEdit);
    connect(Text3, &QPlainTextEdit::textChanged, this, &Form1::Text3_Change);
    connect(Label1, &ClickableLabel::clicked, this, &Form1::Label1_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::DecompileProgram);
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
    Timer1->start();
    Timer2->start();
}

// ---- Start-up -------------------------------------------------------------

void Form1::Form_Load()
{
    // The assembler source's names come from two more files beside the tables.
    bool haveAll = true;
    for (const char* name : {CommandFileName, EntryFileName, RamFileName, IyFlagFileName})
        haveAll = Comdec::FileExists(QDir(dataFolder_).filePath(QString::fromLatin1(name)).toStdString()) && haveAll;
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
        ProgramTables tables = loadProgramTables(folder);
        SourceNames names = loadSourceNames(folder);
        commands_ = std::move(tables.commands);
        entryPoints_ = std::move(tables.entryPoints);
        sourceNames_ = std::move(names);
    } catch (const DataFileError& error) {
        caption_ = QStringLiteral("Quorvel");
        setWindowTitle(caption_);
        showPanel(QStringLiteral("A database file could not be read!\r%1\r\r"
                                 "If the files are missing or currupt, reinstall this application.")
                      .arg(QString::fromStdString(error.what())));
        return;
    }

    prompts_->setHintNumber(std::uniform_int_distribution<int>(0, 19)(random_));

    QStringList mnemonics;
    mnemonics.reserve(commands_.CommandCount());
    for (const CommandRecord& row : commands_.table().rows())
        mnemonics.append(fromBytes(row.Mnemonic));
    Combo1->addItems(mnemonics);
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QStringLiteral("Commands"));
    // Each entry-point item remembers its table row, whatever order the list shows.
    for (int row = 1; row <= entryPoints_.EntryCount(); ++row)
        Combo2->addItem(fromBytes(entryPoints_.table().row(row).Name), row);
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(QStringLiteral("Entry Points (b_call)"));
    updateAddToCaption();
}

void Form1::showPanel(const QString& message)
{
    ProgramFrame->hide();
    TabStrip1->hide();
    UhOh->setCaption(message);
    OKButton->setEnabled(true);
}

void Form1::OKButton_Click()
{
    close();
}

// ---- Decompiling ------------------------------------------------------------

qint32 Form1::ListingCount() const
{
    return listing_->count();
}

void Form1::Text3_Change()
{
    // The pass's own upper-casing changes the text too; it runs no second pass.
    if (decompiling_ || !Option1[0]->isChecked())
        return;
    const int length = Text3->document()->characterCount() - 1;
    if (length % 2 == 0)
        DecompileProgram();
}

QString Form1::upperCaseProgramText()
{
    // Typed and pasted text is upper case already; this is for text put in by
    // other means. Only the span holding lower case is rewritten.
    const QString text = Text3->toPlainText();
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLowerAscii(text[i].unicode())) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return text;
    QTextCursor cursor(Text3->document());
    cursor.setPosition(static_cast<int>(first));
    cursor.setPosition(static_cast<int>(last + 1), QTextCursor::KeepAnchor);
    cursor.insertText(upperCaseLetters(text.mid(first, last - first + 1)));
    return upperCaseLetters(text);
}

void Form1::DecompileProgram()
{
    const bool nested = decompiling_;
    decompiling_ = true;
    const int caret = Text3->textCursor().selectionStart();
    const QString text = upperCaseProgramText();

    const std::string program = toBytes(text);
    std::int64_t failedByte = 0;
    bool broken = false;
    try {
        failedByte = walkProgram(program);
    } catch (const TableRowError& error) {
        reportBrokenTable(error);
        broken = true;
    }

    // The caret goes back where it was; setting it when it has not moved
    // would only make the box lay out its text again.
    QTextCursor cursor = Text3->textCursor();
    const int place = std::min(caret, static_cast<int>(text.size()));
    if (cursor.hasSelection() || cursor.position() != place) {
        cursor.setPosition(place);
        Text3->setTextCursor(cursor);
    }
    if (!broken) {
        if (failedByte == 0) {
            listing_->setStale(false);
            programBox()->clearErrorMark();
            updateAddToCaption();
            setStatus(SuccessStatus, Qt::black);
        } else {
            errorPosition_ = failedByte;
            // The listing still shows the last program that decoded; the
            // failing digits are marked and the stale rows greyed, so the
            // user sees at once that the text has run past it.
            const DigitSpan digits = failingDigits(failedByte, text.size());
            programBox()->markError(digits.start, std::min<qint64>(digits.length, 2),
                                    fromBytes(failureDescription(program, failedByte)));
            listing_->setStale(true);
            setStatus(ErrorStatus, Qt::red);
        }
    }
    decompiling_ = nested;
}

std::int64_t Form1::walkProgram(const std::string& program)
{
    // An edit cannot change a line that starts four or more bytes before it,
    // so after the first whole walk only the lines round each edit are walked
    // again and only their rows of the view change.
    if (!walked_) {
        WalkResult whole = walkListing(program, commands_, entryPoints_);
        if (!whole.succeeded())
            return whole.failedByte;
        walked_ = std::move(whole.listing);
        editSinceWalk_.reset();
        listing_->replaceAll(walked_->lines);
        listingIsWalk_ = true;
        return 0;
    }
    if (editSinceWalk_) {
        const ListingChange change = relist(*walked_, program, *editSinceWalk_, commands_, entryPoints_);
        if (!change.succeeded())
            return change.failedByte;
        applyChange(*walked_, change);
        editSinceWalk_.reset();
        if (listingIsWalk_)
            listing_->replaceRows(change.firstRow, change.removedRows, change.rows);
    }
    if (!listingIsWalk_) {
        listing_->replaceAll(walked_->lines);
        listingIsWalk_ = true;
    }
    return 0;
}

void Form1::noteTextEdit(int position, int removed, int added)
{
    (void)removed;
    // Qt may count the block's end in a change; a wider span is always safe.
    const auto length = static_cast<std::size_t>(std::max(0, Text3->document()->characterCount() - 1));
    const std::size_t first = std::min(static_cast<std::size_t>(std::max(position, 0)), length);
    const std::size_t end = std::min(length, first + static_cast<std::size_t>(std::max(added, 0)));
    const TextEdit edit{first, length - end};
    editSinceWalk_ = editSinceWalk_ ? combineEdits(*editSinceWalk_, edit) : edit;
}

void Form1::setStatus(const QString& text, const QColor& colour)
{
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, colour);
    Label1->setPalette(palette);
    Label1->setText(text);
}

void Form1::updateAddToCaption()
{
    Command7->setText(QStringLiteral("Add To Line %1").arg(qint64(ListingCount()) + 1));
}

void Form1::Label1_Click()
{
    if (Label1->text() == ErrorStatus)
        FindError(errorPosition_);
}

void Form1::FindError(qint64 position)
{
    const DigitSpan digits = failingDigits(position, Text3->document()->characterCount() - 1);
    QTextCursor cursor = Text3->textCursor();
    cursor.setPosition(static_cast<int>(digits.start));
    cursor.setPosition(static_cast<int>(digits.start + digits.length), QTextCursor::KeepAnchor);
    Text3->setTextCursor(cursor);
}

void Form1::reportBrokenTable(const TableRowError& error)
{
    // Every later pass would fail the same way; one message is enough.
    if (reportedBrokenTable_)
        return;
    reportedBrokenTable_ = true;
    dialogs_->message(this, QStringLiteral("Broken Command Table"),
                      QStringLiteral("%1, %2\rThe program cannot be decoded with this table; "
                                     "reinstall this application.")
                          .arg(QString::fromLatin1(CommandFileName), QString::fromStdString(error.what())));
}

// ---- Modes --------------------------------------------------------------------

void Form1::Option1_Click(int index)
{
    if (index != 0 && !confirmDroppingUnlistedDigits()) {
        Option1[0]->setChecked(true);
        return;
    }
    Text3->setReadOnly(index != 0);
    if (index != 0)
        RebuildProgramText();
}

bool Form1::confirmDroppingUnlistedDigits()
{
    // Compiler mode rebuilds the text from the listing: digits the listing
    // does not hold would go, so the user is asked first.
    const std::string listed = programText(listing_->records());
    const std::string typed = toBytes(upperCaseLetters(Text3->toPlainText()));
    if (listed.starts_with(typed)) // nothing of the user's goes
        return true;
    const auto differ = std::mismatch(typed.begin(), typed.end(), listed.begin(), listed.end());
    const qint64 byte = (differ.first - typed.begin()) / 2 + 1;
    return dialogs_->confirm(
        this, QStringLiteral("Compiler Mode"),
        QStringLiteral("The program text differs from the listing from byte %1 on.\r"
                       "Compiler mode rebuilds the text from the listing, which drops the digits "
                       "that are not in it (Ctrl+Z in Decompiler mode brings them back).\r\r"
                       "Rebuild the text from the listing?")
            .arg(byte));
}

void Form1::RebuildProgramText()
{
    if (!Option1[1]->isChecked())
        return;
    const QString rebuilt = fromBytes(programText(listing_->records()));
    if (rebuilt == Text3->toPlainText())
        return;
    // One undo step, so that the text it replaced can be had back.
    QTextCursor cursor(Text3->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(rebuilt);
    programBox()->clearErrorMark();
    listing_->setStale(false);
}

ProgramTextBox* Form1::programBox() const
{
    return static_cast<ProgramTextBox*>(Text3);
}

// ---- Command constructor and data entry -----------------------------------

std::string Form1::encode(const std::string& command, bool* found)
{
    std::string opcode;
    int result = 0;
    try {
        result = commands_.AsmToOP(command, opcode);
    } catch (const TableRowError& error) {
        reportBrokenTable(error);
        opcode.clear();
    }
    if (found)
        *found = result == 1;
    return opcode;
}

QString Form1::currentCommand() const { return fromBytes(prepared_.command); }

QString Form1::currentOpCode() const { return fromBytes(prepared_.opCode); }

void Form1::showPrepared()
{
    Label2->setText(fromBytes(prepared_.command));
    Label3->setText(fromBytes(prepared_.opCode));
}

void Form1::updateEntryButtons()
{
    const QString reason = fromBytes(notReadyReason(prepared_));
    Command7->setEnabled(reason.isEmpty());
    Command8->setEnabled(reason.isEmpty() && ListingCount() > 0);
    Command7->setToolTip(reason);
    Command8->setToolTip(reason.isEmpty() && ListingCount() == 0
                             ? QStringLiteral("The program has no lines yet: use \"Add To\".")
                             : reason);
}

void Form1::Command4_Click()
{
    prepared_.command = toBytes(Combo1->currentText());
    prepared_.opCode = encode(prepared_.command);
    showPrepared();

    const CommandNeeds needs = commandNeeds(prepared_.command);
    Command6->setEnabled(needs.dataEntry());
    Text4->setEnabled(needs.dataEntry());
    Combo2->setEnabled(needs.romCall);
    Command5->setEnabled(needs.romCall);
    if (const std::string limit = needs.operandLimit(); !limit.empty())
        operandLimit_ = fromBytes(limit);
    updateEntryButtons();
}

int Form1::selectedEntryRow() const
{
    // The entry point is the one whose name the box shows, exactly as typed or picked.
    const QString shown = Combo2->currentText();
    const int current = Combo2->currentIndex();
    const int index = current >= 0 && Combo2->itemText(current) == shown
                          ? current
                          : Combo2->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return index < 0 ? 0 : Combo2->itemData(index).toInt();
}

void Form1::Command5_Click()
{
    const int row = selectedEntryRow();
    if (!prepared_.opCode.starts_with("EF") || row <= 0)
        return;
    const EntryPointRecord& entry = entryPoints_.table().row(row);
    prepared_ = {romCallCommand(entry), encode(romCallOperandCommand(entry))};
    showPrepared();
    updateEntryButtons();
}

void Form1::Text4_Change()
{
    const QString typed = Text4->text();
    const std::string limit = operandLimit_.toStdString();
    const QString valid = fromBytes(operandBoxText(toBytes(typed), limit));
    if (valid != typed) {
        // The box's own change for the corrected text shows the hex value.
        Text4->setText(valid);
        Text4->setCursorPosition(static_cast<int>(valid.size()));
        return;
    }
    Label4->setText(fromBytes(operandHex(valid.toStdString(), limit)));
}

void Form1::Command6_Click()
{
    // A value typed for an earlier command may be past this one's limit.
    Text4_Change();
    prepared_.command = fillOperand(prepared_.command, toBytes(Label4->text()));
    prepared_.opCode = encode(prepared_.command);
    showPrepared();
    updateEntryButtons();
}

// ---- Line editing -------------------------------------------------------------

ListingRecord Form1::preparedLine(qint32 number) const
{
    return {number, prepared_.command, prepared_.opCode};
}

void Form1::AddLine()
{
    listing_->append(preparedLine(ListingCount() + 1));
    updateAddToCaption();
    markListingEdited();
}

void Form1::markListingEdited()
{
    listingIsWalk_ = false;
    // In Decompiler mode a line edit leaves the program text as it was.
    if (Option1[0]->isChecked())
        listing_->setStale(true);
}

void Form1::InsertLine()
{
    const std::optional<std::int32_t> number =
        lineNumber(Text5->text().toStdString(), qint64(ListingCount()) + 1);
    if (!number) {
        dialogs_->message(this, QStringLiteral("Insert Into Line"),
                          QStringLiteral("\"%1\" is not a line to insert into.\r"
                                         "Type a line number from 1 to %2.")
                              .arg(Text5->text())
                              .arg(qint64(ListingCount()) + 1));
        return;
    }
    listing_->replaceAll(withLineInserted(listing_->records(), *number, preparedLine(*number)));
    updateAddToCaption();
    markListingEdited();
}

void Form1::DeleteLine()
{
    if (ListingCount() <= 0)
        return;
    const std::optional<std::int32_t> number = lineNumber(Text6->text().toStdString(), ListingCount());
    if (!number) {
        dialogs_->message(this, QStringLiteral("Delete Line"),
                          QStringLiteral("\"%1\" is not a line of the program.\r"
                                         "Type a line number from 1 to %2.")
                              .arg(Text6->text())
                              .arg(ListingCount()));
        return;
    }
    listing_->replaceAll(withLineDeleted(listing_->records(), *number));
    updateAddToCaption();
    updateEntryButtons();
    markListingEdited();
}

void Form1::Command7_Click()
{
    AddLine();
    updateEntryButtons();
    RebuildProgramText();
}

void Form1::Command8_Click()
{
    const qint32 before = ListingCount();
    InsertLine();
    if (ListingCount() != before)
        RebuildProgramText();
}

void Form1::Command9_Click()
{
    const qint32 before = ListingCount();
    DeleteLine();
    if (ListingCount() != before)
        RebuildProgramText();
}

// ---- Lookups and search -----------------------------------------------------

void Form1::Command1_Click()
{
    std::string command;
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
    const QString opcode = fromBytes(encode(toBytes(Text2->text()), &found));
    if (found)
        dialogs_->message(this, QStringLiteral("OP Code For ") + Text2->text(), opcode);
    else
        dialogs_->message(this, QStringLiteral("Error."), QStringLiteral("Sorry! OP Code Not Found!"));
}

Form2* Form1::searchWindow() const
{
    return searchWindow_.data();
}

void Form1::Command10_Click()
{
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
    const int k = std::uniform_int_distribution<int>(0, 14)(random_);
    setWindowIcon(QIcon(FIcon[k]->pixmap()));
}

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
