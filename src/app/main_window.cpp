#include "main_window.h"

#include "clickable_label.h"
#include "construct/command_builder.h"
#include "construct/line_editing.h"
#include "core/comdec.h"
#include "core/version.h"
#include "decompiler/decompile.h"
#include "key_codes.h"
#include "listing_model.h"
#include "program_text_box.h"
#include "search/search_window.h"
#include "twips.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <functional>

// The pictures live in a static library, whose resources register only when asked.
static void registerPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace quorvel {

namespace {

const QString ErrorStatus = QStringLiteral("Error! Click To Highlight!");
const QString SuccessStatus = QStringLiteral("No Errors Found!");

// The start-up panel's frame takes its presses for the hidden key preview.
class PressFrame : public QFrame {
public:
    using QFrame::QFrame;
    std::function<void(int)> onPress;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (onPress)
            onPress(buttonBit(event->button()));
        QFrame::mousePressEvent(event);
    }
};

// 16-bit counters stop at their largest value instead of wrapping round.
void addSaturating(qint16& counter, int amount)
{
    counter = static_cast<qint16>(std::min(32767, counter + amount));
}

// Texts as the translation core reads them: one 8-bit character for each
// character of a box, so positions in the program text agree.
std::string toBytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

QString fromBytes(const std::string& text) { return QString::fromLatin1(text); }

QGroupBox* frame(QWidget* parent, const QString& caption, QRect rectangle)
{
    auto* box = new QGroupBox(caption, parent);
    box->setGeometry(rectangle);
    return box;
}

template <class Widget>
Widget* place(Widget* widget, QRect rectangle)
{
    widget->setGeometry(rectangle);
    return widget;
}

// Later siblings are drawn over earlier ones; the layout names them top first.
void stackTopFirst(std::initializer_list<QWidget*> widgets)
{
    for (auto it = std::rbegin(widgets); it != std::rend(widgets); ++it)
        (*it)->raise();
}

QPixmap picture(const QString& name) { return QPixmap(QStringLiteral(":/pictures/") + name); }

} // namespace

QString versionCaption(int major, int minor, int revision)
{
    // Six characters a revision: " a    ", " b    ", " Final", then blanks.
    static const QString Suffixes = QStringLiteral(" a     b     Final      ");
    const QString suffix = revision >= 0 ? Suffixes.mid(revision * 6, 6).trimmed() : QString();
    return QStringLiteral("Quorvel %1.%2%3").arg(major).arg(minor).arg(suffix);
}

