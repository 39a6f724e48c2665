/*
 * Drives the main window and its search window through a test fixture. It checks that the search
 * window lists the table rows whose command starts with the typed text, and that it keeps its text
 * and rows until it is closed. It also checks that the table is read again only when a new window
 * is created, and that load failures are reported in the window itself. openSearch clicks the main
 * window's button and fetches the window that results, and listed flattens the shown rows into
 * strings for comparison. The last test calls the hidden panel's two lookup handlers directly and
 * checks the single message each produces, or that none appears.
 */
#include "app/search_model.h"
#include "app/search_window.h"
#include "support/gui.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QApplication>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing_support::WindowFixture;

// Flattens each shown row into one "command|opCode" string so a whole listing compares in one
// check; a row with no bytes ends at the bar, as in "old|".
QStringList listed(const Form2& search)
{
    QStringList rows;
    for (const SearchMatch& match : search.matches().rows())
        rows << QString::fromStdString(match.command + "|" + match.opCode);
    return rows;
}

// Seven rows in the table's quoted, comma-separated, CRLF layout: command, size, then up to four
// byte fields. The rows cover an upper- and lower-case pair, two- and three-byte commands, a size
// of zero, a size larger than the byte fields and a size that is not a number. The tests expect
// all seven to count and the last three to list with an empty op code.
const char* SearchCommands =
    "\"LD A,xx\",\"2\",\"3E\",\"XX\",\"\",\"\"\r\n"
    "\"ld a,xx\",\"2\",\"3E\",\"XX\",\"\",\"\"\r\n"
    "\"ld hl,yyxx\",\"3\",\"21\",\"XX\",\"YY\",\"\"\r\n"
    "\"nop\",\"1\",\"00\",\"\",\"\",\"\"\r\n"
    "\"old\",\"0\",\"AA\",\"\",\"\",\"\"\r\n"
    "\"long\",\"5\",\"BB\",\"CC\",\"DD\",\"EE\"\r\n"
    "\"lame\",\"two\",\"CC\",\"DD\",\"\",\"\"\r\n";

Form2& openSearch(Form1& window)
{
    const Form1Access ui(window);
    // The same button both creates the window and, when one already exists, brings it forward;
    // searchWindow then returns whichever is current.
    QTest::mouseClick(ui.Command10, Qt::LeftButton);
    Form2* search = window.searchWindow();
    EXPECT_NE(search, nullptr);
    return *search;
}

TEST(SearchWindow, OpensEmptyWithTheTextBoxFocused)
{
    WindowFixture fixture(SearchCommands);
    Form2& search = openSearch(*fixture.window);
    const Form2Access searchUi(search);
    EXPECT_TRUE(search.isVisible());
    EXPECT_TRUE(search.isWindow());
    EXPECT_EQ(search.parentWidget(), nullptr); // no owner: either window can be closed first
    EXPECT_EQ(search.windowTitle(), "Z80 Command Active Search");
    EXPECT_EQ(search.size(), QSize(267, 362));
    EXPECT_EQ(searchUi.Text1->geometry(), QRect(0, 0, 265, 25));
    EXPECT_EQ(searchUi.Lst->geometry(), QRect(0, 24, 265, 337));
    EXPECT_EQ(search.focusWidget(), searchUi.Text1);
    // Every row read from the file counts, the odd ones included, while nothing is listed until
    // text is typed.
    EXPECT_EQ(search.SearchCount(), 7);
    EXPECT_TRUE(listed(search).isEmpty());
    EXPECT_EQ(search.loadProblem(), "");

    // The controls keep their places when the window is resized.
    search.resize(500, 600);
    EXPECT_EQ(searchUi.Lst->geometry(), QRect(0, 24, 265, 337));
}

TEST(SearchWindow, TypingGoesStraightToTheTextBox)
{
    WindowFixture fixture(SearchCommands);
    Form2& search = openSearch(*fixture.window);
    const Form2Access searchUi(search);
    // Keys sent to QApplication::focusWidget reach the text box only once this window is active;
    // without the wait they could land in the main window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&search));
    QTest::keyClicks(QApplication::focusWidget(), "ld");
    EXPECT_EQ(searchUi.Text1->text(), "ld");
    // Matching is case-sensitive, so "LD A,xx" stays out of the list.
    EXPECT_EQ(listed(search), (QStringList{"ld a,xx|3EXX", "ld hl,yyxx|21XXYY"}));

}

