/*
 * Tests the command-building panel of Form1 and the line edits of its listing by driving the
 * widgets the way a user would, through Form1Access. The helpers type into the command and
 * entry-point combos and press the buttons. expectPrepared then compares the labels, the window's
 * own current command and opcode, and which buttons are enabled. Each test builds a WindowFixture,
 * either with the default tables or with command and entry tables given as quoted, comma-separated
 * text. Listing rows are read through shownRows as "line|address:|command|opcode", so each
 * expected list shows numbering, addresses and bytes together.
 */
#include "app/listing_model.h"
#include "support/gui.h"

#include <QApplication>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>

namespace quorvel {
namespace {

using testing_support::shownRows;
using testing_support::WindowFixture;

// Types into an editable combo as a user does, then leaves the offered list
// alone (Escape closes it, as it would for the user).
void typeInto(QComboBox* combo, const QString& text)
{
    // Select-all then Backspace clears whatever the box holds, including its initial "Commands"
    // text, so the keys that follow replace it instead of being appended to it.
    combo->lineEdit()->selectAll();
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(combo->lineEdit(), text);
    // The popup is visible only when some list item begins with the typed text; pressing Escape
    // closes it without taking its highlighted item, so the box ends up holding exactly what was
    // typed.
    if (QAbstractItemView* offered = combo->completer()->popup(); offered->isVisible())
        QTest::keyClick(offered, Qt::Key_Escape);
}

void addCommand(Form1& window, const QString& command)
{
    // Form1Access exposes the window's widgets; a helper builds its own so it can be called with
    // just the window.
    const Form1Access ui(window);
    typeInto(ui.Combo1, command);
    // The Command4 click takes the combo's text as the new current command, which is what later
    // checks of currentCommand and currentOpCode read.
    QTest::mouseClick(ui.Command4, Qt::LeftButton);
}

void enterData(Form1& window, const QString& digits)
{
    const Form1Access ui(window);
    // Text4 is emptied the way a user would empty it, so its validation runs on each typed digit
    // exactly as it does in the DataEntry tests.
    ui.Text4->selectAll();
    QTest::keyClick(ui.Text4, Qt::Key_Backspace);
    QTest::keyClicks(ui.Text4, digits);
    // Command6 writes the box's value into the current command's last placeholder, as
    // DataEntry.EnterDataFillsTheLastPlaceholderEachTime shows.
    QTest::mouseClick(ui.Command6, Qt::LeftButton);
}

void pickEntryPoint(Form1& window, const QString& name)
{
    const Form1Access ui(window);
    // Picks by visible name, so the pick works whatever order the list shows; for an unknown name
    // findText gives -1, which leaves no item current.
    ui.Combo2->setCurrentIndex(ui.Combo2->findText(name));
    QTest::mouseClick(ui.Command5, Qt::LeftButton);
}

void typeEntryPoint(Form1& window, const QString& name)
{
    const Form1Access ui(window);
    // Unlike pickEntryPoint, this leaves the choice to the box's text, so a name that is not
    // exactly in the list chooses nothing.
    typeInto(ui.Combo2, name);
    QTest::mouseClick(ui.Command5, Qt::LeftButton);
}

void useCompiler(Form1& window)
{
    const Form1Access ui(window);
    QTest::mouseClick(ui.Option1[1], Qt::LeftButton);
}

// What the constructor shows and what it will add.
struct Prepared {
    // command and opcode are each checked twice: as the labels show them and as the window reports
    // them.
    QString command;
    QString opcode;
    bool addTo;
    bool insert;
    // enterData covers both Command6 and Text4, and entryPoints covers both Combo2 and Command5,
    // because each pair is expected to be enabled or disabled together.
    bool enterData;
    bool entryPoints;
};

void expectPrepared(const Form1& window, const Prepared& expected)
{
    const Form1Access ui(window);
    EXPECT_EQ(ui.Label2->text(), expected.command);
    EXPECT_EQ(window.currentCommand(), expected.command);
    EXPECT_EQ(ui.Label3->text(), expected.opcode);
    EXPECT_EQ(window.currentOpCode(), expected.opcode);
    // The streamed text names the button in a failure message, since Command7 and the other bare
    // widget names do not say which button failed.
    EXPECT_EQ(ui.Command7->isEnabled(), expected.addTo) << "Add To";
    EXPECT_EQ(ui.Command8->isEnabled(), expected.insert) << "Insert Into Line:";
    EXPECT_EQ(ui.Command6->isEnabled(), expected.enterData) << "Enter Data";
    EXPECT_EQ(ui.Text4->isEnabled(), expected.enterData) << "Integer #";
    EXPECT_EQ(ui.Combo2->isEnabled(), expected.entryPoints) << "entry points";
    EXPECT_EQ(ui.Command5->isEnabled(), expected.entryPoints) << "Add To Command";
}

TEST(Constructor, EachKindOfCommandEnablesWhatItStillNeeds)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    // A fresh window has no command, so nothing that adds to or completes one is enabled.
    expectPrepared(window, {"", "", false, false, false, false});

