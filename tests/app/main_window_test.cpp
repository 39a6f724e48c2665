#include "app/clickable_label.h"
#include "app/line_number_delegate.h"
#include "app/listing_model.h"
#include "app/program_text_box.h"
#include "app/splash_window.h"
#include "support/gui.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>

#include "decompiler/decompile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace quorvel {
namespace {

using testing_support::shownRows;
using testing_support::WindowFixture;

QColor statusColour(const Form1& window)
{
    const Form1Access ui(window);
    // Tests read Label1's text colour from its palette: red after a failed pass, black after a
    // good one.
    return ui.Label1->palette().color(QPalette::WindowText);
}

void type(Form1& window, const QString& keys)
{
    const Form1Access ui(window);
    // Focus is set first so the key clicks reach Text3 as typing, with the box's own per-key
    // handling.
    ui.Text3->setFocus();
    QTest::keyClicks(ui.Text3, keys);
}

void pasteAtEnd(Form1& window, const QString& text)
{
    const Form1Access ui(window);
    ui.Text3->moveCursor(QTextCursor::End);
    // Inserts the whole text at once, as a paste does, so one pass sees all of it.
    ui.Text3->insertPlainText(text);
}

TEST(StartUp, WorkingWindowHasVersionListsAndCaption)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    // This caption is versionCaption(0, 1, 1), tested below.
    EXPECT_EQ(window.windowTitle(), "Quorvel 0.1b");
    EXPECT_TRUE(ui.ProgramFrame->isVisible());
    EXPECT_EQ(ui.Combo1->count(), 7);
    EXPECT_EQ(ui.Combo1->itemText(0), "nop");
    EXPECT_EQ(ui.Combo1->itemText(6), "ld ix,yyxx");
    // "Commands" is the box's edit text, not one of its seven items.
    EXPECT_EQ(ui.Combo1->currentText(), "Commands");
    EXPECT_EQ(ui.Combo2->count(), 3);
    EXPECT_EQ(ui.Combo2->itemText(2), "_GetKey");
    EXPECT_EQ(ui.Combo2->currentText(), "Entry Points (b_call)");
    EXPECT_FALSE(ui.Combo2->isEnabled());
    EXPECT_EQ(ui.Command7->text(), "Add To Line 1");
    // The hint number is only known to fall between 0 and 19.
    EXPECT_GE(window.hintNumber(), 0);
    EXPECT_LE(window.hintNumber(), 19);
    EXPECT_EQ(ui.Label1->text(), "Label1");
    EXPECT_FALSE(ui.Label1->isVisible());
    EXPECT_FALSE(ui.Frame7->isVisible());
    EXPECT_TRUE(ui.Frame9->isVisible());
    EXPECT_FALSE(ui.OKButton->isEnabled());
    // The data files are looked for in the folder given, not the working folder.
    EXPECT_EQ(window.commands().CommandCount(), 7);
}

TEST(StartUp, SplashOpensTheMainWindowBeforeItCloses)
{
    bool splashOpenWhenMainWindowLoaded = false;
    FrmSplash* splash = nullptr;
    // The lambda captures splash by reference, so it reads the pointer assigned here and records
    // whether the splash is still shown when the main window is loaded.
    splash = new FrmSplash([&] { splashOpenWhenMainWindowLoaded = splash->isVisible(); });
    splash->show();
    EXPECT_EQ(splash->size(), QSize(450, 236));
    EXPECT_EQ(splash->Timer1->interval(), 2500);
    EXPECT_TRUE(splash->Timer1->isActive());
    EXPECT_EQ(splash->Label1->text(), "Written by the Quorvel developers");
    // The slot is called directly instead of waiting the 2500 ms interval.
    splash->Timer1_Timer();
    EXPECT_TRUE(splashOpenWhenMainWindowLoaded);
    EXPECT_FALSE(splash->isVisible());
    EXPECT_FALSE(splash->Timer1->isActive());
    delete splash;
}

TEST(StartUp, CaptionCarriesTheRevisionLetter)
{
    // The third argument picks the suffix: 0 gives a, 1 gives b, 2 gives Final, and 3 or 7 give no
    // suffix.
    EXPECT_EQ(versionCaption(0, 1, 0), "Quorvel 0.1a");
    EXPECT_EQ(versionCaption(0, 1, 1), "Quorvel 0.1b");
    EXPECT_EQ(versionCaption(0, 1, 2), "Quorvel 0.1Final");
    EXPECT_EQ(versionCaption(0, 1, 3), "Quorvel 0.1");
    EXPECT_EQ(versionCaption(2, 10, 7), "Quorvel 2.10");
}

