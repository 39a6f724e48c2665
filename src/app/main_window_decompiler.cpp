// The main window in Decompiler mode: the pass that lists the program text as
// the user types, and the marks that show where it stopped.

#include "app/clickable_label.h"
#include "app/latin1.h"
#include "app/listing_model.h"
#include "app/main_window.h"
#include "app/program_text_box.h"
#include "core/text.h"
#include "decompiler/error_location.h"
#include "decompiler/live_listing.h"
#include "decompiler/program_digits.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUndoStack>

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
    programTextChanged(Text3->toPlainText());
}

void Form1::programTextChanged(const QString& text)
{
    // The pass's own upper-casing changes the text too; it runs no second pass.
    if (decompiling_ || !Option1[0]->isChecked())
        return;
    // The listing now follows the text again: line edits can no longer be undone.
    if (lineEdits_->count() > 0)
        lineEdits_->clear();
    // Blanks and line breaks are separators: a pass runs when the digits pair up.
    if (digitCount(text) % 2 == 0)
        decompileText(text);
}

qsizetype Form1::digitCount(const QString& text)
{
    qsizetype count = 0;
    for (const QChar c : text)
        count += c.unicode() > 0xFF || !isDigitSeparator(static_cast<char>(c.unicode())) ? 1 : 0;
    return count;
}

QString Form1::upperCaseProgramText(const QString& text)
{
    // Typed and pasted text is upper case already; this is for text put in by
    // other means. Only the span holding lower case is rewritten.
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
    decompileText(Text3->toPlainText());
}

void Form1::decompileText(const QString& typed)
{
    const bool nested = decompiling_;
    decompiling_ = true;
    const int caret = Text3->textCursor().selectionStart();
    const QString text = upperCaseProgramText(typed);

    std::optional<ListingUpdate> update;
    try {
        update = live_.list(toBytes(text));
    } catch (const TableRowError& error) {
        reportBrokenTable(error);
    }

    // The caret goes back where it was; setting it when it has not moved
    // would only make the box lay out its text again.
    QTextCursor cursor = Text3->textCursor();
    const int place = std::min(caret, static_cast<int>(text.size()));
    if (cursor.hasSelection() || cursor.position() != place) {
        cursor.setPosition(place);
        Text3->setTextCursor(cursor);
    }
    if (update)
        showListingUpdate(*update);
    decompiling_ = nested;
}

void Form1::showListingUpdate(const ListingUpdate& update)
{
    switch (update.kind) {
    case ListingUpdate::Kind::Failed: {
        errorPosition_ = update.failedByte;
        // The listing still shows the last program that decoded; the
        // failing digits are marked and the stale rows greyed, so the
        // user sees at once that the text has run past it.
        programBox()->markError(static_cast<qint64>(update.failingByte.start),
                                static_cast<qint64>(update.failingByte.length), fromBytes(update.failure));
        listing_->setStale(true);
        setStatus(ErrorStatus, Qt::red);
        return;
    }
    case ListingUpdate::Kind::ReplaceRows:
        listing_->replaceRows(update.firstRow, update.removedRows, update.rows);
        break;
    case ListingUpdate::Kind::ReplaceAll:
        listing_->replaceAll(update.rows);
        break;
    case ListingUpdate::Kind::Unchanged:
        break;
    }
    listing_->setStale(false);
    programBox()->clearErrorMark();
    updateAddToCaption();
    setStatus(SuccessStatus, Qt::black);
}

void Form1::noteTextEdit(int position, int removed, int added)
{
    live_.textEdited(static_cast<std::size_t>(std::max(position, 0)), static_cast<std::size_t>(std::max(removed, 0)),
                     static_cast<std::size_t>(std::max(added, 0)));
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
    // Digits are counted, separators not; the selection runs from the failing
    // byte's first digit to just past the last digit it covers.
    const ProgramDigits digits(toBytes(Text3->toPlainText()));
    const TextSpan span =
        digits.textSpan(failingDigits(position, static_cast<std::int64_t>(digits.digitCount())));
    QTextCursor cursor = Text3->textCursor();
    cursor.setPosition(static_cast<int>(span.start));
    cursor.setPosition(static_cast<int>(span.end()), QTextCursor::KeepAnchor);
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
