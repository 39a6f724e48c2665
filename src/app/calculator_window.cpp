/*
 * Runs a program, typed as hex, on a simulated calculator driven by debugger::RunControl, and
 * shows its screen, keypad and state. CalculatorScreen turns the LCD bytes into a one-bit image.
 * CalculatorKeypad lays buttons out from keypadLayout and emits keyDown and keyUp, which the
 * window forwards to the control along with keys typed on the PC. runProgram parses and loads the
 * bytes, then starts the run. While the program runs, timerTick advances the control every TickMs:
 * it refreshes the screen each tick and the register, stack and memory panel every TicksPerPanel
 * ticks. showState brings the timer, bar, panel, actions and stoppedAt signal in line with the
 * control's status, and every user command ends in it.
 */
#include "app/calculator_window.h"

#include "app/clickable_label.h"
#include "app/latin1.h"
#include "debugger/pc_keys.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorvel {

using simulator::Key;

namespace {

// runProgram appends the program name to this.
const QString Title = QStringLiteral("Calculator");
// The LCD's grey-green and its dark pixels.
const QColor LcdBackground(0xB4, 0xC4, 0x9C);
// Colour table entries 0 and 1 of the mono picture: a clear bit shows the background, a set bit
// shows a dark pixel.
const QColor LcdPixel(0x1C, 0x24, 0x1C);
// The LCD's refresh: the screen is redrawn at this rate while a program runs.
constexpr int TickMs = 16;
// The panel follows a running program about four times a second.
constexpr int TicksPerPanel = 15;
// How many stack words and memory rows the panel lists.
constexpr int StackRows = 12;
constexpr int MemoryRows = 16;

// Four upper-case hex digits, zero-padded: 0x3A gives "003A".
QString hex4(std::uint16_t value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); }

// Names, notes and messages from the debugger come as UTF-8 std::string.
QString text8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

// ---- The screen --------------------------------------------------------------------------------

CalculatorScreen::CalculatorScreen(QWidget* parent) : QWidget(parent)
{
    // The widget never stretches; its size follows the zoom.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Matches the zoom spin box's starting value of 3.
    setZoom(3);
}

bool CalculatorScreen::setScreen(const simulator::Screen& screen)
{
    // Power and pixels unchanged: nothing is repainted. The timer calls this every tick.
    if (screen.pixels == screen_.pixels && screen.on == screen_.on)
        return false;
    screen_ = screen;
    update();
    return true;
}

void CalculatorScreen::setZoom(int zoom)
{
    // The same 1 to 6 range as the zoom spin box.
    zoom_ = std::clamp(zoom, 1, 6);
    setFixedSize(sizeHint());
    update();
}

QSize CalculatorScreen::sizeHint() const
{
    // A 4-pixel border on each side, matching where paintEvent draws. At zoom 3 the width is
    // ScreenWidth * 3 + 8.
    return {simulator::ScreenWidth * zoom_ + 8, simulator::ScreenHeight * zoom_ + 8};
}

QImage CalculatorScreen::image() const
{
    // FastTransformation makes each LCD pixel an exact zoom-by-zoom block for copying and saving.
    return picture().scaled(picture().size() * zoom_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage CalculatorScreen::picture() const
{
    // One byte of the LCD is eight pixels of a one-bit picture, bit 7 leftmost, as in the LCD.
    QImage picture(simulator::ScreenWidth, simulator::ScreenHeight, QImage::Format_Mono);
    picture.setColorTable({LcdBackground.rgb(), LcdPixel.rgb()});
    for (int y = 0; y < simulator::ScreenHeight; ++y) {
        // Each row of screen_.pixels is read as 12 bytes. A screen that is off gives zero bytes,
        // so only background shows.
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < simulator::ScreenWidth / 8; ++x)
            line[x] = screen_.on ? screen_.pixels[static_cast<std::size_t>(y * 12 + x)] : 0;
    }
    return picture;
}

void CalculatorScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the border around the picture.
    painter.fillRect(rect(), QColor(0x50, 0x58, 0x60));
    // No smoothing, so pixels stay sharp squares at every zoom.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(4, 4, simulator::ScreenWidth * zoom_, simulator::ScreenHeight * zoom_), picture());
}