// What every start with a missing or unreadable table shows: the panel instead of the program,
// empty lists, a bare caption, and Add To with no line number.
void expectMissingFilesWindow(const WindowFixture& fixture)
{
    const Form1& window = *fixture.window;
    const Form1Access ui(window);
    EXPECT_FALSE(ui.ProgramFrame->isVisible());
    EXPECT_FALSE(ui.TabStrip1->isVisible());
    EXPECT_TRUE(ui.Frame1->isVisible());
    EXPECT_TRUE(ui.OKButton->isEnabled());
    EXPECT_EQ(window.windowTitle(), "Quorvel");
    EXPECT_EQ(ui.Combo1->count(), 0);
    EXPECT_EQ(ui.Combo2->count(), 0);
    EXPECT_EQ(window.commands().CommandCount(), 0);
    EXPECT_EQ(window.entryPoints().EntryCount(), 0);
    EXPECT_EQ(window.hintNumber(), 0);
    EXPECT_EQ(ui.Command7->text(), "Add To");
}

TEST(StartUp, MissingFilesShowThePanel)
{
    const QString message =
        "One or more database files are missing!\r"
        "These files are critical and the program cannot function without them!\r\r"
        "If the executable has been moved, return it to the installation directory,\r"
        "If the files are missing or currupt, reinstall this application.";
    // Each pair leaves at least one table missing; a nullptr passed for a table gives a window
    // with that table missing.
    for (const auto& [commands, entries] :
         {std::pair<const char*, const char*>{nullptr, nullptr},
          {testing_support::FixtureCommands, nullptr},
          {nullptr, testing_support::FixtureEntries}}) {
        WindowFixture fixture(commands, entries);
        expectMissingFilesWindow(fixture);
        const Form1Access ui(*fixture.window);
        EXPECT_EQ(ui.UhOh->caption(), message);
        // The four \r breaks in the caption are shown as four separate lines.
        EXPECT_EQ(ui.UhOh->text().count('\n'), 4); // shown on separate lines
    }
}

TEST(StartUp, UnreadableFileIsNamedInThePanel)
{
    // The second record has only one field, so reading fails and the panel names the file and
    // line.
    WindowFixture fixture(testing_support::FixtureCommands, "\"_GetKey\",\"4972h\"\r\n\"_PutS\"\r\n");
    expectMissingFilesWindow(fixture);
    const QString text = Form1Access(*fixture.window).UhOh->caption();
    EXPECT_TRUE(text.contains(fixture.path("entrydb.txt") + ", line 3")) << text.toStdString();
    EXPECT_TRUE(text.contains("the file ends inside a record")) << text.toStdString();
}

TEST(StartUp, OkEndsTheMissingFilesWindow)
{
    WindowFixture fixture(nullptr, nullptr);
    QTest::mouseClick(Form1Access(*fixture.window).OKButton, Qt::LeftButton);
    EXPECT_FALSE(fixture.window->isVisible());
}

TEST(Decompiler, TypingRunsThePassAtEveryWholeByte)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    // Each pass resets the listing model, so the spy counts passes.
    QSignalSpy passes(&window.listing(), &QAbstractItemModel::modelReset);

    type(window, "3");
    EXPECT_EQ(passes.count(), 0); // half a byte waits for the next digit
    type(window, "e");
    EXPECT_EQ(ui.Text3->toPlainText(), "3E");
    EXPECT_EQ(ui.Label1->text(), "Error! Click To Highlight!");
    EXPECT_EQ(statusColour(window), QColor(255, 0, 0));
    // "3E" alone is ld a,xx cut short, reported at byte 1 and shown in red.
    EXPECT_EQ(window.errorPosition(), 1);

    type(window, "0a");
    // Typing "0a" makes a whole byte only at the second key, so exactly one pass runs.
    EXPECT_EQ(passes.count(), 1); // exactly one pass for the keystroke, none nested
    EXPECT_EQ(ui.Text3->toPlainText(), "3E0A");
    EXPECT_EQ(ui.Text3->textCursor().position(), 4);
    EXPECT_EQ(shownRows(window), QStringList{"1|9D95:|ld a,0Ah|3E0A"});
    EXPECT_EQ(ui.Label1->text(), "No Errors Found!");
    EXPECT_EQ(statusColour(window), QColor(0, 0, 0));
    EXPECT_EQ(ui.Command7->text(), "Add To Line 2");
}

TEST(Decompiler, PastedProgramBecomesTheListing)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    pasteAtEnd(window, "ef4045210a00ef0a45dd21cdabc9");
    EXPECT_EQ(ui.Text3->toPlainText(), "EF4045210A00EF0A45DD21CDABC9");
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|b_call(_ClrLCDFull)|EF4045",
                                              "2|9D98:|ld hl,000Ah|210A00",
                                              "3|9D9B:|b_call(_PutS)|EF0A45",
                                              "4|9D9E:|ld ix,ABCDh|DD21CDAB",
                                              "5|9DA2:|ret|C9"}));
    EXPECT_EQ(window.ListingCount(), 5);
    // A record holds its line number, command text and opcode.
    EXPECT_EQ(window.listing().records()[3], (ListingRecord{4, "ld ix,ABCDh", "DD21CDAB"}));

    // An odd number of digits runs no pass: the listing stands.
    pasteAtEnd(window, "0");
    EXPECT_EQ(window.ListingCount(), 5);
    // Deleting everything empties the listing.
    ui.Text3->selectAll();
    QTest::keyClick(ui.Text3, Qt::Key_Delete);
    EXPECT_EQ(window.ListingCount(), 0);
    EXPECT_EQ(ui.Label1->text(), "No Errors Found!");
    EXPECT_EQ(ui.Command7->text(), "Add To Line 1");
}