    addCommand(window, "Commands"); // the box's initial text, taken as typed: no bytes, nothing to add
    expectPrepared(window, {"Commands", "", false, false, false, false});
    // Add To stays disabled for a command that gives no bytes, and its tooltip must carry a reason
    // rather than be empty.
    EXPECT_FALSE(ui.Command7->toolTip().isEmpty()); // the disabled button says why

    addCommand(window, "ld a,xx");
    // The xx placeholder leaves only the opcode 3E, so Add To waits, and Enter Data opens with a
    // one-byte limit of 255.
    expectPrepared(window, {"ld a,xx", "3E", false, false, true, false});
    EXPECT_EQ(window.operandLimit(), "255");

    addCommand(window, "ld hl,yyxx");
    // The yyxx placeholder needs two bytes, so the limit rises to 65535 and Enter Data opens
    // again.
    expectPrepared(window, {"ld hl,yyxx", "21", false, false, true, false});
    EXPECT_EQ(window.operandLimit(), "65535");

    addCommand(window, "ld a,3Fh"); // typed with its operand: complete at once
    // The operand byte follows the opcode: 3E then 3F gives 3E3F, and with nothing left to fill,
    // Enter Data closes and Add To opens.
    expectPrepared(window, {"ld a,3Fh", "3E3F", true, false, false, false});
    EXPECT_EQ(window.operandLimit(), "65535"); // a command without placeholder keeps the limit

    addCommand(window, "b_call(yyxx)");
    // A b_call command opens the entry-point box and Command5 instead of data entry, and leaves
    // Add To off until an entry point is chosen.
    expectPrepared(window, {"b_call(yyxx)", "EF", false, false, false, true});
    pickEntryPoint(window, "_PutS");
    // The name replaces yyxx in the command, and the entry's address follows EF low byte first,
    // giving EF0A45.
    expectPrepared(window, {"b_call(_PutS)", "EF0A45", true, false, false, true});
    pickEntryPoint(window, "_GetKey"); // a second pick replaces the first
    // The result matches a fresh pick of _GetKey, with 72 then 49 after EF, not a command built on
    // top of _PutS.
    expectPrepared(window, {"b_call(_GetKey)", "EF7249", true, false, false, true});

    addCommand(window, "nop");
    // nop needs no operand, so it is complete at once; Insert stays off only because the listing
    // is still empty.
    expectPrepared(window, {"nop", "00", true, false, false, false});
}

TEST(Constructor, InsertIsOfferedOnlyOnceTheListingHasLines)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    addCommand(window, "ret");
    QTest::mouseClick(ui.Command7, Qt::LeftButton);
    // With one line in the listing, Insert opens as soon as the current command is complete.
    EXPECT_TRUE(ui.Command8->isEnabled());

    addCommand(window, "b_call(yyxx)");
    // An incomplete command closes Insert again even though the listing has lines.
    EXPECT_FALSE(ui.Command8->isEnabled());
    pickEntryPoint(window, "_ClrLCDFull");
    EXPECT_TRUE(ui.Command8->isEnabled());

    addCommand(window, "ld a,xx");
    EXPECT_FALSE(ui.Command8->isEnabled());
    enterData(window, "1");
    EXPECT_TRUE(ui.Command8->isEnabled());
}