// ---- The keypad --------------------------------------------------------------------------------

CalculatorKeypad::CalculatorKeypad(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CalculatorKeypad"));
    // Colours the gaps between buttons through the Window role, which autofill paints.
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(0x2A, 0x30, 0x3C));
    setPalette(shade);
    using Colour = debugger::KeypadKey::Colour;
    for (const debugger::KeypadKey& key : debugger::keypadLayout()) {
        auto* button = new QPushButton(text8(std::string(key.label)), this);
        // Clicks never take focus, so the window keeps receiving PC keys.
        button->setFocusPolicy(Qt::NoFocus);
        QString face;
        switch (key.colour) {
        case Colour::Dark: face = QStringLiteral("background:#3b3f47;color:white"); break;
        case Colour::Light: face = QStringLiteral("background:#e4e4e0;color:black"); break;
        case Colour::Second: face = QStringLiteral("background:#4a8fd8;color:white"); break;
        case Colour::Alpha: face = QStringLiteral("background:#5aa55a;color:white"); break;
        case Colour::Arrow: face = QStringLiteral("background:#8a8f99;color:white"); break;
        }
        button->setStyleSheet(face + QStringLiteral(";border:1px solid #15181d;border-radius:5px;font-size:10px;"
                                                    "padding:0px"));
        // The tooltip lists the label, then the 2nd and ALPHA meanings where present, then the PC
        // key, for example "\nPC keyboard: …".
        QString tip = text8(std::string(key.label));
        if (!key.second.empty())
            tip += QStringLiteral("  (2nd: %1)").arg(text8(std::string(key.second)));
        if (!key.alpha.empty())
            tip += QStringLiteral("  (ALPHA: %1)").arg(text8(std::string(key.alpha)));
        const std::string pc = debugger::pcKeysFor(key.key);
        tip += pc.empty() ? QStringLiteral("\nNo PC key") : QStringLiteral("\nPC keyboard: %1").arg(text8(pc));
        // Only single letters A to Z get the note about typing them.
        if (key.alpha.size() == 1 && key.alpha[0] >= 'A' && key.alpha[0] <= 'Z')
            tip += QStringLiteral("; the letter %1 types ALPHA %1").arg(QChar::fromLatin1(key.alpha[0]));
        button->setToolTip(tip);
        const Key pressed = key.key;
        // Press and release are forwarded separately, so holding a button holds the calculator
        // key.
        connect(button, &QPushButton::pressed, this, [this, pressed] { emit keyDown(pressed); });
        connect(button, &QPushButton::released, this, [this, pressed] { emit keyUp(pressed); });
        // One button per layout key. resizeEvent looks them up here.
        buttons_[key.key] = button;
    }
}

QPushButton* CalculatorKeypad::button(Key key) const
{
    const auto found = buttons_.find(key);
    return found == buttons_.end() ? nullptr : found->second;
}

// Five columns of 56 and ten rows of 32, plus a 6-pixel margin on each side: 292 by 332.
QSize CalculatorKeypad::sizeHint() const { return {5 * 56 + 12, 10 * 32 + 12}; }

void CalculatorKeypad::resizeEvent(QResizeEvent*)
{
    // Key positions and sizes are in cells. Each button is inset 3 pixels, so neighbours are 6
    // pixels apart.
    const double cellWidth = (width() - 12) / debugger::KeypadColumns;
    const double cellHeight = (height() - 12) / debugger::KeypadRows;
    for (const debugger::KeypadKey& key : debugger::keypadLayout()) {
        const QRectF cell(6 + key.x * cellWidth, 6 + key.y * cellHeight, key.width * cellWidth,
                          key.height * cellHeight);
        // at() finds every key, because the constructor stored one button per layout key.
        buttons_.at(key.key)->setGeometry(cell.adjusted(3, 3, -3, -3).toRect());
    }
}

// ---- The window --------------------------------------------------------------------------------