TEST(Decompiler, BadByteKeepsTheListingAndCanBeHighlighted)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    pasteAtEnd(window, "00C9");
    const QStringList before = shownRows(window);
    pasteAtEnd(window, "FF3E01");
    EXPECT_EQ(shownRows(window), before);
    // 00 and C9 decode, so FF is byte 3; the listing keeps its earlier two rows.
    EXPECT_EQ(window.errorPosition(), 3);
    EXPECT_EQ(ui.Label1->text(), "Error! Click To Highlight!");

    window.Label1_Click();
    // The highlight starts at digit 2 × (3 − 1) = 4 and takes up to 8 digits.
    EXPECT_EQ(ui.Text3->textCursor().selectionStart(), 4);
    EXPECT_EQ(ui.Text3->textCursor().selectedText(), "FF3E01"); // to the end: fewer than 8 left
    EXPECT_EQ(ui.Text3->toPlainText(), "00C9FF3E01");

    ui.Text3->setPlainText("FF00000000");
    window.Label1_Click();
    EXPECT_EQ(ui.Text3->textCursor().selectionStart(), 0);
    // With the bad byte first, the highlight starts at 0 and stops after 8 of the 10 digits.
    EXPECT_EQ(ui.Text3->textCursor().selectedText(), "FF000000");

    // After a good pass the label no longer highlights anything.
    ui.Text3->setPlainText("00");
    ui.Text3->moveCursor(QTextCursor::End);
    window.Label1_Click();
    // A good pass clears the error position, so the click selects nothing.
    EXPECT_FALSE(ui.Text3->textCursor().hasSelection());
}

TEST(Decompiler, FailedPassMarksTheByteAndGreysTheListingWithoutTouchingTheText)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    // Text3 is a ProgramTextBox, which carries the error mark and its tip.
    auto* box = static_cast<ProgramTextBox*>(ui.Text3);
    type(window, "00c9");
    ui.Text3->moveCursor(QTextCursor::Start);
    ui.Text3->moveCursor(QTextCursor::Right); // caret between the first two digits
    QTest::keyClicks(ui.Text3, "ed");         // ED00 ...: ED 0C starts nothing
    // The text now splits as 0E D0 C9, and 0E starts nothing in the fixture table.
    EXPECT_EQ(ui.Text3->toPlainText(), "0ED0C9");
    EXPECT_EQ(ui.Text3->textCursor().position(), 3);
    EXPECT_EQ(box->errorMarkTip(), "Byte 1 (0E): 0E is not an instruction");
    ASSERT_EQ(box->extraSelections().size(), 1);
    const QTextEdit::ExtraSelection mark = box->extraSelections().constFirst();
    EXPECT_EQ(mark.cursor.selectionStart(), 0);
    // The mark covers the failed byte's two digits, 0 to 2.
    EXPECT_EQ(mark.cursor.selectionEnd(), 2);
    EXPECT_EQ(mark.format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
    const QModelIndex first = ui.ListView1->model()->index(0, 2);
    // After the failed pass, column 2 of the kept rows is drawn grey.
    EXPECT_EQ(first.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::gray));

    QTest::keyClick(ui.Text3, Qt::Key_Z, Qt::ControlModifier); // the mark was no edit: one undo
    // One undo removes both typed letters together; the mark is not a document edit, so it needs
    // no undo step of its own.
    EXPECT_EQ(ui.Text3->toPlainText(), "00C9");
    EXPECT_TRUE(box->errorMarkTip().isEmpty());
    EXPECT_TRUE(box->extraSelections().isEmpty());
    EXPECT_FALSE(first.data(Qt::ForegroundRole).isValid());

    pasteAtEnd(window, "EF40"); // a ROM call whose address the program ends inside
    // The text is 00C9EF40: EF at byte 3 needs two address bytes and has only 40.
    EXPECT_EQ(box->errorMarkTip(), "Byte 3 (EF): b_call(yyxx) is cut short: 1 byte missing");

    // A line added in Decompiler mode leaves the text behind the listing.
    ui.Text3->setPlainText("00");
    ui.Combo1->setEditText("ret");
    window.Command4_Click();
    window.Command7_Click();
    EXPECT_TRUE(window.listing().stale());
}

