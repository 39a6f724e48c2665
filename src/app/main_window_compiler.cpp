// The main window in Compiler mode: the mode switch, the command constructor
// with its data entry, and line editing.

#include "app/latin1.h"
#include "app/listing_model.h"
#include "app/main_window.h"
#include "app/program_text_box.h"
#include "construct/assembler_line.h"
#include "construct/command_builder.h"
#include "construct/line_editing.h"
#include "decompiler/program_digits.h"
#include "decompiler/relist.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QUndoStack>

#include <algorithm>
#include <functional>

namespace quorvel {

// ---- Modes --------------------------------------------------------------------

void Form1::Option1_Click(int index)
{
    // Switching away from index 0 needs the user's consent first; if it is refused, button 0 is
    // checked again and nothing else changes.
    if (index != 0 && !confirmDroppingUnlistedDigits()) {
        Option1[0]->setChecked(true);
        return;
    }
    // In any mode but index 0 the text box is read-only, so there the text changes only through
    // RebuildProgramText.
    Text3->setReadOnly(index != 0);
    if (index != 0)
        RebuildProgramText();
    // The line-edit undo and redo actions are enabled only in Compiler mode, so they are refreshed
    // on every switch.
    updateLineEditActions();
}

// Returns true without asking when no typed digit would be lost; otherwise the user's answer
// decides.
bool Form1::confirmDroppingUnlistedDigits()
{
    // Compiler mode rebuilds the text from the listing: digits the listing
    // does not hold would go, so the user is asked first.
    const std::string listed = programText(listing_->records());
    // Blanks and line breaks are no digits: they stay, and never count as a difference.
    const std::string typed = digitsOf(toBytes(Text3->toPlainText()));
    // An empty text, or a text whose digits are the start of the listing's, loses nothing. For
    // example, typed "3E0" with listed "3E00C9" passes.
    if (listed.starts_with(typed)) // nothing of the user's goes
        return true;
    // This finds the first digit where the typed and listed digits part. If the listing is the
    // shorter one and matches the start of the typed digits, it stops at the listing's end.
    const auto differ = std::mismatch(typed.begin(), typed.end(), listed.begin(), listed.end());
    // Two hex digits make one byte, counted from 1. A first difference at digit index 5 gives
    // 5/2+1 = 3, the third byte; typed "3E00C9" against listed "3E00" gives index 4, so byte 3.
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
    const std::string rebuilt = programText(listing_->records());
    const ProgramDigits shown(toBytes(Text3->toPlainText()));
    if (rebuilt != shown.digits()) {
        // Only the digits that differ are replaced, so that the blanks and
        // line breaks round them stay where the user put them; one undo step,
        // so that the text it replaced can be had back.
        const TextEdit edit = editBetween(shown.digits(), rebuilt);
        // firstDigit is used as the length of the shared head and unchangedTail as that of the
        // shared tail. For example, shown "3E00C9" and rebuilt "3E01C9" give 3 and 2, so changed =
        // 6-3-2 = 1 digit.
        const std::size_t changed = shown.digitCount() - edit.firstDigit - edit.unchangedTail;
        // This maps the changed digit range to character positions in the text, separators between
        // those digits included.
        const TextSpan span = shown.textSpan(edit.firstDigit, changed);
        QTextCursor cursor(Text3->document());
        cursor.setPosition(static_cast<int>(span.start));
        cursor.setPosition(static_cast<int>(span.end()), QTextCursor::KeepAnchor);
        // The replacement is the middle of the rebuilt digits, of length rebuilt size minus head
        // minus tail. In the example this is substr(3, 1), which is "1".
        cursor.insertText(fromBytes(rebuilt.substr(edit.firstDigit, rebuilt.size() - edit.firstDigit - edit.unchangedTail)));
    }
    // Text and listing now agree, even when nothing needed replacing, so any error mark and the
    // stale greying go.
    programBox()->clearErrorMark();
    listing_->setStale(false);
}

ProgramTextBox* Form1::programBox() const
{
    // The cast relies on Text3 being a ProgramTextBox.
    return static_cast<ProgramTextBox*>(Text3);
}

// ---- Command constructor and data entry -----------------------------------

std::string Form1::encode(const std::string& command, bool* found)
{
    std::string opcode;
    int result = 0;
    try {
        // A result of 1 means the command was found in the table.
        result = commands_.AsmToOP(command, opcode);
    } catch (const TableRowError& error) {
        // On a broken table row the opcode is emptied, so callers get an empty string.
        reportBrokenTable(error);
        opcode.clear();
    }
    // found may be null when the caller only needs the opcode.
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
    // An empty reason means the prepared line is ready. The same text serves as the buttons'
    // tooltip, so a disabled button says why.
    const QString reason = fromBytes(notReadyReason(prepared_));
    Command7->setEnabled(reason.isEmpty());
    // Insert also needs at least one line to insert among, and its tooltip then points to Add To.
    Command8->setEnabled(reason.isEmpty() && ListingCount() > 0);
    Command7->setToolTip(reason);
    Command8->setToolTip(reason.isEmpty() && ListingCount() == 0
                             ? QStringLiteral("The program has no lines yet: use \"Add To\".")
                             : reason);
}

void Form1::Command4_Click()
{
    prepared_.command = toBytes(Combo1->currentText());
    // The previous command's problem is cleared before the new one is judged.
    prepared_.problem.clear();
    bool found = false;
    prepared_.opCode = encode(prepared_.command, &found);
    // Only a command the table does not know, and which has no operand slot waiting for data
    // entry, is tried as an assembler line.
    if (!found && commandNeeds(prepared_.command).operandLimit().empty()) {
        // Not a command of the list: it may be one whole instruction in
        // assembler form ("ld a,0FFh", "bcall(_PutS)"), assembled where Add To
        // puts it, after the last line.
        std::int64_t end = ProgramOrigin;
        for (const ListingRecord& record : listing_->records())
            end += static_cast<std::int64_t>(record.OpCode.size() / 2);
        // Past 0xFFFF no address fits, and prepared_ keeps the unfound command with its empty
        // opcode.
        if (end <= 0xFFFF) {
            prepared_ = prepareAssemblerLine(prepared_.command, static_cast<std::uint32_t>(end), commands_,
                                             entryPoints_, sourceNames_.equates());
        }
    }
    showPrepared();

    // The needs of the final command, assembled or not, decide which controls are enabled: data
    // entry for Command6 and Text4, the ROM call box for Combo2 and Command5.
    const CommandNeeds needs = commandNeeds(prepared_.command);
    Command6->setEnabled(needs.dataEntry());
    Text4->setEnabled(needs.dataEntry());
    Combo2->setEnabled(needs.romCall);
    Command5->setEnabled(needs.romCall);
    // operandLimit_ changes only for a command that has a limit, so an earlier limit stays in
    // force for Text4_Change otherwise.
    if (const std::string limit = needs.operandLimit(); !limit.empty())
        operandLimit_ = fromBytes(limit);
    updateEntryButtons();
}

int Form1::selectedEntryRow() const
{
    // The entry point is the one whose name the box shows, exactly as typed or picked.
    const QString shown = Combo2->currentText();
    const int current = Combo2->currentIndex();
    // The current index counts only if its text still equals what the box shows. Otherwise an
    // exact, case-sensitive search is made.
    const int index = current >= 0 && Combo2->itemText(current) == shown
                          ? current
                          : Combo2->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // No match gives 0, which Command5_Click treats as no entry chosen. Item data holds the
    // entry's table row.
    return index < 0 ? 0 : Combo2->itemData(index).toInt();
}

void Form1::Command5_Click()
{
    const int row = selectedEntryRow();
    // Only a prepared opcode beginning "EF" with a chosen row above 0 is turned into a ROM call.
    if (!prepared_.opCode.starts_with("EF") || row <= 0)
        return;
    const EntryPointRecord& entry = entryPoints_.table().row(row);
    prepared_ = {romCallCommand(entry), encode(romCallOperandCommand(entry)), {}};
    showPrepared();
    updateEntryButtons();
}

void Form1::Text4_Change()
{
    const QString typed = Text4->text();
    const std::string limit = operandLimit_.toStdString();
    // operandBoxText cuts or corrects the typed text to what the current limit allows.
    const QString valid = fromBytes(operandBoxText(toBytes(typed), limit));
    if (valid != typed) {
        // The box's own change for the corrected text shows the hex value.
        Text4->setText(valid);
        // The caret goes to the end of the corrected text.
        Text4->setCursorPosition(static_cast<int>(valid.size()));
        return;
    }
    // Label4 shows the hex value that Command6_Click later fills into the command.
    Label4->setText(fromBytes(operandHex(valid.toStdString(), limit)));
}

void Form1::Command6_Click()
{
    // A value typed for an earlier command may be past this one's limit.
    Text4_Change();
    // The operand comes from Label4, so it is the corrected value, not the raw typing.
    prepared_.command = fillOperand(prepared_.command, toBytes(Label4->text()));
    // The command is re-encoded without a found flag.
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
    ListingRecords lines = listing_->records();
    lines.push_back(preparedLine(ListingCount() + 1));
    editLines(QStringLiteral("Add To Line %1").arg(lines.size()), std::move(lines));
}

void Form1::markListingEdited()
{
    // The live listing is told its rows were replaced outside a pass.
    live_.shownRowsReplaced();
    // In Decompiler mode a line edit leaves the program text as it was.
    if (Option1[0]->isChecked())
        listing_->setStale(true);
}

void Form1::InsertLine()
{
    // Insert accepts 1 to count+1, so count+1 appends. Text that is no such number gives nullopt.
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
    editLines(QStringLiteral("Insert Into Line %1").arg(*number),
              withLineInserted(listing_->records(), *number, preparedLine(*number)));
}

void Form1::DeleteLine()
{
    // An empty listing has nothing to delete, and no message is shown.
    if (ListingCount() <= 0)
        return;
    // Delete accepts 1 to count only.
    const std::optional<std::int32_t> number = lineNumber(Text6->text().toStdString(), ListingCount());
    if (!number) {
        dialogs_->message(this, QStringLiteral("Delete Line"),
                          QStringLiteral("\"%1\" is not a line of the program.\r"
                                         "Type a line number from 1 to %2.")
                              .arg(Text6->text())
                              .arg(ListingCount()));
        return;
    }
    editLines(QStringLiteral("Delete Line %1").arg(*number), withLineDeleted(listing_->records(), *number));
}

void Form1::Command7_Click()
{
    AddLine();
    updateEntryButtons();
    // Add always changes the listing, so the text is rebuilt every time.
    RebuildProgramText();
}

void Form1::Command8_Click()
{
    const qint32 before = ListingCount();
    InsertLine();
    // A refused insert leaves the count as it was, and the text is then left alone.
    if (ListingCount() != before)
        RebuildProgramText();
}

void Form1::Command9_Click()
{
    const qint32 before = ListingCount();
    DeleteLine();
    // A refused delete leaves the count as it was, and the text is then left alone.
    if (ListingCount() != before)
        RebuildProgramText();
}

// ---- Undo and redo of line edits ------------------------------------------------

namespace {

// One line edit: the listing before and after it.
class LineEdit : public QUndoCommand {
public:
    // show_ applies a whole listing. Undo applies the one before the edit and redo the one after,
    // so both directions go through the same display path.
    LineEdit(const QString& text, ListingRecords before, ListingRecords after,
             std::function<void(const ListingRecords&)> show)
        : QUndoCommand(text), before_(std::move(before)), after_(std::move(after)), show_(std::move(show))
    {
    }
    void undo() override { show_(before_); }
    void redo() override { show_(after_); }

private:
    ListingRecords before_;
    ListingRecords after_;
    std::function<void(const ListingRecords&)> show_;
};

} // namespace

void Form1::buildLineEditHistory()
{
    lineEdits_ = new QUndoStack(this);
    undoLineEditAction = new QAction(QStringLiteral("Undo Line Edit"), this);
    undoLineEditAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redoLineEditAction = new QAction(QStringLiteral("Redo Line Edit"), this);
    redoLineEditAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {undoLineEditAction, redoLineEditAction}) {
        // WindowShortcut lets Ctrl+Z reach the listing's undo from anywhere in the window while
        // the action is enabled.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setShortcutVisibleInContextMenu(true);
        addAction(action);
    }
    connect(undoLineEditAction, &QAction::triggered, this, &Form1::undoLineEdit);
    connect(redoLineEditAction, &QAction::triggered, this, &Form1::redoLineEdit);
    // Every push, undo or redo moves the index, which refreshes enabled state and captions.
    connect(lineEdits_, &QUndoStack::indexChanged, this, &Form1::updateLineEditActions);
    // In the listing's right-click menu, after what is there.
    auto* separator = new QAction(ListView1);
    separator->setSeparator(true);
    // The listing view's menu shows its actions, so these come after the copy and save actions
    // added to it.
    ListView1->addActions({separator, undoLineEditAction, redoLineEditAction});
    updateLineEditActions();
}