Form1::Form1(QString dataFolder, HiddenValues hidden, std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QWidget(parent), dataFolder_(std::move(dataFolder)), hidden_(std::move(hidden)),
      dialogs_(std::move(dialogs)),
      random_(static_cast<std::mt19937::result_type>(
          std::chrono::system_clock::now().time_since_epoch().count()))
{
    registerPictures();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setWindowIcon(QIcon(picture(QStringLiteral("window-icon.png"))));
    setFixedSize(px(11160), px(7200));
    buildLayout();
    connectHandlers();
}

Form1::~Form1()
{
    setKeyPreview(false);
}

void Form1::buildLayout()
{
    // Top level: the hidden icon store, the working panel, the tab strip under
    // it and the start-up panel under both.
    FIconHLD = place(new QFrame(this), twipRect(120, 7200, 2175, 855));
    for (int k = 0; k < 16; ++k) {
        FIcon[k] = place(new QLabel(FIconHLD), twipRect((k % 8) * 240, (k / 8) * 240, 240, 240));
        FIcon[k]->setPixmap(picture(QStringLiteral("ficon%1.png").arg(k, 2, 10, QLatin1Char('0'))));
    }
    FIconHLD->hide();

    ProgramFrame = place(new QFrame(this), twipRect(240, 480, 10695, 6495));
    Timer1 = new QTimer(this);
    Timer1->setInterval(250);
    Command3 = place(new QPushButton(QStringLiteral("Decompile"), this), twipRect(2880, 8160, 1980, 285));
    Command3->hide();
    TabStrip1 = place(new QTabWidget(this), twipRect(120, 120, 10935, 6975));
    TabStrip1->addTab(new QWidget, QStringLiteral("Compiler/Decompiler"));
    TabStrip1->addTab(new QWidget, QStringLiteral("Data Entry/Data Separation"));

    auto* panel = place(new PressFrame(this), twipRect(3120, 2160, 5055, 2535));
    panel->onPress = [this](int button) { Frame1_MouseDown(button); };
    Frame1 = panel;
    OKButton = place(new QPushButton(QStringLiteral("OK"), Frame1), twipRect(4440, 2160, 495, 255));
    OKButton->setEnabled(false);
    Image2 = place(new QLabel(Frame1), twipRect(240, 360, 480, 480));
    Image2->setPixmap(picture(QStringLiteral("panel.png")));
    UhOh = place(new CaptionLabel(Frame1), twipRect(840, 360, 3495, 1935));
    UhOh->setCaption(QStringLiteral("Checking for necessary files"));
    UhOh->setWordWrap(true);
    UhOh->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stackTopFirst({FIconHLD, ProgramFrame, Command3, TabStrip1, Frame1});

    // The working panel: program text, constructor, listing, hidden status line.
    Text3 = place(new ProgramTextBox(ProgramFrame), twipRect(0, 5280, 10665, 1095));
    Text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text3->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text3->setWordWrapMode(QTextOption::WrapAnywhere);
    {
        QFont digits(QStringLiteral("Liberation Mono"));
        digits.setStyleHint(QFont::Monospace);
        digits.setPixelSize(12);
        Text3->setFont(digits);
    }
    {
        // The failing digits stay visible as selected after the status click,
        // which does not move the focus.
        QPalette palette = Text3->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        Text3->setPalette(palette);
    }
    Frame2 = frame(ProgramFrame, QStringLiteral("Command Constructor"), twipRect(0, 0, 5415, 5175));
    ListView1 = place(new QTreeView(ProgramFrame), twipRect(5520, 0, 5145, 5235));
    listing_ = new ListingModel(this);
    ListView1->setModel(listing_);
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
        const int total = 741 + 1270 + 4410 + 2487;
        const int width = ListView1->width() - 2 * ListView1->frameWidth() -
                          ListView1->verticalScrollBar()->sizeHint().width();
        int used = 0;
        for (int column = 0; column < 3; ++column) {
            const int w = width * columns[column] / total;
            ListView1->setColumnWidth(column, w);
            used += w;
        }
        ListView1->setColumnWidth(3, width - used);
    }
    Label1 = place(new ClickableLabel(QStringLiteral("Label1"), ProgramFrame), twipRect(0, 5640, 5415, 255));
    Label1->hide();
    stackTopFirst({Text3, Frame2, ListView1, Label1});

    // The command constructor.
    Timer2 = new QTimer(this);
    Timer2->setInterval(100);
    Frame8 = frame(Frame2, QStringLiteral("Data Entry"), twipRect(3240, 3720, 2055, 1335));
    Label7 = place(new QLabel(QStringLiteral("Integer #"), Frame8), twipRect(120, 240, 855, 255));
    Text4 = place(new QLineEdit(Frame8), twipRect(840, 240, 1095, 285));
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
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMaxVisibleItems(20);
    }
    Combo1->setEditText(QStringLiteral("Commands"));
    Combo2->setEditText(QStringLiteral("Entry Points (b_call)"));
    Combo2->setEnabled(false);
    Command4 = place(new QPushButton(QStringLiteral("Add Command"), Frame6), twipRect(3600, 240, 1455, 285));
    Command5 = place(new QPushButton(QStringLiteral("Add To Command"), Frame6), twipRect(3600, 600, 1455, 285));
    Command5->setEnabled(false);

    Frame7 = frame(Frame2, QStringLiteral("Command/OP Code Lookup"), twipRect(120, 1560, 3615, 975));
    Text2 = place(new QLineEdit(Frame7), twipRect(120, 240, 1995, 285));
    Command2 = place(new QPushButton(QStringLiteral("Find OP Code"), Frame7), twipRect(2160, 240, 1320, 285));
    Text1 = place(new QLineEdit(Frame7), twipRect(120, 600, 1995, 285));
    Command1 = place(new QPushButton(QStringLiteral("Find Command"), Frame7), twipRect(2160, 600, 1320, 285));
    Frame7->hide();

    Frame9 = frame(Frame2, QStringLiteral("Command Search"), twipRect(1080, 1680, 1815, 615));
    Command10 = place(new QPushButton(QStringLiteral("Search"), Frame9), twipRect(120, 240, 1575, 255));
    stackTopFirst({Frame8, Frame3, Frame4, Frame5, Frame6, Frame7, Frame9});
}