TEST(SearchWindow, ListsCommandsBeginningWithTheTextAsTyped)
{
    WindowFixture fixture(SearchCommands);
    Form2& search = openSearch(*fixture.window);
    const Form2Access searchUi(search);
    QTest::keyClicks(searchUi.Text1, "l");
    EXPECT_EQ(listed(search), (QStringList{"ld a,xx|3EXX", "ld hl,yyxx|21XXYY", "long|", "lame|"}));
    // Appended to the "l" already there, this searches for "ld a" and narrows to one row; setText
    // below updates the list the same way keystrokes do.
    QTest::keyClicks(searchUi.Text1, "d a");
    EXPECT_EQ(listed(search), QStringList{"ld a,xx|3EXX"});
    searchUi.Text1->setText("L");
    EXPECT_EQ(listed(search), QStringList{"LD A,xx|3EXX"});
    searchUi.Text1->setText("a,xx"); // only at the start of a command
    EXPECT_TRUE(listed(search).isEmpty());
    searchUi.Text1->setText("o");
    EXPECT_EQ(listed(search), QStringList{"old|"}); // size 0: no bytes shown
    QTest::keyClick(searchUi.Text1, Qt::Key_Backspace);
    EXPECT_EQ(listed(search).size(), 7); // the empty text lists every row, in file order
    EXPECT_EQ(listed(search).first(), "LD A,xx|3EXX");
    EXPECT_EQ(searchUi.Lst->model()->headerData(0, Qt::Horizontal).toString(), "Command");
    EXPECT_EQ(searchUi.Lst->model()->headerData(1, Qt::Horizontal).toString(), "OP Code");
}

TEST(SearchWindow, SearchAgainBringsTheSameWindowForward)
{
    WindowFixture fixture(SearchCommands);
    Form2& search = openSearch(*fixture.window);
    const Form2Access searchUi(search);
    searchUi.Text1->setText("ld");
    const QStringList before = listed(search);

    // A changed file counts only from the next opening.
    QFile file(fixture.path("z80new2.txt"));
    // Overwriting the table with a single row while the window is open checks that the open window
    // keeps the rows it read when it was created.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("\"ld b,xx\",\"2\",\"06\",\"XX\",\"\",\"\"\r\n");
    file.close();
    Form2& again = openSearch(*fixture.window);
    EXPECT_EQ(&again, &search);
    EXPECT_EQ(Form2Access(again).Text1->text(), "ld");
    EXPECT_EQ(listed(again), before);
    EXPECT_EQ(again.SearchCount(), 7);

    search.close(); // deleted on close
    // Closing only schedules the deletion; processing it here lets the main window see no search
    // window, so the next click builds a new one that reads the one-row file.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fixture.window->searchWindow(), nullptr);
    Form2& reopened = openSearch(*fixture.window);
    EXPECT_EQ(Form2Access(reopened).Text1->text(), "");
    EXPECT_TRUE(listed(reopened).isEmpty());
    EXPECT_EQ(reopened.SearchCount(), 1);
    reopened.close();
}

// It has no owner, yet it closes when the main window closes: the program
// ends with its main window. Closed first, it leaves the main window as it is.
TEST(SearchWindow, ClosesWithTheMainWindow)
{
    WindowFixture fixture(SearchCommands);
    // A QPointer clears itself when the window is deleted, so the final check holds whether
    // closing the main window deleted the search window or only hid it.
    QPointer<Form2> search = &openSearch(*fixture.window);
    search->close();
    EXPECT_TRUE(fixture.window->isVisible());
    search = &openSearch(*fixture.window);
    Form2Access(*search).Text1->setText("n");
    EXPECT_EQ(listed(*search), QStringList{"nop|00"});
    EXPECT_TRUE(fixture.window->close());
    EXPECT_TRUE(search.isNull() || !search->isVisible());
}