void Form1::updateLineEditActions()
{
    // In Decompiler mode Ctrl+Z belongs to the program text.
    const bool compiler = Option1[1]->isChecked();
    undoLineEditAction->setEnabled(compiler && lineEdits_->canUndo());
    redoLineEditAction->setEnabled(compiler && lineEdits_->canRedo());
    undoLineEditAction->setText(lineEdits_->canUndo() ? QStringLiteral("Undo ") + lineEdits_->undoText()
                                                      : QStringLiteral("Undo Line Edit"));
    redoLineEditAction->setText(lineEdits_->canRedo() ? QStringLiteral("Redo ") + lineEdits_->redoText()
                                                      : QStringLiteral("Redo Line Edit"));
}

void Form1::editLines(const QString& what, ListingRecords lines)
{
    // QUndoStack::push runs redo at once, so the edit is shown through showEditedLines with the
    // new lines. The before-listing is the one shown now.
    lineEdits_->push(new LineEdit(what, listing_->records(), std::move(lines),
                                  [this](const ListingRecords& shown) { showEditedLines(shown); }));
}

void Form1::showEditedLines(const ListingRecords& lines)
{
    // Only an edit that adds one line after all current lines, as Add To does, is appended; every
    // other case, its undo included, replaces all rows.
    if (lines.size() == listing_->records().size() + 1 &&
        std::equal(listing_->records().begin(), listing_->records().end(), lines.begin()))
        listing_->append(lines.back()); // the view keeps its place
    else
        listing_->replaceAll(lines);
    updateAddToCaption();
    updateEntryButtons();
    markListingEdited();
}

void Form1::undoLineEdit()
{
    // With nothing to undo the text is not rebuilt.
    if (!lineEdits_->canUndo())
        return;
    lineEdits_->undo();
    // The undo changed only the listing, so the text is brought in line after it.
    RebuildProgramText();
}

void Form1::redoLineEdit()
{
    if (!lineEdits_->canRedo())
        return;
    // With nothing to redo the text is not rebuilt.
    lineEdits_->redo();
    // The redo changed only the listing, so the text is brought in line after it.
    RebuildProgramText();
}

} // namespace quorvel