TEST(Blanks, ProgramPastedInLinesIsListedAsTypedWithNoMark)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    auto* box = static_cast<ProgramTextBox*>(ui.Text3);
    ui.Text3->setFocus();
    pasteAtEnd(window, "3e 0a\r\nEF 40 45\n\tc9\n");
    // Digits are upper-cased, \r\n becomes \n, and the blanks and tabs are kept.
    EXPECT_EQ(ui.Text3->toPlainText(), "3E 0A\nEF 40 45\n\tC9\n"); // the separators stay
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|ld a,0Ah|3E0A", "2|9D97:|b_call(_ClrLCDFull)|EF4045",
                                             "3|9D9A:|ret|C9"}));
    EXPECT_TRUE(box->errorMarkTip().isEmpty());
    EXPECT_EQ(ui.Label1->text(), "No Errors Found!");

    // A byte that starts nothing, written across a line break: the mark, the
    // byte position and the highlight count digits only.
    pasteAtEnd(window, "E\nD FF");
    // The six bytes before it make ED the seventh byte, whatever blanks stand between.
    EXPECT_EQ(window.errorPosition(), 7);
    EXPECT_EQ(box->errorMarkTip(), "Byte 7 (ED): ED is not an instruction");
    ASSERT_EQ(box->extraSelections().size(), 1);
    const QTextCursor mark = box->extraSelections().constFirst().cursor;
    // QTextCursor::selectedText gives a paragraph break as U+2029.
    EXPECT_EQ(mark.selectedText(), QStringLiteral("E\u2029D")); // Qt's paragraph break
    window.Label1_Click();
    // The highlight runs to the end, taking the 4 digits and the blanks between them.
    EXPECT_EQ(ui.Text3->textCursor().selectedText(), QStringLiteral("E\u2029D FF"));
    EXPECT_EQ(shownRows(window).size(), 3);

    // Blanks alone make no difference between text and listing: Compiler mode
    // asks nothing and keeps them; a line edit changes only its digits.
    QTextCursor end = ui.Text3->textCursor();
    end.movePosition(QTextCursor::End);
    // Six characters, "E\nD FF", are removed to restore the good text.
    end.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 6);
    end.removeSelectedText();
    ASSERT_EQ(ui.Text3->toPlainText(), "3E 0A\nEF 40 45\n\tC9\n");
    QTest::mouseClick(ui.Option1[1], Qt::LeftButton);
    EXPECT_TRUE(ui.Option1[1]->isChecked());
    // The listing covers every digit, so Compiler mode asks nothing and keeps the blanks.
    EXPECT_TRUE(fixture.dialogs->questions.empty());
    EXPECT_EQ(ui.Text3->toPlainText(), "3E 0A\nEF 40 45\n\tC9\n");
    ui.Text6->setText("2");
    QTest::mouseClick(ui.Command9, Qt::LeftButton);
    EXPECT_EQ(ui.Text3->toPlainText(), "3E 0A\n\n\tC9\n"); // the breaks round the line stay
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|ld a,0Ah|3E0A", "2|9D97:|ret|C9"}));
}

TEST(Blanks, OnlyPairedDigitsRunAPass)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    // The lone 0 after "c9 " waits, so only ret is listed.
    type(window, "c9 0");
    EXPECT_EQ(shownRows(window), QStringList{"1|9D95:|ret|C9"});
    QTest::keyClick(ui.Text3, Qt::Key_Return);
    EXPECT_EQ(shownRows(window), QStringList{"1|9D95:|ret|C9"});
    type(window, "0");
    // The 0 after the line break pairs with the earlier 0 into 00, giving a nop line.
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|ret|C9", "2|9D96:|nop|00"}));
    EXPECT_EQ(ui.Text3->toPlainText(), "C9 0\n0");
    // "C9 0\n0" has 6 characters, and the caret stays after the last.
    EXPECT_EQ(ui.Text3->textCursor().position(), 6);
}

TEST(Decompiler, LineNumbersOfSixDigitsAreDrawnWhole)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    const auto* delegate =
        qobject_cast<LineNumberDelegate*>(ui.ListView1->itemDelegateForColumn(ListingModel::LineColumn));
    ASSERT_NE(delegate, nullptr);
    const int width = ui.ListView1->columnWidth(ListingModel::LineColumn);
    const QFontMetricsF metrics(ui.ListView1->font());
    ASSERT_GT(metrics.horizontalAdvance("500000"), width); // cut short without the delegate
    // The squeeze is measured against width − 2, and must make "500000" fit there.
    const qreal squeeze = LineNumberDelegate::squeezeFor(metrics, "500000", width - 2);
    EXPECT_GT(squeeze, 0.6); // narrowed, not shrunk past reading
    EXPECT_LE(metrics.horizontalAdvance("500000") * squeeze, width - 2 + 0.01);
    // A number that already fits is not narrowed: the factor is 1.0.
    EXPECT_EQ(LineNumberDelegate::squeezeFor(metrics, "9", width - 2), 1.0);
}