void Form1::connectHandlers()
{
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
    const QString commandPath = QDir(dataFolder_).filePath(QString::fromLatin1(CommandFileName));
    const QString entryPath = QDir(dataFolder_).filePath(QString::fromLatin1(EntryFileName));
    const bool haveCommands = Comdec::FileExists(commandPath.toStdString());
    const bool haveEntries = Comdec::FileExists(entryPath.toStdString());
    if (!haveCommands || !haveEntries) {
        showPanel(QStringLiteral(
            "One or more database files are missing!\r"
            "These files are critical and the program cannot function without them!\r\r"
            "If the executable has been moved, return it to the installation directory,\r"
            "If the files are missing or currupt, reinstall this application."));
        return;
    }

    const Version version = programVersion();
    setWindowTitle(versionCaption(version.major, version.minor, version.revision));
    try {
        // Both tables are taken only once both files have been read whole.
        CommandTable commandTable = readCommandTable(commandPath.toStdString());
        EntryTable entryTable = readEntryTable(entryPath.toStdString());
        commands_ = CommandSet(std::move(commandTable));
        entryPoints_ = EntryPointSet(std::move(entryTable));
    } catch (const DataFileError& error) {
        setWindowTitle(QStringLiteral("Quorvel"));
        showPanel(QStringLiteral("A database file could not be read!\r%1\r\r"
                                 "If the files are missing or currupt, reinstall this application.")
                      .arg(QString::fromStdString(error.what())));
        return;
    }

    hintNumber_ = static_cast<qint16>(std::uniform_int_distribution<int>(0, 19)(random_));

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
        const char16_t c = text[i].unicode();
        if (c >= u'a' && c <= u'z') {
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

    DecompileResult result;
    bool broken = false;
    try {
        result = decompile(toBytes(text), commands_, entryPoints_);
    } catch (const TableRowError& error) {
        reportBrokenTable(error);
        broken = true;
    }

    QTextCursor cursor = Text3->textCursor();
    cursor.setPosition(std::min(caret, static_cast<int>(text.size())));
    Text3->setTextCursor(cursor);
    if (!broken) {
        if (result.succeeded()) {
            listing_->replaceAll(std::move(result.lines));
            updateAddToCaption();
            setStatus(SuccessStatus, Qt::black);
        } else {
            errorPosition_ = result.failedByte;
            setStatus(ErrorStatus, Qt::red);
        }
    }
    decompiling_ = nested;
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
    const qint64 length = Text3->document()->characterCount() - 1;
    const qint64 start = std::clamp<qint64>((position - 1) * 2, 0, length);
    QTextCursor cursor = Text3->textCursor();
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(std::min(start + 8, length)), QTextCursor::KeepAnchor);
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
    Text3->setReadOnly(index != 0);
    if (index != 0)
        RebuildProgramText();
}

void Form1::RebuildProgramText()
{
    if (!Option1[1]->isChecked())
        return;
    Text3->setPlainText(fromBytes(programText(listing_->records())));
}

// ---- Command constructor and data entry -----------------------------------

QString Form1::encode(const QString& command, bool* found)
{
    std::string opcode;
    int result = 0;
    try {
        result = commands_.AsmToOP(toBytes(command), opcode);
    } catch (const TableRowError& error) {
        reportBrokenTable(error);
        opcode.clear();
    }
    if (found)
        *found = result == 1;
    return fromBytes(opcode);
}

void Form1::enableInsertIfLines()
{
    if (ListingCount() > 0)
        Command8->setEnabled(true);
}

void Form1::Command4_Click()
{
    const QString command = Combo1->currentText();
    Label2->setText(command);
    currentCommand_ = command;
    currentOpCode_ = encode(command);
    Label3->setText(currentOpCode_);

    const std::string text = toBytes(command);
    const bool byteOperand = hasByteOperand(text);
    const bool wordOperand = hasWordOperand(text);
    const bool waitsForData = byteOperand || wordOperand;
    Command6->setEnabled(waitsForData);
    Text4->setEnabled(waitsForData);
    if (waitsForData) {
        Command7->setEnabled(false);
        Command8->setEnabled(false);
    } else {
        Command7->setEnabled(true);
        enableInsertIfLines();
    }
    const bool romCall = isRomCall(text);
    Combo2->setEnabled(romCall);
    Command5->setEnabled(romCall);
    if (romCall) {
        Command6->setEnabled(false);
        Text4->setEnabled(false);
    }
    if (byteOperand)
        operandLimit_ = QStringLiteral("255");
    if (wordOperand)
        operandLimit_ = QStringLiteral("65535");
}

int Form1::selectedEntryRow() const
{
    // An item counts as chosen only while the box still shows it.
    const int index = Combo2->currentIndex();
    if (index < 0 || Combo2->currentText() != Combo2->itemText(index))
        return 0;
    return Combo2->itemData(index).toInt();
}

