// The main window's controls at their places: every rectangle is in twips, as
// the window was drawn, and later siblings are drawn over earlier ones.

#include "app/clickable_label.h"
#include "app/line_number_delegate.h"
#include "app/listing_model.h"
#include "app/main_window.h"
#include "app/pictures.h"
#include "app/program_text_box.h"
#include "app/twips.h"

#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace quorvel {

namespace {

// The start-up panel's frame takes its presses for the hidden key preview.
class PressFrame : public QFrame {
public:
    using QFrame::QFrame;
    // Called with the bit that buttonBit gives for the pressed button; while it is empty, presses
    // pass straight to QFrame.
    std::function<void(int)> onPress;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The callback runs before QFrame's own handling, and the event still reaches QFrame
        // afterwards.
        if (onPress)
            onPress(buttonBit(event->button()));
        QFrame::mousePressEvent(event);
    }
};

// Creates a captioned group box in the parent's coordinates and returns it so the caller can keep
// the pointer; the rectangle covers the whole box, caption included.
QGroupBox* frame(QWidget* parent, const QString& caption, QRect rectangle)
{
    auto* box = new QGroupBox(caption, parent);
    box->setGeometry(rectangle);
    return box;
}

// Sets the geometry and hands back the same pointer with its own type, so a control can be
// created, placed and stored in one expression without a cast.
template <class Widget>
Widget* place(Widget* widget, QRect rectangle)
{
    widget->setGeometry(rectangle);
    return widget;
}

// Later siblings are drawn over earlier ones; the layout names them top first.
void stackTopFirst(std::initializer_list<QWidget*> widgets)
{
    // Each raise puts a widget on top of its siblings, so raising in reverse leaves the first
    // listed on top: for {A, B, C}, C is raised, then B, then A, and A ends topmost.
    for (auto it = std::rbegin(widgets); it != std::rend(widgets); ++it)
        (*it)->raise();
}

} // namespace