TEST(Decompiler, ListingAfterEveryEditIsWhatAWholePassGives)
{
    // Edits re-walk only the lines round them; the rows must be exactly those
    // of a whole pass over the text, whatever was typed, deleted or pasted.
    // Every byte but ED and FF starts an instruction here, so that most texts
    // decode and the rest fail now and then.
    std::string table = testing_support::FixtureCommands;
    // Every byte except ED and FF gets a one-byte "db" row; 00 and C9 are skipped as well because
    // the fixture table already decodes them as nop and ret.
    for (int value = 0; value < 256; ++value)
        if (value != 0xED && value != 0xFF && value != 0x00 && value != 0xC9) {
            char row[64];
            std::snprintf(row, sizeof row, "\"db %02Xh\",\"1\",\"%02X\",\"\",\"\",\"\"\r\n", value, value);
            table += row;
        }
    WindowFixture fixture(table.c_str());
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    const QStringList pieces{"00", "C9", "3E05", "21ABCD", "EF4045", "DD21FFFF", "2A0000",
                             "3E", "21", "DD", "0", "FF", "ED"};
    // A fixed seed replays the same edits on every run, so a failure can be reproduced.
    std::mt19937 random(11);
    const auto piece = [&] {
        // Three times in four the piece comes from the first seven, the whole instructions;
        // otherwise fragments such as "3E", "0", "FF" and "ED" can be picked.
        return pieces[static_cast<int>(random() % (random() % 4 == 0 ? pieces.size() : 7))];
    };
    QString program;
    // The starting program is 300 whole instructions, so it decodes.
    for (int i = 0; i < 300; ++i)
        program += pieces[static_cast<int>(random() % 7)];
    pasteAtEnd(window, program);
    int checked = 0;
    for (int step = 0; step < 500; ++step) {
        QTextCursor cursor = ui.Text3->textCursor();
        const auto length = static_cast<unsigned>(ui.Text3->toPlainText().size());
        // Mostly at byte boundaries, sometimes between a byte's two digits.
        const unsigned at = static_cast<unsigned>(random() % (length + 1)) & (random() % 4 == 0 ? ~0u : ~1u);
        cursor.setPosition(static_cast<int>(std::min(at, length)));
        if (random() % 3 == 0 && length > 0) {
            // Deletions take 2, 4, 6 or 8 digits, one less one time in five, which leaves odd
            // texts.
            const unsigned count = 2 * (1 + static_cast<unsigned>(random() % 4)) - (random() % 5 == 0 ? 1 : 0);
            cursor.setPosition(static_cast<int>(std::min(length, at + count)), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else {
            cursor.insertText(piece());
        }
        std::string text = ui.Text3->toPlainText().toStdString();
        // The whole-text decode is the reference the window's partial re-walk must match.
        DecompileResult whole = decompile(text, window.commands(), window.entryPoints());
        if (!whole.succeeded() && random() % 4 != 0) {
            // The user takes out the byte that starts nothing, as the mark shows it.
            QTextCursor fix = ui.Text3->textCursor();
            // failedByte counts from 1, so its digits are 2(failedByte − 1) to 2·failedByte,
            // clamped to the text's end.
            fix.setPosition(static_cast<int>(2 * (whole.failedByte - 1)));
            fix.setPosition(static_cast<int>(std::min<std::size_t>(text.size(), 2 * whole.failedByte)),
                            QTextCursor::KeepAnchor);
            fix.removeSelectedText();
            text = ui.Text3->toPlainText().toStdString();
            whole = decompile(text, window.commands(), window.entryPoints());
        }
        // An odd digit count runs no pass, and a failed pass keeps the old rows, so neither case
        // is compared.
        if (!whole.succeeded() || text.size() % 2 != 0)
            continue;
        QStringList expected;
        // Addresses come from the same helpers the window uses, so only the rows' source differs.
        const std::vector<std::int64_t> addresses = lineAddresses(whole.lines);
        for (std::size_t i = 0; i < whole.lines.size(); ++i)
            expected << QStringLiteral("%1|%2|%3|%4")
                            .arg(i + 1)
                            .arg(QString::fromStdString(addressText(addresses[i])),
                                 QString::fromStdString(whole.lines[i].AsmCommand),
                                 QString::fromStdString(whole.lines[i].OpCode));
        ASSERT_EQ(shownRows(window), expected) << "after step " << step;
        // Records are compared as well as the shown text, so stored fields such as line numbers
        // must also match.
        ASSERT_EQ(window.listing().records(), whole.lines) << "after step " << step;
        ++checked;
    }
    // More than 100 compared steps out of 500 makes sure the check was not skipped by failures.
    EXPECT_GT(checked, 100);
}

TEST(Decompiler, CaretStaysWhereTheUserTyped)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    ui.Text3->setPlainText("00C9");
    QTextCursor cursor = ui.Text3->textCursor();
    cursor.setPosition(2);
    // The caret is placed between 00 and C9 before typing.
    ui.Text3->setTextCursor(cursor);
    type(window, "00"); // failure or success, the caret stays after what was typed
    EXPECT_EQ(ui.Text3->toPlainText(), "0000C9");
    EXPECT_EQ(ui.Text3->textCursor().position(), 4);
    type(window, "ff");
    EXPECT_EQ(ui.Text3->toPlainText(), "0000FFC9");
    EXPECT_EQ(ui.Text3->textCursor().position(), 6);
    // The FF typed at digit 4 is byte 3, after the two 00 bytes.
    EXPECT_EQ(window.errorPosition(), 3);
}

TEST(Decompiler, UndoTakesBackTypingAndItsUpperCasingTogether)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    type(window, "3e0a");
    ASSERT_EQ(ui.Text3->toPlainText(), "3E0A");
    QStringList seen;
    // At most five undos, stopping once the text is empty.
    for (int i = 0; i < 5 && !ui.Text3->toPlainText().isEmpty(); ++i) {
        QTest::keyClick(ui.Text3, Qt::Key_Z, Qt::ControlModifier);
        seen << ui.Text3->toPlainText();
    }
    // Each undo step lands on a text the user saw, never on lower case.
    for (const QString& text : seen)
        EXPECT_TRUE(QString("3E0A").startsWith(text)) << text.toStdString();
    EXPECT_EQ(ui.Text3->toPlainText(), "");
    // Redo until the full text is back, and the listing must follow it.
    for (int i = 0; i < 5 && ui.Text3->toPlainText() != "3E0A"; ++i)
        QTest::keyClick(ui.Text3, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ui.Text3->toPlainText(), "3E0A");
    EXPECT_EQ(shownRows(window), QStringList{"1|9D95:|ld a,0Ah|3E0A"});
}