TEST(Constructor, AddToCommandNeedsAChosenEntryPointAndARomCall)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    addCommand(window, "b_call(yyxx)");
    QTest::mouseClick(ui.Command5, Qt::LeftButton); // nothing chosen yet
    // Command5 with no item chosen changes nothing: the placeholder and the disabled Add To stay
    // as they were.
    expectPrepared(window, {"b_call(yyxx)", "EF", false, false, false, true});

    ui.Combo2->setCurrentIndex(0);
    ui.Combo2->setEditText("_Typed"); // the box no longer shows the chosen item
    QTest::mouseClick(ui.Command5, Qt::LeftButton);
    // Item 0 is current, but the edited text no longer matches it, so Command5 takes nothing and
    // yyxx remains.
    EXPECT_EQ(window.currentCommand(), "b_call(yyxx)");

    // Each item stands for its own table row, in whatever order the list shows them.
    ui.Combo2->model()->sort(0, Qt::DescendingOrder);
    pickEntryPoint(window, "_ClrLCDFull");
    // After the descending sort, the item named _ClrLCDFull still yields its own address bytes 40
    // 45, not those of the row that used to sit at its position.
    EXPECT_EQ(window.currentOpCode(), "EF4045");
}

TEST(DataEntry, TheBoxShowsItsValueInHexAndEnterDataCompletesTheCommand)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    addCommand(window, "ld a,xx");
    QTest::keyClicks(ui.Text4, "300");
    // 300 is above the one-byte limit, so the box clamps to 255 and the display shows FFh.
    EXPECT_EQ(ui.Text4->text(), "255");
    EXPECT_EQ(ui.Label4->text(), "FFh");
    ui.Text4->clear();
    EXPECT_EQ(ui.Text4->text(), "0"); // an emptied box holds 0
    EXPECT_EQ(ui.Label4->text(), "00h");
    ui.Text4->setText("12a5");
    // Digits after the first non-digit are dropped: "12a5" becomes 12, which is 0Ch.
    EXPECT_EQ(ui.Text4->text(), "12");
    EXPECT_EQ(ui.Label4->text(), "0Ch");
    ui.Text4->setText("063");
    // The leading zero stays in the box, while the display shows the value: 63 is 3Fh.
    EXPECT_EQ(ui.Label4->text(), "3Fh");
    QTest::mouseClick(ui.Command6, Qt::LeftButton);
    // Enter Data leaves the box, the display and itself as they were.
    expectPrepared(window, {"ld a,3Fh", "3E3F", true, false, true, false});
    EXPECT_EQ(ui.Text4->text(), "063");
    EXPECT_EQ(ui.Label4->text(), "3Fh");

    addCommand(window, "ld hl,yyxx");
    // Changing the command does not redraw the display, which still shows the one-byte 3Fh until
    // the box is edited again.
    EXPECT_EQ(ui.Label4->text(), "3Fh"); // the width follows only the next edit
    ui.Text4->setText("70000");
    // 70000 is above the two-byte limit of 65535, so the box clamps and the display widens to four
    // digits, FFFFh.
    EXPECT_EQ(ui.Text4->text(), "65535");
    EXPECT_EQ(ui.Label4->text(), "FFFFh");
    enterData(window, "4660");
    // 4660 is 1234h; the opcode 21 is followed by the low byte 34 and then the high byte 12,
    // giving 213412.
    expectPrepared(window, {"ld hl,1234h", "213412", true, false, true, false});
}