void Form1::Command5_Click()
{
    const int row = selectedEntryRow();
    if (!Label3->text().startsWith(QStringLiteral("EF")) || row <= 0)
        return;
    const EntryPointRecord& entry = entryPoints_.table().row(row);
    currentOpCode_ = encode(QStringLiteral("b_call(%1)").arg(fromBytes(entry.Address)));
    currentCommand_ = QStringLiteral("b_call(%1)").arg(fromBytes(entry.Name));
    Label2->setText(currentCommand_);
    Label3->setText(currentOpCode_);
    Command7->setEnabled(true);
    enableInsertIfLines();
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
    Label2->setText(fromBytes(
        fillOperand(toBytes(Label2->text()), toBytes(Label4->text()))));
    Command7->setEnabled(true);
    enableInsertIfLines();
    Label3->setText(encode(Label2->text()));
    currentCommand_ = Label2->text();
    currentOpCode_ = Label3->text();
}

// ---- Line editing -------------------------------------------------------------

ListingRecord Form1::preparedLine(qint32 number) const
{
    return {number, toBytes(currentCommand_), toBytes(currentOpCode_)};
}

void Form1::AddLine()
{
    listing_->append(preparedLine(ListingCount() + 1));
    updateAddToCaption();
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
    if (ListingCount() < 1)
        Command8->setEnabled(false);
}

void Form1::Command7_Click()
{
    AddLine();
    enableInsertIfLines();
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
    const QString opcode = encode(Text2->text(), &found);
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

void Form1::Timer1_Timer()
{
    if (labelScore_ < hidden_.hintThreshold)
        return;
    Timer1->stop();
    dialogs_->message(this, QStringLiteral("Message"), QString::number(hintNumber_));
}

void Form1::Timer2_Timer()
{
    const int k = std::uniform_int_distribution<int>(0, 14)(random_);
    setWindowIcon(QIcon(FIcon[k]->pixmap()));
}

void Form1::Label5_MouseDown(int button)
{
    addSaturating(labelScore_, button == 2 ? 2 : 5);
}

void Form1::Label6_MouseDown(int button)
{
    if (button == 2)
        addSaturating(labelScore_, 1);
}

void Form1::Frame1_MouseDown(int button)
{
    if (button == 2)
        addSaturating(panelClicks_, 1);
    if (panelClicks_ == hintNumber_)
        setKeyPreview(true);
}

void Form1::setKeyPreview(bool on)
{
    if (on == keyPreview_)
        return;
    keyPreview_ = on;
    if (on)
        qApp->installEventFilter(this);
    else if (qApp)
        qApp->removeEventFilter(this);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && keyPreview_) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A key that a control passes on reaches its parent next as the same
        // event; it counts once, where it arrived first.
        const bool passedOn = event == lastKeyEvent_ && widget && lastKeyTarget_ &&
                              widget == lastKeyTarget_->parentWidget();
        if (widget) {
            lastKeyEvent_ = event;
            lastKeyTarget_ = widget;
        }
        if (widget && !passedOn && (widget == this || isAncestorOf(widget)))
            if (const int code = virtualKeyCode(*static_cast<QKeyEvent*>(event)); code > 0)
                Form_KeyDown(code);
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::Form_KeyDown(int keyCode)
{
    addSaturating(keyTotal_, keyCode);
    if (keyTotal_ == hidden_.keyTotal) {
        const QString answer = dialogs_->ask(this, QStringLiteral("Hidden Pertinent Information"),
                                             QStringLiteral("Please Input Special Password"));
        if (!answer.isEmpty() && answerMatches(answer, hidden_.creditsAnswerSha256)) {
            dialogs_->message(this, QStringLiteral("Programmer and Designer"), hidden_.credits);
        } else {
            dialogs_->message(this, QStringLiteral("Sorry!"), QStringLiteral("Incorrect Password!!"));
            Timer1->stop();
            Timer1_Timer();
        }
    }
    if (keyCode == hidden_.letterKey) {
        const QString answer =
            dialogs_->ask(this, QStringLiteral("Key Verification!"), QStringLiteral("Please Enter The Password"));
        if (!answer.isEmpty() && answerMatches(answer, hidden_.keyAnswerSha256))
            dialogs_->message(this, QStringLiteral("Good Job!"),
                              QStringLiteral("Password Is Verified!\r") + hidden_.keyCode);
        setKeyPreview(false);
    }
}

} // namespace quorvel