// The paragraphs of box laid out line for line as in plain, a box that keeps
// no layout, given the same text, and the caret on the same line and spot.
void expectLaidOutAsIn(const QPlainTextEdit& box, QPlainTextEdit& plain)
{
    // plain gets the same text, so any difference in layout comes from the kept layout alone.
    plain.setPlainText(box.toPlainText());
    const QTextDocument& document = *box.document();
    QTextBlock block = document.firstBlock();
    QTextBlock plainBlock = plain.document()->firstBlock();
    // The two documents' paragraphs are walked in step, comparing line breaks in each.
    for (; block.isValid() && plainBlock.isValid(); block = block.next(), plainBlock = plainBlock.next()) {
        EXPECT_TRUE(block.layout()->cacheEnabled());
        // Asking for a paragraph's rectangle lays it out where it was not yet.
        EXPECT_EQ(document.documentLayout()->blockBoundingRect(block),
                  plain.document()->documentLayout()->blockBoundingRect(plainBlock));
        const QTextLayout& kept = *block.layout();
        const QTextLayout& fresh = *plainBlock.layout();
        ASSERT_EQ(kept.lineCount(), fresh.lineCount());
        for (int line = 0; line < kept.lineCount(); ++line) {
            EXPECT_EQ(kept.lineAt(line).textStart(), fresh.lineAt(line).textStart());
            EXPECT_EQ(kept.lineAt(line).textLength(), fresh.lineAt(line).textLength());
        }
    }
    // Both walks must end together, or one document has extra paragraphs.
    EXPECT_FALSE(block.isValid() || plainBlock.isValid()) << "the paragraph counts differ";

    const int caret = box.textCursor().position();
    const QTextBlock caretBlock = document.findBlock(caret);
    const int inBlock = caret - caretBlock.position();
    // The caret's line is found in both boxes by its offset within its paragraph.
    const QTextLine line = caretBlock.layout()->lineForTextPosition(inBlock);
    const QTextLine plainLine = plain.document()->findBlock(caret).layout()->lineForTextPosition(inBlock);
    ASSERT_TRUE(line.isValid() && plainLine.isValid());
    EXPECT_EQ(line.lineNumber(), plainLine.lineNumber());
    // The caret must sit on the same visual line and at the same x in both boxes.
    EXPECT_EQ(line.cursorToX(inBlock), plainLine.cursorToX(inBlock));
}

// The program box keeps each changed paragraph's layout instead of working it
// out again for every caret and paint; what it shows must stay what a box that
// keeps nothing shows, through typing, new paragraphs and replaced text.
TEST(Decompiler, KeptLayoutFollowsEveryEdit)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    QPlainTextEdit plain;
    // Same font, wrapping, scroll bar and size as Text3, so line breaks can depend only on the
    // text.
    plain.setFont(ui.Text3->font());
    plain.setWordWrapMode(QTextOption::WrapAnywhere);
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain.resize(ui.Text3->size());
    plain.show();

    QString program;
    for (int i = 0; i < 300; ++i)
        program += "DD21CDAB";
    ui.Text3->setPlainText(program);
    {
        SCOPED_TRACE("replaced");
        expectLaidOutAsIn(*ui.Text3, plain);
    }
    QTextCursor middle = ui.Text3->textCursor();
    // 1001 is odd, so the typed digit lands between two digits of a byte, deep in the text.
    middle.setPosition(1001);
    ui.Text3->setTextCursor(middle);
    type(window, "c");
    {
        SCOPED_TRACE("typed in the middle");
        expectLaidOutAsIn(*ui.Text3, plain);
    }
    QTest::keyClick(ui.Text3, Qt::Key_Return);
    type(window, "9");
    {
        SCOPED_TRACE("new paragraph");
        expectLaidOutAsIn(*ui.Text3, plain);
    }
    // Three backspaces remove the "9", the paragraph break and the "c".
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(ui.Text3, Qt::Key_Backspace);
    {
        SCOPED_TRACE("taken back");
        expectLaidOutAsIn(*ui.Text3, plain);
    }
    pasteAtEnd(window, "00\n3E0A\nC9");
    {
        SCOPED_TRACE("pasted lines");
        expectLaidOutAsIn(*ui.Text3, plain);
    }
}