TEST(Constructor, TypedCommandsAreTakenAsTypedNeverCompleted)
{
    // Longer commands come first in the lists, so that inline completion
    // would turn what was typed into them.
    WindowFixture fixture("\"ret nz\",\"1\",\"C0\",\"\",\"\",\"\"\r\n"
                          "\"ret\",\"1\",\"C9\",\"\",\"\",\"\"\r\n"
                          "\"call nz,yyxx\",\"3\",\"C4\",\"XX\",\"YY\",\"\"\r\n"
                          "\"call yyxx\",\"3\",\"CD\",\"XX\",\"YY\",\"\"\r\n"
                          "\"b_call(yyxx)\",\"3\",\"EF\",\"XX\",\"YY\",\"\"\r\n",
                          "\"_GetKeyPress\",\"4CFFh\"\r\n\"_GetKey\",\"4972h\"\r\n");
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    struct Case {
        QString typed;
        QString command;
        QString opcode;
    };
    // "ret n" is a prefix of "ret nz" and matches no row, so it stays as typed with an empty
    // opcode. "RET" is assembled and written back in lower case as "ret", giving C9.
    for (const Case& c : {Case{"ret", "ret", "C9"}, Case{"call yyxx", "call yyxx", "CD"},
                          Case{"ret n", "ret n", ""},
                          // No command of the list, but a whole instruction in assembler form.
                          Case{"RET", "ret", "C9"}}) {
        addCommand(window, c.typed);
        EXPECT_EQ(window.currentCommand(), c.command) << c.typed.toStdString();
        EXPECT_EQ(window.currentOpCode(), c.opcode) << c.typed.toStdString();
    }

    addCommand(window, "b_call(yyxx)");
    // "_GetK" begins both _GetKeyPress and _GetKey in this table, yet chooses neither.
    typeEntryPoint(window, "_GetK"); // no entry point of that name: nothing chosen
    EXPECT_EQ(window.currentCommand(), "b_call(yyxx)");
    typeEntryPoint(window, "_getkey"); // names keep their case
    EXPECT_EQ(window.currentCommand(), "b_call(yyxx)");
    typeEntryPoint(window, "_GetKey");
    EXPECT_EQ(window.currentCommand(), "b_call(_GetKey)");
    EXPECT_EQ(window.currentOpCode(), "EF7249");

    // What was typed is offered as a list of the commands that begin with it.
    typeInto(ui.Combo1, "ret");
    EXPECT_EQ(ui.Combo1->currentText(), "ret");
    QCompleter* completer = ui.Combo1->completer();
    // Popup mode shows candidates without writing them into the box, which is why every command
    // above stayed exactly as typed.
    EXPECT_EQ(completer->completionMode(), QCompleter::PopupCompletion);
    EXPECT_EQ(completer->caseSensitivity(), Qt::CaseSensitive);
    completer->setCompletionPrefix("ret");
    // Two rows of this table begin with "ret": "ret nz" and "ret".
    EXPECT_EQ(completer->completionCount(), 2);
}

TEST(Constructor, AWholeAssemblerLineIsBuiltAsThatInstructionWhereAddToPutsIt)
{
    WindowFixture fixture("\"ld a,xx\",\"2\",\"3E\",\"XX\",\"\",\"\"\r\n"
                          "\"jp yyxx\",\"3\",\"C3\",\"XX\",\"YY\",\"\"\r\n"
                          "\"jr xx\",\"2\",\"18\",\"XX\",\"\",\"\"\r\n"
                          "\"b_call(yyxx)\",\"3\",\"EF\",\"XX\",\"YY\",\"\"\r\n",
                          "\"_PutS\",\"450Ah\"\r\n");
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    // Whole assembler lines are accepted in this test only after the switch to Compiler mode.
    useCompiler(window);
    struct Case {
        QString typed;
        Prepared prepared;
        bool add;
    };
    // Each case gives the typed line, the expected state, and whether Add To is then clicked. From
    // the second case on, Insert is open because the first line was added. "0FFh" is written back
    // as "FFh", and "bcall" is written back as "b_call".
    const Case cases[] = {
        {"ld a,0FFh", {"ld a,FFh", "3EFF", true, false, false, false}, true},
        {"bcall(_PutS)", {"b_call(_PutS)", "EF0A45", true, true, false, true}, true},
        {"jp 9D95h", {"jp 9D95h", "C3959D", true, true, false, false}, true},
        // At 9D9Dh, after the three lines: $-2 is 9D9Bh.
        {"jr $-2", {"jr FCh", "18FC", true, true, false, false}, true},
        {"jr 9D95h", {"jr F4h", "18F4", true, true, false, false}, false},
        // The list's commands and their placeholders as before.
        {"jp yyxx", {"jp yyxx", "C3", false, false, true, false}, false},
        // Neither a command of the list nor one whole instruction.
        {"ld a,300", {"ld a,300", "", false, false, false, false}, false},
        {"db 1,2", {"db 1,2", "", false, false, false, false}, false},
        {"ld a,nowhere", {"ld a,nowhere", "", false, false, false, false}, false},
        {"ld (de),5", {"ld (de),5", "", false, false, false, false}, false},
    };
    // What Add To says of each line it cannot add.
    const std::map<QString, QString> why = {
        {"ld a,300", "This line gives no bytes: the value 300 (12Ch) does not fit in a byte (-128 to 255)."},
        {"db 1,2", "more than one instruction"},
        {"ld a,nowhere", "'nowhere' is not defined"},
        {"ld (de),5", "is not an instruction of the command table"},
    };
    // The jr lines count from the address after themselves. "jr $-2" sits at 9D9D, after lines of
    // 2, 3 and 3 bytes starting at 9D95, so its offset is 9D9B − 9D9F = −4, which is FCh. The next
    // line would sit at 9D9F, so "jr 9D95h" gives 9D95 − 9DA1 = −12, which is F4h.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        addCommand(window, c.typed);
        expectPrepared(window, c.prepared);
        if (const auto found = why.find(c.typed); found != why.end()) {
            EXPECT_TRUE(ui.Command7->toolTip().contains(found->second)) << ui.Command7->toolTip().toStdString();
        }
        if (c.add)
            QTest::mouseClick(ui.Command7, Qt::LeftButton);
    }
    // Four cases set add, so the listing holds exactly four lines; the cases that are not added
    // leave it untouched.
    ASSERT_EQ(window.listing().count(), 4);
    EXPECT_EQ(window.listing().records()[3].AsmCommand, "jr FCh");
    // In Compiler mode Text3 is the opcodes of the four lines joined in order.
    EXPECT_EQ(ui.Text3->toPlainText(), "3EFFEF0A45C3959D18FC");
}