void Form1::buildLayout()
{
    setWindowIcon(QIcon(picture(QStringLiteral("window-icon.png"))));
    // The window cannot be resized, so every twip rectangle below stays where it was drawn.
    setFixedSize(px(11160), px(7200));

    // Top level: the hidden icon store, the working panel, the tab strip under
    // it and the start-up panel under both.
    FIconHLD = place(new QFrame(this), twipRect(120, 7200, 2175, 855));
    for (int k = 0; k < 16; ++k) {
        // Sixteen 240-twip cells in a grid eight wide and two high; for k = 9 the cell is at (240,
        // 240), the second cell of the second row.
        FIcon[k] = place(new QLabel(FIconHLD), twipRect((k % 8) * 240, (k / 8) * 240, 240, 240));
        // The index is zero-padded to two digits, so k = 3 loads ficon03.png and k = 12 loads
        // ficon12.png.
        FIcon[k]->setPixmap(picture(QStringLiteral("ficon%1.png").arg(k, 2, 10, QLatin1Char('0'))));
    }
    FIconHLD->hide();

    ProgramFrame = place(new QFrame(this), twipRect(240, 480, 10695, 6495));
    Timer1 = new QTimer(this);
    // Only the interval is set here; the timer does not run until something starts it.
    Timer1->setInterval(250);
    Command3 = place(new QPushButton(QStringLiteral("Decompile"), this), twipRect(2880, 8160, 1980, 285));
    Command3->hide();
    TabStrip1 = place(new QTabWidget(this), twipRect(120, 120, 10935, 6975));
    TabStrip1->addTab(new QWidget, QStringLiteral("Compiler/Decompiler"));
    TabStrip1->addTab(new QWidget, QStringLiteral("Data Entry/Data Separation"));

    auto* panel = place(new PressFrame(this), twipRect(3120, 2160, 5055, 2535));
    // Presses on the start-up panel go to Frame1_MouseDown; presses on its child controls do not
    // reach this frame's handler.
    panel->onPress = [this](int button) { Frame1_MouseDown(button); };
    Frame1 = panel;
    OKButton = place(new QPushButton(QStringLiteral("OK"), Frame1), twipRect(4440, 2160, 495, 255));
    // OK stays disabled until something else enables it.
    OKButton->setEnabled(false);
    Image2 = place(new QLabel(Frame1), twipRect(240, 360, 480, 480));
    Image2->setPixmap(picture(QStringLiteral("panel.png")));
    UhOh = place(new CaptionLabel(Frame1), twipRect(840, 360, 3495, 1935));
    UhOh->setCaption(QStringLiteral("Checking for necessary files"));
    UhOh->setWordWrap(true);
    UhOh->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The icon store ends up topmost and the start-up panel lowest among these siblings.
    stackTopFirst({FIconHLD, ProgramFrame, Command3, TabStrip1, Frame1});

    // The working panel: program text, constructor, listing, hidden status line.
    Text3 = place(new ProgramTextBox(ProgramFrame), twipRect(0, 5280, 10665, 1095));
    Text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text3->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Wrapping at any character lets a long unbroken run of digits break at the box's width
    // instead of overflowing it.
    Text3->setWordWrapMode(QTextOption::WrapAnywhere);
    {
        QFont digits(QStringLiteral("Liberation Mono"));
        // The style hint lets Qt fall back to some other fixed-width face if the named one is not
        // installed.
        digits.setStyleHint(QFont::Monospace);
        digits.setPixelSize(12);
        // Hex digits need no shaping and a fixed-width face no kerning; left
        // on, they cost a third of the layout of a long program at every keystroke.
        digits.setStyleStrategy(QFont::PreferNoShaping);
        digits.setKerning(false);
        Text3->setFont(digits);
    }
    {
        // The failing digits stay visible as selected after the status click,
        // which does not move the focus.
        QPalette palette = Text3->palette();
        // Copying the active highlight colours into the inactive group makes a selection look the
        // same whether or not the box has focus.
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        Text3->setPalette(palette);
    }
    Frame2 = frame(ProgramFrame, QStringLiteral("Command Constructor"), twipRect(0, 0, 5415, 5175));
    ListView1 = place(new QTreeView(ProgramFrame), twipRect(5520, 0, 5145, 5235));
    listing_ = new ListingModel(this);
    ListView1->setModel(listing_);
    ListView1->setItemDelegateForColumn(ListingModel::LineColumn, new LineNumberDelegate(ListView1));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setItemsExpandable(false);
    ListView1->setSelectionMode(QAbstractItemView::NoSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionsMovable(false);
    ListView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    {
        // The four columns keep the proportions 741 : 1270 : 4410 : 2487 across the view.
        const int columns[] = {741, 1270, 4410, 2487};
        // The four weights add up to 8908.
        const int total = 741 + 1270 + 4410 + 2487;
        // The width comes from the geometry that place already set, so this block must stay after
        // it; it takes off the frame on both sides and the scroll bar, which is always shown.
        const int width = ListView1->width() - 2 * ListView1->frameWidth() -
                          ListView1->verticalScrollBar()->sizeHint().width();
        int used = 0;
        for (int column = 0; column < 3; ++column) {
            // Integer division rounds down. For a width of 300 the first three columns get 24, 42
            // and 148.
            const int w = width * columns[column] / total;
            ListView1->setColumnWidth(column, w);
            used += w;
        }
        // The last column takes whatever is left, so the rounding losses land there and the
        // columns fill the width exactly; for a width of 300 it gets 86 rather than the exact
        // 83.76.
        ListView1->setColumnWidth(3, width - used);
    }
    // The hidden status label lies inside the program text's rectangle, and stacking puts the text
    // box above it.
    Label1 = place(new ClickableLabel(QStringLiteral("Label1"), ProgramFrame), twipRect(0, 5640, 5415, 255));
    Label1->hide();
    stackTopFirst({Text3, Frame2, ListView1, Label1});

    // The command constructor.
    Timer2 = new QTimer(this);
    // Like Timer1, only the interval is set here; nothing starts this timer.
    Timer2->setInterval(100);
    Frame8 = frame(Frame2, QStringLiteral("Data Entry"), twipRect(3240, 3720, 2055, 1335));
    Label7 = place(new QLabel(QStringLiteral("Integer #"), Frame8), twipRect(120, 240, 855, 255));
    Text4 = place(new QLineEdit(Frame8), twipRect(840, 240, 1095, 285));
    // The data entry field, its button and both line-insertion buttons start disabled; the delete
    // button and its line field start enabled.
    Text4->setEnabled(false);
    Label8 = place(new QLabel(QStringLiteral("Hex"), Frame8), twipRect(120, 600, 735, 255));
    Label4 = place(new QLabel(Frame8), twipRect(840, 600, 1095, 255));
    Command6 = place(new QPushButton(QStringLiteral("Enter Data"), Frame8), twipRect(120, 960, 1815, 255));
    Command6->setEnabled(false);

    Frame3 = frame(Frame2, QStringLiteral("Program Mode"), twipRect(3960, 1560, 1335, 975));
    Option1[0] = place(new QRadioButton(QStringLiteral("Decompiler"), Frame3), twipRect(120, 240, 1095, 255));
    Option1[1] = place(new QRadioButton(QStringLiteral("Compiler"), Frame3), twipRect(120, 600, 1095, 255));
    Option1[0]->setChecked(true);

    Frame4 = frame(Frame2, QString(), twipRect(120, 2760, 5175, 735));
    Label5 = place(new ClickableLabel(QStringLiteral("Current Command"), Frame4), twipRect(120, 120, 2895, 255));
    Label6 = place(new ClickableLabel(QStringLiteral("OP Code"), Frame4), twipRect(3360, 120, 1335, 255));
    Label2 = place(new QLabel(Frame4), twipRect(120, 360, 3255, 255));
    Label3 = place(new QLabel(Frame4), twipRect(3360, 360, 1695, 255));
    // The casts give the braced list a single element type, so both clickable headings get a bold
    // copy of their own font.
    for (QLabel* heading : {static_cast<QLabel*>(Label5), static_cast<QLabel*>(Label6)}) {
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
    }

    Frame5 = frame(Frame2, QStringLiteral("Command Entry"), twipRect(120, 3720, 2055, 1335));
    Command7 = place(new QPushButton(QStringLiteral("Add To"), Frame5), twipRect(120, 240, 1815, 255));
    Command7->setEnabled(false);
    Command8 = place(new QPushButton(QStringLiteral("Insert Into Line:"), Frame5), twipRect(120, 600, 1335, 255));
    Command8->setEnabled(false);
    Command9 = place(new QPushButton(QStringLiteral("Delete Line:"), Frame5), twipRect(120, 960, 1335, 255));
    Text5 = place(new QLineEdit(Frame5), twipRect(1440, 600, 495, 285));
    Text6 = place(new QLineEdit(Frame5), twipRect(1440, 960, 495, 285));

    Frame6 = frame(Frame2, QStringLiteral("Assembly Commands/Entry Points"), twipRect(120, 240, 5175, 1095));
    Combo1 = place(new QComboBox(Frame6), twipRect(120, 240, 3375, 315));
    Combo2 = place(new QComboBox(Frame6), twipRect(120, 600, 3375, 315));
    for (QComboBox* combo : {Combo1, Combo2}) {
        combo->setEditable(true);
        // With NoInsert, pressing Enter on typed text does not add that text to the list as a new
        // item.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMaxVisibleItems(20);
        // What the user types is what counts: commands that begin with it are
        // offered in a list to pick from, never filled in behind the caret.
        combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
        combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
        combo->completer()->setFilterMode(Qt::MatchStartsWith);
    }
    // The edit text is shown in the box without being one of its items.
    Combo1->setEditText(QStringLiteral("Commands"));
    Combo2->setEditText(QStringLiteral("Entry Points (b_call)"));
    // Only the commands box accepts input at the start; the entry-points box and Add To Command
    // stay disabled.
    Combo2->setEnabled(false);
    Command4 = place(new QPushButton(QStringLiteral("Add Command"), Frame6), twipRect(3600, 240, 1455, 285));
    Command5 = place(new QPushButton(QStringLiteral("Add To Command"), Frame6), twipRect(3600, 600, 1455, 285));
    Command5->setEnabled(false);

    Frame7 = frame(Frame2, QStringLiteral("Command/OP Code Lookup"), twipRect(120, 1560, 3615, 975));
    Text2 = place(new QLineEdit(Frame7), twipRect(120, 240, 1995, 285));
    Command2 = place(new QPushButton(QStringLiteral("Find OP Code"), Frame7), twipRect(2160, 240, 1320, 285));
    Text1 = place(new QLineEdit(Frame7), twipRect(120, 600, 1995, 285));
    Command1 = place(new QPushButton(QStringLiteral("Find Command"), Frame7), twipRect(2160, 600, 1320, 285));
    // The hidden lookup frame's rectangle contains the search frame's, and the search frame is
    // listed last, so it sits lowest of these frames.
    Frame7->hide();

    Frame9 = frame(Frame2, QStringLiteral("Command Search"), twipRect(1080, 1680, 1815, 615));
    Command10 = place(new QPushButton(QStringLiteral("Search"), Frame9), twipRect(120, 240, 1575, 255));
    stackTopFirst({Frame8, Frame3, Frame4, Frame5, Frame6, Frame7, Frame9});
}

} // namespace quorvel