TEST(SearchWindow, UnreadableTableIsReportedInTheWindow)
{
    WindowFixture fixture;
    QFile file(fixture.path("z80new2.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The last field's quote is never closed, and the test expects no row at all to load from such
    // a file.
    file.write("\"nop\",\"1\",\"00\r\n");
    file.close();
    Form2& search = openSearch(*fixture.window);
    const Form2Access searchUi(search);
    EXPECT_TRUE(search.loadProblem().contains(fixture.path("z80new2.txt"))) << search.loadProblem().toStdString();
    EXPECT_TRUE(search.loadProblem().contains("never closed")) << search.loadProblem().toStdString();
    EXPECT_EQ(search.SearchCount(), 0);
    searchUi.Text1->setText("n");
    EXPECT_TRUE(listed(search).isEmpty());
    search.close();
    // Flushing the deletion makes the next openSearch create a fresh window, which is what reads
    // the file again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QFile::remove(fixture.path("z80new2.txt"));
    Form2& missing = openSearch(*fixture.window);
    EXPECT_TRUE(missing.loadProblem().contains("cannot be opened")) << missing.loadProblem().toStdString();
    missing.close();
}

TEST(Lookups, TheHiddenPanelTranslatesOneItemEachWay)
{
    // The two "CB" rows let "CB00" match both "set xx" and "rlc b".
    WindowFixture fixture("\"ld a,xx\",\"2\",\"3E\",\"XX\",\"\",\"\"\r\n"
                          "\"b_call(yyxx)\",\"3\",\"EF\",\"XX\",\"YY\",\"\"\r\n"
                          "\"set xx\",\"2\",\"CB\",\"XX\",\"\",\"\"\r\n"
                          "\"rlc b\",\"2\",\"CB\",\"00\",\"\",\"\"\r\n");
    Form1& window = *fixture.window;
    const Form1Access ui(window);
    // The panel holding these lookups stays hidden, so the handlers are called directly instead of
    // through its buttons.
    EXPECT_FALSE(ui.Frame7->isVisible());
    struct Case {
        bool findCommand; // else Find OP Code
        QString typed;
        QString title;    // empty: no message at all
        QString text;
    };
    // Find OP Code fills the xx and yy placeholders from a hex number written with a capital h:
    // 4540h fills yyxx as 40 then 45, giving EF4045. Decimal, a lower-case h, a leading space or
    // empty text all end in the error message. Find Command works the other way and keeps the case
    // of the typed hex digits, while lower-case op codes, two matches, no match or a leading space
    // show nothing at all.
    const Case cases[] = {
        {false, "ld a,3Fh", "OP Code For ld a,3Fh", "3E3F"},
        {false, "ld a,xx", "OP Code For ld a,xx", "3E"},
        {false, "b_call(4540h)", "OP Code For b_call(4540h)", "EF4045"},
        {false, "ld a,63", "Error.", "Sorry! OP Code Not Found!"},
        {false, "ld a,3fh", "Error.", "Sorry! OP Code Not Found!"},
        {false, "", "Error.", "Sorry! OP Code Not Found!"},
        {false, " ld a,3Fh", "Error.", "Sorry! OP Code Not Found!"},
        {true, "3E0A", "Command Found For 3E0A", "ld a,0Ah"},
        {true, "3E0a", "Command Found For 3E0a", "ld a,0ah"},
        {true, "EF4045", "Command Found For EF4045", "b_call(4540h)"}, // no naming here
        {true, "ef4045", "", ""},
        {true, "CB00", "", ""}, // two commands match
        {true, "FF", "", ""},
        {true, " 3E0A", "", ""},
    };
    for (const Case& c : cases) {
        // Only this case's messages are checked, so those left by earlier cases are cleared first.
        fixture.dialogs->messages.clear();
        QLineEdit* box = c.findCommand ? ui.Text1 : ui.Text2;
        box->setText(c.typed);
        if (c.findCommand)
            window.Command1_Click();
        else
            window.Command2_Click();
        if (c.title.isEmpty()) {
            EXPECT_TRUE(fixture.dialogs->messages.empty()) << c.typed.toStdString();
            continue;
        }
        ASSERT_EQ(fixture.dialogs->messages.size(), 1u) << c.typed.toStdString();
        EXPECT_EQ(fixture.dialogs->messages[0].title, c.title);
        EXPECT_EQ(fixture.dialogs->messages[0].text, c.text);
        EXPECT_EQ(box->text(), c.typed); // the box is left as typed
    }
    // Neither lookup touches the listing or the current command.
    EXPECT_EQ(window.ListingCount(), 0);
    EXPECT_EQ(window.currentCommand(), "");
}

} // namespace
} // namespace quorvel