TEST(DataEntry, EnterDataHoldsTheValueToTheCurrentCommandsLimit)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    addCommand(window, "ld hl,yyxx");
    enterData(window, "4660");
    EXPECT_EQ(window.currentCommand(), "ld hl,1234h");
    addCommand(window, "ld a,xx");
    // Enter Data clamps the stale 4660 to the new command's limit of 255 and writes that back into
    // the box.
    QTest::mouseClick(ui.Command6, Qt::LeftButton); // the box still says 4660
    EXPECT_EQ(ui.Text4->text(), "255");
    EXPECT_EQ(window.currentCommand(), "ld a,FFh");
    // The clamped 255 is filled in as FFh, which completes the command and opens Add To.
    EXPECT_EQ(window.currentOpCode(), "3EFF");
    EXPECT_TRUE(ui.Command7->isEnabled());
}

TEST(DataEntry, EnterDataFillsTheLastPlaceholderEachTime)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    addCommand(window, "ld xx,xx");
    enterData(window, "1");
    // Only the last xx is filled. "ld xx,01h" matches no row of the table, so the opcode stays
    // empty.
    EXPECT_EQ(window.currentCommand(), "ld xx,01h");
    EXPECT_EQ(window.currentOpCode(), ""); // no such row, so no line to add
    EXPECT_FALSE(ui.Command7->isEnabled());
    enterData(window, "2");
    // The next Enter Data fills the xx that is now the last remaining one.
    EXPECT_EQ(window.currentCommand(), "ld 02h,01h");

    addCommand(window, "ld a,xx");
    ui.Text4->setText("99999999999999999999999999");
    // Twenty-six digits exceed any integer type, yet the box still clamps to the one-byte limit.
    EXPECT_EQ(ui.Text4->text(), "255");
}

