// The main window in Decompiler mode: the pass that lists the program text as
// the user types, and the marks that show where it stopped.

#include "app/clickable_label.h"
#include "app/latin1.h"
#include "app/listing_model.h"
#include "app/main_window.h"
#include "app/program_text_box.h"
#include "core/text.h"
#include "decompiler/error_location.h"
#include "decompiler/relist.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace quorvel {

namespace {

const QString ErrorStatus = QStringLiteral("Error! Click To Highlight!");
const QString SuccessStatus = QStringLiteral("No Errors Found!");

} // namespace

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

void Form1::noteTextEdit(int position, int, int added)
{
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

} // namespace quorvel