TEST(Decompiler, ProgramsLongerThan32767DigitsDecode)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    QString program;
    for (int i = 0; i < 6000; ++i)
        program += "dd21cdab"; // 48,000 digits
    pasteAtEnd(window, program + "ff");
    // 6000 instructions of 4 bytes are 24000 bytes, so FF is byte 24001; its position is found
    // past digit 32767.
    EXPECT_EQ(window.errorPosition(), 24001);
    QTest::keyClick(ui.Text3, Qt::Key_Backspace);
    QTest::keyClick(ui.Text3, Qt::Key_Backspace);
    // With the FF removed, all 6000 lines decode, and the caret at digit 48000 stays at the end.
    EXPECT_EQ(window.ListingCount(), 6000);
    EXPECT_EQ(ui.Text3->textCursor().position(), 48000);
    EXPECT_EQ(ui.Command7->text(), "Add To Line 6001");
}

TEST(Modes, CompilerMakesTheProgramTextReadOnlyAndStopsThePass)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    pasteAtEnd(window, "00C9");
    QTest::mouseClick(ui.Option1[1], Qt::LeftButton);
    EXPECT_TRUE(ui.Option1[1]->isChecked());
    EXPECT_TRUE(ui.Text3->isReadOnly());
    // The text is rebuilt from the two listed lines and is unchanged.
    EXPECT_EQ(ui.Text3->toPlainText(), "00C9"); // rebuilt from the same two lines

    ui.Text3->setPlainText("3E0A");
    // In Compiler mode, setting the text runs no pass: the listing keeps its two lines.
    EXPECT_EQ(window.ListingCount(), 2); // no pass in Compiler mode

    QTest::mouseClick(ui.Option1[0], Qt::LeftButton);
    EXPECT_FALSE(ui.Text3->isReadOnly());
    EXPECT_EQ(ui.Text3->toPlainText(), "3E0A");

    // The second tab changes nothing.
    ui.TabStrip1->setCurrentIndex(1);
    EXPECT_TRUE(ui.ProgramFrame->isVisible());
    EXPECT_TRUE(ui.Text3->isVisible());
}

TEST(HiddenHint, LabelPressesRaiseTheHintOnceAtTheThreshold)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    QTest::mouseClick(ui.Label5, Qt::LeftButton); // 5
    QTest::mouseClick(ui.Label6, Qt::LeftButton); // nothing
    QTest::mouseClick(ui.Label6, Qt::RightButton); // 6
    // The timer tick checks the score against the threshold; 6 is not enough, so no message
    // appears.
    window.Timer1_Timer();
    EXPECT_TRUE(fixture.dialogs->messages.empty());
    EXPECT_EQ(window.labelScore(), 6);
    QTest::mouseClick(ui.Label5, Qt::RightButton); // 8
    QTest::mouseClick(ui.Label5, Qt::MiddleButton); // 13: past the threshold of 12
    window.Timer1_Timer();
    ASSERT_EQ(fixture.dialogs->messages.size(), 1u);
    EXPECT_EQ(fixture.dialogs->messages[0].title, "Message");
    // The message shows the hint number.
    EXPECT_EQ(fixture.dialogs->messages[0].text, QString::number(window.hintNumber()));
    // The hint timer stops after the hint has been shown once.
    EXPECT_FALSE(ui.Timer1->isActive());

    // 7000 presses are far beyond what fits, so the score is checked at its cap.
    for (int i = 0; i < 7000; ++i)
        window.Label5_MouseDown(1);
    // 32767 is the largest 16-bit signed value.
    EXPECT_EQ(window.labelScore(), 32767); // stops at the top instead of wrapping
}