TEST(LineEditing, AddInsertAndDeleteKeepNumbersAddressesAndProgramText)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    useCompiler(window);
    addCommand(window, "ret");
    QTest::mouseClick(ui.Command7, Qt::LeftButton);
    // The listing starts at address 9D95.
    EXPECT_EQ(shownRows(window), QStringList{"1|9D95:|ret|C9"});
    EXPECT_EQ(ui.Command7->text(), "Add To Line 2");
    EXPECT_TRUE(ui.Command8->isEnabled());
    EXPECT_EQ(ui.Text3->toPlainText(), "C9");

    addCommand(window, "ld hl,(yyxx)");
    // 33867 is 844Bh; the opcode 2A is followed by 4B and then 84.
    enterData(window, "33867"); // 844Bh
    QTest::mouseClick(ui.Command7, Qt::LeftButton);
    QTest::mouseClick(ui.Command7, Qt::LeftButton); // the same command again
    // Each three-byte line moves the next address on by 3: 9D96, then 9D99.
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|ret|C9", "2|9D96:|ld hl,(844Bh)|2A4B84",
                                              "3|9D99:|ld hl,(844Bh)|2A4B84"}));

    addCommand(window, "nop");
    ui.Text5->setText("1");
    QTest::mouseClick(ui.Command8, Qt::LeftButton);
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|nop|00", "2|9D96:|ret|C9",
                                              "3|9D97:|ld hl,(844Bh)|2A4B84",
                                              "4|9D9A:|ld hl,(844Bh)|2A4B84"}));
    EXPECT_EQ(ui.Text3->toPlainText(), "00C92A4B842A4B84");
    EXPECT_EQ(ui.Command7->text(), "Add To Line 5");

    ui.Text5->setText("5"); // one past the end: like Add To
    QTest::mouseClick(ui.Command8, Qt::LeftButton);
    // 9D9D is 9D9A plus the 3 bytes of the ld line before it.
    EXPECT_EQ(shownRows(window).last(), "5|9D9D:|nop|00");

    ui.Text6->setText("3");
    QTest::mouseClick(ui.Command9, Qt::LeftButton);
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|nop|00", "2|9D96:|ret|C9",
                                              "3|9D97:|ld hl,(844Bh)|2A4B84", "4|9D9A:|nop|00"}));
    for (int line = 0; line < window.ListingCount(); ++line)
        EXPECT_EQ(window.listing().records()[static_cast<std::size_t>(line)].LineNumber, line + 1);

    ui.Text6->setText("1");
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(ui.Command9, Qt::LeftButton);
    EXPECT_EQ(window.ListingCount(), 0);
    EXPECT_EQ(ui.Command7->text(), "Add To Line 1");
    EXPECT_FALSE(ui.Command8->isEnabled());
    EXPECT_EQ(ui.Text3->toPlainText(), "");
    QTest::mouseClick(ui.Command9, Qt::LeftButton); // on an empty listing: nothing, no message
    // Deleting from an empty listing shows no message; compare this with the messages for bad
    // numbers in BadLineNumbersSayWhatIsValidAndChangeNothing.
    EXPECT_TRUE(fixture.dialogs->messages.empty());
}

TEST(LineEditing, DecompilerModeAddsLinesButLeavesTheText)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    ui.Text3->setPlainText("00");
    addCommand(window, "ret");
    QTest::mouseClick(ui.Command7, Qt::LeftButton);
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|nop|00", "2|9D96:|ret|C9"}));
    EXPECT_EQ(ui.Text3->toPlainText(), "00");
    useCompiler(window); // the text follows the lines from now on
    // Entering Compiler mode rebuilds the text from both lines.
    EXPECT_EQ(ui.Text3->toPlainText(), "00C9");
    QTest::mouseClick(ui.Option1[0], Qt::LeftButton);
    // Leaving Compiler mode keeps the rebuilt text as it is.
    EXPECT_EQ(ui.Text3->toPlainText(), "00C9");
}