CalculatorWindow::CalculatorWindow(const ProgramTables& tables, const SourceNames& names, QWidget* parent)
    : QWidget(parent, Qt::Window), control_(std::make_unique<debugger::RunControl>(tables))
{
    setObjectName(QStringLiteral("CalculatorWindow"));
    setWindowTitle(Title);
    setFocusPolicy(Qt::StrongFocus);
    // Only a pointer is kept, so the names must outlive the window.
    names_.ram = &names;
    // A replaceable member that the Save action calls. By default it asks for a file named after
    // the program.
    askScreenFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save Screen"), programName_ + QStringLiteral(".png"),
                                            QStringLiteral("PNG pictures (*.png)"));
    };
    buildActions();
    buildLayout();
    // The timer only runs while the program runs; showState starts and stops it.
    timer = new QTimer(this);
    timer->setInterval(TickMs);
    connect(timer, &QTimer::timeout, this, &CalculatorWindow::timerTick);
    // Brings the bar, panel and actions in line with the control's first status.
    showState();
}

CalculatorWindow::~CalculatorWindow() = default;

void CalculatorWindow::buildActions()
{
    const auto action = [this](const QString& name, const QKeySequence& keys, auto slot) {
        auto* made = new QAction(name, this);
        made->setShortcut(keys);
        // WindowShortcut, together with addAction on the window, makes the keys work anywhere in
        // this window without a menu.
        made->setShortcutContext(Qt::WindowShortcut);
        addAction(made);
        connect(made, &QAction::triggered, this, slot);
        return made;
    };
    runAction = action(QStringLiteral("Run"), QKeySequence(Qt::Key_F5), &CalculatorWindow::runOrPause);
    stepIntoAction = action(QStringLiteral("Step Into"), QKeySequence(Qt::Key_F11), &CalculatorWindow::stepInto);
    stepOverAction = action(QStringLiteral("Step Over"), QKeySequence(Qt::Key_F10), &CalculatorWindow::stepOver);
    stepOutAction =
        action(QStringLiteral("Step Out"), QKeySequence(Qt::SHIFT | Qt::Key_F11), &CalculatorWindow::stepOut);
    restartAction = action(QStringLiteral("Restart"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5),
                           &CalculatorWindow::restart);
    copyScreenAction = action(QStringLiteral("Copy Screen"), QKeySequence::Copy, &CalculatorWindow::copyScreen);
    // An empty path means the dialog was cancelled, and nothing is saved.
    saveScreenAction = action(QStringLiteral("Save Screen…"), QKeySequence::Save, [this] {
        const QString path = askScreenFile ? askScreenFile() : QString();
        if (!path.isEmpty())
            saveScreen(path);
    });
}