TEST(HiddenPrompts, PanelPressTurnsKeyPreviewOn)
{
    WindowFixture left(nullptr, nullptr);
    // A left click inside Frame1, at (300, 150), turns on key preview.
    QTest::mouseClick(Form1Access(*left.window).Frame1, Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_TRUE(left.window->keyPreview());

    WindowFixture right(nullptr, nullptr);
    QTest::mouseClick(Form1Access(*right.window).Frame1, Qt::RightButton, {}, QPoint(300, 150));
    // A right click is only counted and leaves key preview off.
    EXPECT_EQ(right.window->panelClicks(), 1);
    EXPECT_FALSE(right.window->keyPreview());
}

TEST(HiddenPrompts, FirstPromptComesAtTheKeyThatCompletesTheTotal)
{
    struct Case {
        QString answer;
        QString title;
        QString text;
        bool hintTimerRuns;
    };
    const Case cases[] = {
        {"1234567890123456789012345678", "Programmer and Designer", "By the Quorvel developers", true},
        {"1234567890123456789012345679", "Sorry!", "Incorrect Password!!", false},
        {"", "Sorry!", "Incorrect Password!!", false}, // Cancel
    };
    for (const Case& c : cases) {
        WindowFixture fixture(nullptr, nullptr);
        Form1& window = *fixture.window;
    const Form1Access ui(window);
        // This call turns key preview on as the left click above did, so the keys that follow are
        // counted.
        window.Frame1_MouseDown(1);
        // The queued answer is what the next prompt returns.
        fixture.dialogs->answers = {c.answer};
        QTest::keyClick(ui.OKButton, Qt::Key_A); // 65
        EXPECT_TRUE(fixture.dialogs->prompts.empty());
        QTest::keyClick(ui.OKButton, Qt::Key_U); // 85: 150, the test total
        ASSERT_EQ(fixture.dialogs->prompts.size(), 1u);
        EXPECT_EQ(fixture.dialogs->prompts[0].title, "Hidden Pertinent Information");
        EXPECT_EQ(fixture.dialogs->prompts[0].text, "Please Input Special Password");
        ASSERT_EQ(fixture.dialogs->messages.size(), 1u);
        EXPECT_EQ(fixture.dialogs->messages[0].title, c.title);
        EXPECT_EQ(fixture.dialogs->messages[0].text, c.text);
        // The hint timer starts only after the right answer.
        EXPECT_EQ(ui.Timer1->isActive(), c.hintTimerRuns);
    }
}

TEST(HiddenPrompts, KeyThatJumpsPastTheTotalRaisesNothing)
{
    WindowFixture fixture(nullptr, nullptr);
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    window.Frame1_MouseDown(1);
    QTest::keyClick(ui.OKButton, Qt::Key_A);   // 65
    QTest::keyClick(ui.OKButton, Qt::Key_B);   // 131
    // F30 has no key code here, so the sum stays at 131.
    QTest::keyClick(ui.OKButton, Qt::Key_F30); // a key without a code adds nothing
    QTest::keyClick(ui.OKButton, Qt::Key_3);   // 182: past 150
    EXPECT_EQ(window.keySum(), 182);
    EXPECT_TRUE(fixture.dialogs->prompts.empty());
    for (int i = 0; i < 400; ++i)
        window.Form_KeyDown(90);
    // The sum is capped at 32767, so it never wraps and comes back to 150.
    EXPECT_EQ(window.keySum(), 32767); // stops at the top: the total never comes round again
    EXPECT_TRUE(fixture.dialogs->prompts.empty());
}

TEST(HiddenPrompts, LetterKeyRaisesTheSecondPromptAndEndsKeyPreview)
{
    // The answer is compared by case, and the empty answer stands for Cancel.
    for (const auto& [answer, verified] : {std::pair<QString, bool>{"abc123", true}, {"ABC123", false}, {"", false}}) {
        WindowFixture fixture(nullptr, nullptr);
        Form1& window = *fixture.window;
    const Form1Access ui(window);
        window.Frame1_MouseDown(1);
        fixture.dialogs->answers = {answer};
        // Shift+K raises the second prompt whatever the key sum is.
        QTest::keyClick(ui.OKButton, Qt::Key_K, Qt::ShiftModifier);
        ASSERT_EQ(fixture.dialogs->prompts.size(), 1u);
        EXPECT_EQ(fixture.dialogs->prompts[0].title, "Key Verification!");
        EXPECT_EQ(fixture.dialogs->prompts[0].text, "Please Enter The Password");
        if (verified) {
            ASSERT_EQ(fixture.dialogs->messages.size(), 1u);
            EXPECT_EQ(fixture.dialogs->messages[0].title, "Good Job!");
            EXPECT_EQ(fixture.dialogs->messages[0].text, "Password Is Verified!\rABC1DE");
        } else {
            EXPECT_TRUE(fixture.dialogs->messages.empty());
        }
        // Key preview ends after the prompt, whether or not the answer was right.
        EXPECT_FALSE(window.keyPreview());
        QTest::keyClick(ui.OKButton, Qt::Key_K);
        EXPECT_EQ(fixture.dialogs->prompts.size(), 1u); // key preview is off again
    }
}

TEST(HiddenPrompts, KeyPassedOnToParentsCountsOnce)
{
    WindowFixture fixture(nullptr, nullptr);
    fixture.window->Frame1_MouseDown(1);
    // A button ignores F2 (113), which then travels up to the window.
    QTest::keyClick(Form1Access(*fixture.window).OKButton, Qt::Key_F2);
    // F2 counts 113 once, not once per widget it passes through.
    EXPECT_EQ(fixture.window->keySum(), 113);
}

TEST(IconAnimation, EveryTickShowsOneOfTheFirstFifteenIcons)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    const auto iconNumber = [&window, &ui] {
        // The shown icon is matched by comparing its 16×16 image with each of FIcon[0..15], giving
        // -1 when none matches.
        const QImage shown = window.windowIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int k = 0; k < 16; ++k)
            if (shown == ui.FIcon[k]->pixmap().toImage().convertToFormat(QImage::Format_ARGB32))
                return k;
        return -1;
    };
    // Thirty ticks are enough to go through the fifteen icons twice.
    for (int tick = 0; tick < 30; ++tick) {
        window.Timer2_Timer();
        const int number = iconNumber();
        EXPECT_GE(number, 0) << "the icon is none of the window's own";
        EXPECT_LT(number, 15) << "the sixteenth icon is never shown";
    }
    EXPECT_TRUE(ui.Timer2->isActive());
    // The animation timer keeps running at 100 ms.
    EXPECT_EQ(ui.Timer2->interval(), 100);
}

} // namespace
} // namespace quorvel