TEST(LineEditing, EachLineEditIsOneUndoStep)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    window.activateWindow();
    // The window must be active for the undo and redo shortcuts below to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.window()));
    useCompiler(window);
    addCommand(window, "nop");
    QTest::mouseClick(ui.Command7, Qt::LeftButton); // Add To
    addCommand(window, "ret");
    QTest::mouseClick(ui.Command7, Qt::LeftButton);
    ui.Text5->setText("1");
    QTest::mouseClick(ui.Command8, Qt::LeftButton); // Insert Into Line: 1
    ui.Text6->setText("2");
    QTest::mouseClick(ui.Command9, Qt::LeftButton); // Delete Line: 2
    // states[n] is the listing after n edits, and texts[n] is its Compiler-mode text, the opcodes
    // of those rows joined in order.
    const QStringList states[] = {{}, {"1|9D95:|nop|00"}, {"1|9D95:|nop|00", "2|9D96:|ret|C9"},
                                  {"1|9D95:|ret|C9", "2|9D96:|nop|00", "3|9D97:|ret|C9"},
                                  {"1|9D95:|ret|C9", "2|9D96:|ret|C9"}};
    const QString texts[] = {"", "00", "00C9", "C900C9", "C9C9"};
    ASSERT_EQ(shownRows(window), states[4]);
    ui.Text3->setFocus(); // read-only here: the keys reach the window
    for (int state = 3; state >= 0; --state) {
        // Each Ctrl+Z takes back exactly one line edit, restoring the rows, the text and the Add
        // To line number together.
        QTest::keyClick(ui.Text3, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(shownRows(window), states[state]) << state;
        EXPECT_EQ(ui.Text3->toPlainText(), texts[state]) << state;
        EXPECT_EQ(ui.Command7->text(), QStringLiteral("Add To Line %1").arg(states[state].size() + 1));
    }
    QTest::keyClick(ui.Text3, Qt::Key_Z, Qt::ControlModifier); // nothing more to undo
    EXPECT_TRUE(shownRows(window).isEmpty());
    for (int state = 1; state <= 4; ++state) {
        // Redo is sent to ListView1 instead of Text3, so it works from the listing as well.
        QTest::keyClick(ui.ListView1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(shownRows(window), states[state]) << state;
        EXPECT_EQ(ui.Text3->toPlainText(), texts[state]) << state;
    }
    // The undo action is named after the last edit still in effect.
    EXPECT_EQ(ui.undoLineEditAction->text(), "Undo Delete Line 2");

    // In Decompiler mode Ctrl+Z is the text's again; typing there starts afresh.
    QTest::mouseClick(ui.Option1[0], Qt::LeftButton);
    EXPECT_FALSE(ui.undoLineEditAction->isEnabled());
    ui.Text3->setFocus();
    ui.Text3->moveCursor(QTextCursor::End);
    QTest::keyClicks(ui.Text3, "00");
    QTest::keyClick(ui.Text3, Qt::Key_Z, Qt::ControlModifier);
    // Undo here removes only the typed "00"; the line edits made in Compiler mode are not
    // replayed.
    EXPECT_EQ(ui.Text3->toPlainText(), "C9C9");
    useCompiler(window);
    EXPECT_FALSE(ui.undoLineEditAction->isEnabled());
}

TEST(Modes, CompilerAsksBeforeDroppingDigitsTheListingLacks)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    ui.Text3->setFocus();
    // The pass stops at FF, so the listing holds only nop and ret, covering bytes 1 and 2.
    QTest::keyClicks(ui.Text3, "00c9ff0"); // FF decodes to nothing; the last digit is alone
    ASSERT_EQ(window.ListingCount(), 2);

    // With no confirmation queued, the fake dialog answers Cancel, so the mode, the read-only
    // state and the text all stay; the typed letters are upper-cased.
    useCompiler(window); // answered Cancel
    ASSERT_EQ(fixture.dialogs->questions.size(), 1u);
    // The question names where the dropped digits begin: byte 3, just past the two listed bytes.
    EXPECT_NE(fixture.dialogs->questions[0].text.indexOf("from byte 3 on"), -1);
    EXPECT_TRUE(ui.Option1[0]->isChecked());
    EXPECT_FALSE(ui.Text3->isReadOnly());
    EXPECT_EQ(ui.Text3->toPlainText(), "00C9FF0");

    // The queued true answers the next question with OK.
    fixture.dialogs->confirmations.push_back(true);
    useCompiler(window);
    EXPECT_TRUE(ui.Option1[1]->isChecked());
    // The text is rebuilt from the two lines only, so "FF0" is dropped.
    EXPECT_EQ(ui.Text3->toPlainText(), "00C9");

    QTest::mouseClick(ui.Option1[0], Qt::LeftButton);
    ui.Text3->setFocus();
    QTest::keyClick(ui.Text3, Qt::Key_Z, Qt::ControlModifier); // the rebuild was one step
    EXPECT_EQ(ui.Text3->toPlainText(), "00C9FF0");
    EXPECT_EQ(fixture.dialogs->questions.size(), 2u);
}

TEST(LineEditing, BadLineNumbersSayWhatIsValidAndChangeNothing)
{
    WindowFixture fixture;
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    useCompiler(window);
    addCommand(window, "nop");
    QTest::mouseClick(ui.Command7, Qt::LeftButton);
    QTest::mouseClick(ui.Command7, Qt::LeftButton);
    addCommand(window, "ret");
    // The pending ret keeps Add To and Insert enabled, so the checks below show that bad numbers
    // do not disable them.
    const QStringList rows = shownRows(window);

    // Inserting takes lines 1 to 3, deleting 1 to 2.
    for (const QString bad : {"", "abc", "0", "-1", "4", "70000", "99999999999", "1.5"}) {
        fixture.dialogs->messages.clear();
        ui.Text5->setText(bad);
        QTest::mouseClick(ui.Command8, Qt::LeftButton);
        ui.Text6->setText(bad == "4" ? "3" : bad); // 3 is past the end only for deleting
        QTest::mouseClick(ui.Command9, Qt::LeftButton);
        // Each press with a bad number gives exactly one message, one for Insert and one for
        // Delete, and no listing change.
        ASSERT_EQ(fixture.dialogs->messages.size(), 2u) << bad.toStdString();
        EXPECT_TRUE(fixture.dialogs->messages[0].text.contains("from 1 to 3")) << bad.toStdString();
        EXPECT_TRUE(fixture.dialogs->messages[1].text.contains("from 1 to 2")) << bad.toStdString();
        EXPECT_EQ(shownRows(window), rows);
        EXPECT_EQ(ui.Command7->text(), "Add To Line 3");
        EXPECT_TRUE(ui.Command7->isEnabled());
        EXPECT_TRUE(ui.Command8->isEnabled());
        // The two nop lines give 0000.
        EXPECT_EQ(ui.Text3->toPlainText(), "0000");
    }
}