void CalculatorWindow::buildLayout()
{
    resize(760, 720);
    const auto toolButton = [this](QAction* action) {
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return button;
    };
    auto* tools = new QHBoxLayout;
    for (QAction* action : {runAction, stepIntoAction, stepOverAction, stepOutAction, restartAction})
        tools->addWidget(toolButton(action));
    tools->addStretch(1);
    speed = new QComboBox(this);
    speed->addItems({QStringLiteral("6 MHz (calculator)"), QStringLiteral("4\u00D7"),
                     QStringLiteral("As fast as possible")});
    speed->setFocusPolicy(Qt::NoFocus);
    speed->setToolTip(QStringLiteral("How fast the program runs"));
    // The item order must match debugger::Speed: index 0 is calculator speed, 1 is 4×, 2 is as
    // fast as possible.
    connect(speed, &QComboBox::currentIndexChanged, this,
            [this](int index) { control_->setSpeed(static_cast<debugger::Speed>(std::clamp(index, 0, 2))); });
    tools->addWidget(speed);
    zoom = new QSpinBox(this);
    zoom->setRange(1, 6);
    zoom->setValue(3);
    zoom->setSuffix(QStringLiteral("\u00D7"));
    // Unlike the other controls, the spin box can take focus, so a zoom value can be typed.
    zoom->setFocusPolicy(Qt::ClickFocus);
    zoom->setToolTip(QStringLiteral("Screen zoom"));
    tools->addWidget(zoom);

    bar = new ClickableLabel(this);
    bar->setWordWrap(true);
    bar->setMargin(4);
    bar->setCursor(Qt::PointingHandCursor);
    // The bar stays hidden until there is something to say.
    bar->hide();
    // Clicking emits whatever address the bar currently refers to, if any.
    connect(bar, &ClickableLabel::clicked, this, [this] {
        if (barAddress_)
            emit addressClicked(*barAddress_);
    });

    screen = new CalculatorScreen(this);
    connect(zoom, &QSpinBox::valueChanged, screen, &CalculatorScreen::setZoom);
    // Right-clicking the screen offers Copy Screen and Save Screen.
    screen->setContextMenuPolicy(Qt::ActionsContextMenu);
    screen->addActions({copyScreenAction, saveScreenAction});
    keypad = new CalculatorKeypad(this);
    connect(keypad, &CalculatorKeypad::keyDown, this, [this](Key key) { control_->keyDown(key); });
    connect(keypad, &CalculatorKeypad::keyUp, this, [this](Key key) { control_->keyUp(key); });

    auto* calculator = new QVBoxLayout;
    calculator->addWidget(screen, 0, Qt::AlignHCenter);
    calculator->addWidget(keypad, 1);

    // A monospaced font keeps the hex columns aligned.
    const auto tree = [this](const QStringList& headers) {
        auto* made = new QTreeWidget(this);
        made->setHeaderLabels(headers);
        made->setRootIsDecorated(false);
        made->setUniformRowHeights(true);
        made->setFocusPolicy(Qt::NoFocus);
        made->header()->setStretchLastSection(true);
        QFont face(QStringLiteral("Liberation Mono"));
        face.setStyleHint(QFont::Monospace);
        face.setPixelSize(12);
        made->setFont(face);
        return made;
    };
    registers = tree({QStringLiteral("Register"), QStringLiteral("Value"), QStringLiteral("Points at")});
    registers->setColumnWidth(0, 70);
    registers->setColumnWidth(1, 60);
    flags = new QLabel(this);
    flags->setTextFormat(Qt::RichText);
    stack = tree({QStringLiteral("SP"), QStringLiteral("Word"), QStringLiteral("")});
    stack->setColumnWidth(0, 50);
    stack->setColumnWidth(1, 50);
    memoryPlace = new QComboBox(this);
    memoryPlace->setFocusPolicy(Qt::NoFocus);
    for (const debugger::MemoryPlace& place : debugger::memoryPlaces())
        memoryPlace->addItem(text8(place.name), place.address);
    memoryPlace->addItem(QStringLiteral("HL"), -1);
    memoryPlace->addItem(QStringLiteral("the stack (SP)"), -2);
    connect(memoryPlace, &QComboBox::currentIndexChanged, this, &CalculatorWindow::showMemory);
    memory = tree({QStringLiteral("Address"), QStringLiteral("Bytes"), QStringLiteral("")});
    memory->setColumnWidth(0, 60);
    memory->setColumnWidth(1, QFontMetrics(memory->font()).horizontalAdvance(QString(34, QLatin1Char('0'))) + 8);

    auto* panel = new QVBoxLayout;
    panel->addWidget(registers, 3);
    panel->addWidget(flags);
    panel->addWidget(new QLabel(QStringLiteral("Stack"), this));
    panel->addWidget(stack, 2);
    panel->addWidget(memoryPlace);
    panel->addWidget(memory, 3);

    auto* body = new QHBoxLayout;
    // The calculator keeps its size, and the panel takes any spare width.
    body->addLayout(calculator, 0);
    body->addLayout(panel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(tools);
    layout->addWidget(bar);
    layout->addLayout(body, 1);
}

bool CalculatorWindow::programChanged(const QString& programText) const
{
    std::string digits;
    // Whitespace is dropped and letters are upper-cased, so "3e 01" matches a loaded "3E01".
    for (const QChar c : programText)
        if (!c.isSpace())
            digits += static_cast<char>(c.toUpper().toLatin1());
    return digits != loadedDigits_;
}

void CalculatorWindow::runProgram(const QString& programText, const QString& name)
{
    programName_ = name.isEmpty() ? QStringLiteral("Untitled") : name;
    setWindowTitle(Title + QStringLiteral(" — ") + programName_);
    // The same program is still loaded and not finished: there is no reload. A paused run resumes,
    // and a running one carries on.
    if (!programChanged(programText) && control_->status() != debugger::RunControl::Status::Empty &&
        control_->status() != debugger::RunControl::Status::Finished) {
        if (control_->status() == debugger::RunControl::Status::Paused)
            runOrPause();
        return;
    }
    std::string digits;
    QString problem;
    for (const QChar c : programText) {
        if (c.isSpace())
            continue;
        const char digit = static_cast<char>(c.toUpper().toLatin1());
        // Parsing stops at the first character that is not a hex digit, and the message names it.
        if (!std::isxdigit(static_cast<unsigned char>(digit))) {
            problem = QStringLiteral("The program box holds '%1', which is no hex digit: nothing runs.").arg(c);
            break;
        }
        digits += digit;
    }
    if (problem.isEmpty() && digits.size() % 2)
        problem = QStringLiteral("The program box holds an odd number of digits: the last byte is not whole, "
                                 "so nothing runs.");
    std::vector<std::uint8_t> bytes;
    // Pairs of digits become bytes: "3E01" gives 0x3E and 0x01.
    for (std::size_t i = 0; problem.isEmpty() && i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    std::string refused;
    // The control may refuse the bytes; its reason goes on the bar.
    if (problem.isEmpty() && !control_->load(bytes, refused))
        problem = text8(refused);
    if (!problem.isEmpty()) {
        // The program that ran before stays as it was; only the bar speaks.
        timer->stop();
        bar->setText(problem);
        bar->setStyleSheet(QStringLiteral("background:#f6d8d8;color:#700"));
        bar->show();
        barAddress_.reset();
        updateActions();
        return;
    }
    // Recorded only after a successful load.
    loadedDigits_ = digits;
    // The address just past the program. Ten bytes give ProgramStart + 10.
    names_.programEnd = static_cast<std::uint16_t>(simulator::ProgramStart + bytes.size());
    control_->run();
    showState();
}

void CalculatorWindow::setLabels(std::map<std::uint16_t, std::string> labels)
{
    // Replaces every label and redraws the panel so its notes use the new names.
    names_.labels = std::move(labels);
    showPanel();
}

void CalculatorWindow::setBreakpoints(const std::set<std::uint16_t>& addresses) { control_->setBreakpoints(addresses); }

void CalculatorWindow::runOrPause()
{
    using Status = debugger::RunControl::Status;
    // Running or Waiting pauses; Paused resumes. Finished restarts, and restart calls showState
    // itself, hence the return.
    switch (control_->status()) {
    case Status::Running:
    case Status::Waiting: control_->pause(); break;
    case Status::Paused: control_->run(); break;
    case Status::Finished: restart(); return;
    case Status::Empty: return;
    }
    showState();
}

void CalculatorWindow::stepInto()
{
    control_->stepInto();
    showState();
}

void CalculatorWindow::stepOver()
{
    control_->stepOver();
    showState();
}

void CalculatorWindow::stepOut()
{
    control_->stepOut();
    showState();
}

void CalculatorWindow::restart()
{
    // If the program box now holds different text, restarting loads that text instead of rerunning
    // the old bytes.
    if (programText) {
        const QString text = programText();
        if (programChanged(text)) {
            runProgram(text, programName_);
            return;
        }
    }
    control_->restart();
    showState();
}

void CalculatorWindow::timerTick()
{
    // Real seconds since the previous tick, 0 on the first. The second argument is half a tick in
    // seconds: 16 × 0.5 / 1000 = 0.008.
    const double elapsed = sinceTick_.isValid() ? static_cast<double>(sinceTick_.nsecsElapsed()) / 1e9 : 0.0;
    sinceTick_.restart();
    control_->tick(elapsed, TickMs * 0.5 / 1000.0);
    // Runs every tick, but repaints only when the LCD changed.
    screen->setScreen(control_->simulator().screen());
    // A status change gets a full showState, which may also stop the timer.
    if (control_->takeChange()) {
        showState();
        return;
    }
    // Otherwise the panel refreshes every 15th tick: 15 × 16 ms = 240 ms.
    if (++ticksSincePanel_ >= TicksPerPanel)
        showPanel();
}

void CalculatorWindow::showState()
{
    // Clears any pending change, so the next tick does not redraw again.
    control_->takeChange();
    screen->setScreen(control_->simulator().screen());
    if (control_->running()) {
        // The timer is only started if idle. Restarting sinceTick_ means the first elapsed time is
        // measured from the start.
        if (!timer->isActive()) {
            sinceTick_.restart();
            timer->start();
        }
    } else {
        timer->stop();
    }
    showBar();
    showPanel();
    updateActions();
    // Emitted only when the paused address changes, with nullopt whenever the program is not
    // paused.
    const std::optional<std::uint16_t> stop = control_->status() == debugger::RunControl::Status::Paused
                                                  ? std::optional<std::uint16_t>(control_->pc())
                                                  : std::nullopt;
    if (stop != shownStop_) {
        shownStop_ = stop;
        emit stoppedAt(stop);
    }
}

void CalculatorWindow::showBar()
{
    using Status = debugger::RunControl::Status;
    const simulator::Outcome& outcome = control_->outcome();
    QString text;
    QString style = QStringLiteral("background:#fdf3c8;color:#4a3b00");
    // Only Paused, Waiting and Finished set an address.
    barAddress_.reset();
    switch (control_->status()) {
    case Status::Empty:
    case Status::Running: break;
    case Status::Paused: {
        const std::uint16_t pc = control_->pc();
        const auto [instruction, length] = control_->simulator().instructionAt(pc);
        const std::string name = names_.nameOf(pc);
        // Example: paused at 0x1234 with no label gives "Paused before 1234h: " followed by the
        // instruction text.
        text = QStringLiteral("%1 before %2h%3: %4")
                   .arg(outcome.stop == simulator::Stop::Breakpoint ? QStringLiteral("Stopped at a breakpoint")
                                                                     : QStringLiteral("Paused"),
                        hex4(pc), name.empty() ? QString() : QStringLiteral(" (%1)").arg(text8(name)),
                        text8(instruction));
        barAddress_ = pc;
        break;
    }
    case Status::Waiting:
    case Status::Finished:
        text = text8(outcome.message);
        barAddress_ = outcome.address;
        // Faults show red and returns show green. Anything else keeps the yellow set above.
        if (outcome.stop == simulator::Stop::Fault)
            style = QStringLiteral("background:#f6d8d8;color:#700");
        else if (outcome.stop == simulator::Stop::Returned)
            style = QStringLiteral("background:#dcefd8;color:#173d12");
        break;
    }
    // Empty and Running leave no text, so the bar hides.
    if (text.isEmpty()) {
        bar->hide();
        return;
    }
    if (barAddress_)
        text += QStringLiteral("  \u2014 click to go to %1h").arg(hex4(*barAddress_));
    bar->setText(text);
    bar->setStyleSheet(style);
    bar->show();
}

QString CalculatorWindow::barText() const { return bar->isHidden() ? QString() : bar->text(); }

void CalculatorWindow::updateActions()
{
    using Status = debugger::RunControl::Status;
    const Status status = control_->status();
    // The same action pauses a running program.
    runAction->setText(control_->running() ? QStringLiteral("Pause") : QStringLiteral("Run"));
    runAction->setEnabled(status != Status::Empty);
    for (QAction* step : {stepIntoAction, stepOverAction, stepOutAction})
        step->setEnabled(status == Status::Paused);
    restartAction->setEnabled(status != Status::Empty);
}

namespace {

// The panel's rows are kept and only their texts and marks changed: a
// running program has them shown again several times a second.
QTreeWidgetItem* rowOf(QTreeWidget* tree, int row)
{
    // Past the current count, a new row is appended.
    return row < tree->topLevelItemCount() ? tree->topLevelItem(row) : new QTreeWidgetItem(tree);
}

void dropRowsFrom(QTreeWidget* tree, int rows)
{
    // Removes surplus rows from the end.
    while (tree->topLevelItemCount() > rows)
        delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);
}

void setCell(QTreeWidgetItem* item, int column, const QString& text, const QColor& colour = {}, bool bold = false)
{
    // Each item is touched only where its text, colour or boldness differs, so an unchanged panel
    // causes no item updates.
    if (item->text(column) != text)
        item->setText(column, text);
    // An invalid colour means the default brush.
    const QBrush brush = colour.isValid() ? QBrush(colour) : QBrush();
    if (item->foreground(column) != brush)
        item->setForeground(column, brush);
    if (item->font(column).bold() != bold) {
        // Derived from the tree's font, so the monospaced face is kept.
        QFont font = item->treeWidget()->font();
        font.setBold(bold);
        item->setFont(column, font);
    }
}

} // namespace

void CalculatorWindow::showPanel()
{
    // The timer's count toward the next refresh starts again from here.
    ticksSincePanel_ = 0;
    if (control_->status() == debugger::RunControl::Status::Empty)
        return;
    const simulator::Registers now = control_->simulator().registers();
    const simulator::Registers& before = control_->registersBefore();
    // Marks only mean something between stops; while it runs everything changes.
    const bool mark = !control_->running();
    const QColor changed(0xC0, 0x10, 0x10);
    int row = 0;
    // Changed registers show red and bold, with a tooltip, but only while stopped.
    for (const debugger::RegisterRow& shown : debugger::registerRows(now, before, names_)) {
        QTreeWidgetItem* item = rowOf(registers, row++);
        const bool marked = mark && shown.changed;
        setCell(item, 0, text8(shown.name), marked ? changed : QColor(), marked);
        setCell(item, 1, text8(shown.value), marked ? changed : QColor(), marked);
        setCell(item, 2, text8(shown.note));
        item->setToolTip(1, marked ? QStringLiteral("Changed by the last run or step") : QString());
    }
    dropRowsFrom(registers, row);
    QStringList cells;
    for (const debugger::FlagCell& cell : debugger::flagCells(now, before)) {
        // A clear flag is struck through, and a changed flag is bold red, so a set flag that was
        // just cleared shows bold, red and struck through.
        const QString shown = cell.set ? text8(cell.name) : QStringLiteral("<s>%1</s>").arg(text8(cell.name));
        cells << (mark && cell.changed ? QStringLiteral("<b style='color:#c01010'>%1</b>").arg(shown) : shown);
    }
    const QString flagText = QStringLiteral("Flags: ") + cells.join(QStringLiteral("&nbsp;&nbsp;"));
    // Set only when the text differs.
    if (flags->text() != flagText)
        flags->setText(flagText);

    row = 0;
    const CommandSet& commands = control_->tables().commands;
    for (const debugger::StackRow& shown :
         debugger::stackRows(control_->simulator(), commands, names_, control_->initialStackPointer(), StackRows)) {
        QTreeWidgetItem* item = rowOf(stack, row++);
        setCell(item, 0, hex4(shown.address));
        setCell(item, 1, hex4(shown.value));
        setCell(item, 2, text8(shown.note), shown.returnAddress ? QColor(0x10, 0x50, 0xA0) : QColor());
    }
    dropRowsFrom(stack, row);
    showMemory();
}

void CalculatorWindow::showMemory()
{
    if (control_->status() == debugger::RunControl::Status::Empty)
        return;
    const int place = memoryPlace->currentData().toInt();
    const simulator::Registers now = control_->simulator().registers();
    // -1 reads HL and -2 reads SP at the time of this refresh; any other value is a fixed address.
    const std::uint16_t start = place == -1 ? now.hl : place == -2 ? now.sp : static_cast<std::uint16_t>(place);
    int row = 0;
    for (const debugger::MemoryRow& shown : debugger::memoryRows(control_->simulator(), names_, start, MemoryRows)) {
        QString bytes;
        QString characters;
        for (const std::uint8_t byte : shown.bytes) {
            // Each byte appears as two hex digits and a space, and as its character: printable
            // ASCII 0x20 to 0x7E shows itself, anything else shows '.'.
            bytes += QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
            characters += byte >= 0x20 && byte < 0x7F ? QChar::fromLatin1(static_cast<char>(byte)) : QChar('.');
        }
        QTreeWidgetItem* item = rowOf(memory, row++);
        setCell(item, 0, hex4(shown.address));
        setCell(item, 1, bytes + QLatin1Char(' ') + characters);
        setCell(item, 2, text8(shown.name));
    }
    dropRowsFrom(memory, row);
}

void CalculatorWindow::copyScreen() { QApplication::clipboard()->setImage(screen->image()); }

bool CalculatorWindow::saveScreen(const QString& path)
{
    if (screen->image().save(path, "PNG"))
        return true;
    // The next showState replaces this message.
    bar->setText(QStringLiteral("Cannot write %1.").arg(path));
    bar->setStyleSheet(QStringLiteral("background:#f6d8d8;color:#700"));
    bar->show();
    return false;
}

void CalculatorWindow::pcKey(QKeyEvent* event, bool down)
{
    using Named = debugger::PcKey::Named;
    // Return and keypad Enter both map to Enter.
    static const std::pair<int, Named> NamedKeys[] = {
        {Qt::Key_Up, Named::Up},         {Qt::Key_Down, Named::Down},       {Qt::Key_Left, Named::Left},
        {Qt::Key_Right, Named::Right},   {Qt::Key_Return, Named::Enter},    {Qt::Key_Enter, Named::Enter},
        {Qt::Key_Backspace, Named::Backspace}, {Qt::Key_Delete, Named::Delete}, {Qt::Key_Escape, Named::Escape},
        {Qt::Key_F1, Named::F1},         {Qt::Key_F2, Named::F2},           {Qt::Key_F3, Named::F3},
        {Qt::Key_F4, Named::F4},         {Qt::Key_F5, Named::F5},           {Qt::Key_F6, Named::F6},
        {Qt::Key_F7, Named::F7},         {Qt::Key_F8, Named::F8},           {Qt::Key_F12, Named::F12},
    };
    debugger::PcKey key;
    for (const auto& [qtKey, named] : NamedKeys)
        if (event->key() == qtKey)
            key = debugger::PcKey::of(named);
    // With no named key, only a single typed character without Ctrl or Alt is tried. Anything else
    // stays unaccepted and goes to the base handler.
    if (key.named == Named::None) {
        const QString text = event->text();
        if (text.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return;
        key = debugger::PcKey::typed(text.at(0).unicode());
    }
    // A PC key may map to several calculator keys. These are typed as a sequence on press only; a
    // single key is held down and released.
    const std::vector<Key> keys = debugger::calculatorKeys(key);
    if (keys.empty())
        return;
    // Accepted before the auto-repeat test, so repeats are swallowed and the held calculator key
    // is not pressed again.
    event->accept();
    if (event->isAutoRepeat())
        return;
    if (keys.size() > 1) {
        if (down)
            control_->typeKeys(keys);
    } else if (down) {
        control_->keyDown(keys.front());
    } else {
        control_->keyUp(keys.front());
    }
}

void CalculatorWindow::keyPressEvent(QKeyEvent* event)
{
    // Ignored first, so isAccepted afterwards shows only whether pcKey used the key.
    event->ignore();
    pcKey(event, true);
    if (!event->isAccepted())
        QWidget::keyPressEvent(event);
}

void CalculatorWindow::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
    pcKey(event, false);
    if (!event->isAccepted())
        QWidget::keyReleaseEvent(event);
}

void CalculatorWindow::closeEvent(QCloseEvent* event)
{
    // Closing pauses the run; F5 goes on where it stopped.
    control_->pause();
    showState();
    QWidget::closeEvent(event);
}

} // namespace quorvel