TEST(LineEditing, HalfBytesRoundAddressesToEven)
{
    // A row whose bytes are written with three digits: 1.5 bytes a line.
    WindowFixture fixture("\"odd\",\"2\",\"ED\",\"B\",\"\",\"\"\r\n", testing_support::FixtureEntries);
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    addCommand(window, "odd");
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(ui.Command7, Qt::LeftButton);
    // Each EDB line is 1.5 bytes, so line n starts at 9D95 + 1.5(n−1) and half addresses round to
    // even: 9D96.5 becomes 9D96, and 9D98 is exact.
    EXPECT_EQ(shownRows(window), (QStringList{"1|9D95:|odd|EDB", "2|9D96:|odd|EDB", "3|9D98:|odd|EDB"}));
    ui.Text5->setText("1");
    QTest::mouseClick(ui.Command8, Qt::LeftButton); // rebuilt rows agree with appended ones
    EXPECT_EQ(shownRows(window).mid(1), (QStringList{"2|9D96:|odd|EDB", "3|9D98:|odd|EDB", "4|9D9A:|odd|EDB"}));
}

TEST(RoundTrip, ProgramBuiltInCompilerModeDecompilesToTheSameListing)
{
    // The real data files, beside the test program.
    auto fake = std::make_unique<testing_support::FakeDialogs>();
    // Unlike WindowFixture, this window reads the real tables from the test program's folder, with
    // fake dialogs.
    Form1 window(QCoreApplication::applicationDirPath(), testing_support::testHiddenValues(), std::move(fake));
    const Form1Access ui(window);
    window.Form_Load();
    window.show();
    // More than 1000 commands shows that the real table was loaded, not the seven-row fixture.
    ASSERT_GT(window.commands().CommandCount(), 1000);

    useCompiler(window);
    addCommand(window, "b_call(yyxx)");
    typeEntryPoint(window, "_ClrLCDFull");
    QTest::mouseClick(ui.Command7, Qt::LeftButton);
    addCommand(window, "ld a,xx");
    enterData(window, "63");
    QTest::mouseClick(ui.Command7, Qt::LeftButton);
    addCommand(window, "ld hl,yyxx");
    enterData(window, "4660");
    QTest::mouseClick(ui.Command7, Qt::LeftButton);
    addCommand(window, "ret");
    QTest::mouseClick(ui.Command7, Qt::LeftButton);

    const QStringList built = shownRows(window);
    // Addresses follow the byte counts: 3 bytes from 9D95 give 9D98, 2 give 9D9A, and 3 give 9D9D.
    EXPECT_EQ(built, (QStringList{"1|9D95:|b_call(_ClrLCDFull)|EF4045", "2|9D98:|ld a,3Fh|3E3F",
                                  "3|9D9A:|ld hl,1234h|213412", "4|9D9D:|ret|C9"}));
    const QString hex = ui.Text3->toPlainText();
    EXPECT_EQ(hex, "EF40453E3F213412C9");

    QTest::mouseClick(ui.Option1[0], Qt::LeftButton);
    ui.Text3->selectAll();
    QTest::keyClick(ui.Text3, Qt::Key_Delete);
    EXPECT_EQ(window.ListingCount(), 0);
    QApplication::clipboard()->setText(hex.toLower());
    ui.Text3->setFocus();
    // The pasted lower-case digits are upper-cased and decoded back into the same four rows.
    QTest::keyClick(ui.Text3, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ui.Text3->toPlainText(), hex);
    EXPECT_EQ(shownRows(window), built);
}

} // namespace
} // namespace quorvel
