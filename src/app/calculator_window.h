#pragma once

#include "debugger/run_control.h"
#include "debugger/watch.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class QTreeWidget;

namespace quorvel {

class ClickableLabel;

// The calculator's LCD at a zoom, dark pixels on its grey-green.
class CalculatorScreen : public QWidget {
    Q_OBJECT

public:
    explicit CalculatorScreen(QWidget* parent = nullptr);
    // False when the screen shows this already (nothing to redraw).
    bool setScreen(const simulator::Screen& screen);
    void setZoom(int zoom);
    int zoom() const { return zoom_; }
    // The 96×64 picture at the zoom shown.
    QImage image() const;
    // The 96×64 picture, one pixel a pixel.
    QImage picture() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    simulator::Screen screen_;
    int zoom_ = 3;
};

// The calculator's keys in their places; a click holds a key down until the
// mouse lets go. Each key's tooltip names the PC keys that press it.
class CalculatorKeypad : public QWidget {
    Q_OBJECT

public:
    explicit CalculatorKeypad(QWidget* parent = nullptr);
    QPushButton* button(simulator::Key key) const;
    QSize sizeHint() const override;

signals:
    void keyDown(simulator::Key key);
    void keyUp(simulator::Key key);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::map<simulator::Key, QPushButton*> buttons_;
};

// "Calculator — NAME": the program in the program box run on a simulated
// TI-83 Plus, with its screen and keypad, run control, breakpoints, the
// registers, the stack and memory. A run goes on in slices from a timer, so
// every window stays responsive while it runs.
class CalculatorWindow : public QWidget {
    Q_OBJECT

public:
    // tables and names outlive the window.
    CalculatorWindow(const ProgramTables& tables, const SourceNames& names, QWidget* parent = nullptr);
    ~CalculatorWindow() override;

    // Runs the program (hex digits; blanks between them are allowed): goes on
    // when it is this program paused, else loads it and runs it from its start.
    void runProgram(const QString& programText, const QString& name);
    // The program's labels by address, for the stack and memory panels.
    void setLabels(std::map<std::uint16_t, std::string> labels);
    void setBreakpoints(const std::set<std::uint16_t>& addresses);

    // The run control actions (also on the window's buttons).
    void runOrPause();
    void stepInto();
    void stepOver();
    void stepOut();
    void restart();
    void copyScreen();
    bool saveScreen(const QString& path);
    // The timer's slice: runs, then shows what changed.
    void timerTick();

    debugger::RunControl& control() { return *control_; }
    const debugger::RunControl& control() const { return *control_; }
    // The bar's text (what happened), empty when it is hidden.
    QString barText() const;
    // The address the bar names, for its link.
    std::optional<std::uint16_t> barAddress() const { return barAddress_; }
    // Whether the program box's program differs from the one loaded.
    bool programChanged(const QString& programText) const;

    // The program box's text now: Restart (and F5 after the run ended) runs
    // it anew when it differs from the program loaded. Unset: the loaded one.
    std::function<QString()> programText;
    // Asks for the file Save Screen writes; by default a file dialog.
    std::function<QString()> askScreenFile;

signals:
    // Paused before the instruction at address (a breakpoint, a step, Pause),
    // or running again (nothing): the windows highlight that line.
    void stoppedAt(std::optional<std::uint16_t> address);
    // The bar's address was clicked: go to its line.
    void addressClicked(std::uint16_t address);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Tests, benchmarks and the screenshot program reach the controls through it.
    friend class CalculatorWindowAccess;

    CalculatorScreen* screen = nullptr;
    CalculatorKeypad* keypad = nullptr;
    ClickableLabel* bar = nullptr;
    QTreeWidget* registers = nullptr;
    QLabel* flags = nullptr;
    QTreeWidget* stack = nullptr;
    QComboBox* memoryPlace = nullptr;
    QTreeWidget* memory = nullptr;
    QComboBox* speed = nullptr;
    QSpinBox* zoom = nullptr;
    QTimer* timer = nullptr;
    QAction* runAction = nullptr;
    QAction* stepIntoAction = nullptr;
    QAction* stepOverAction = nullptr;
    QAction* stepOutAction = nullptr;
    QAction* restartAction = nullptr;
    QAction* copyScreenAction = nullptr;
    QAction* saveScreenAction = nullptr;

    void buildActions();
    void buildLayout();
    void showState();
    void showBar();
    void showPanel();
    void showMemory();
    void updateActions();
    void pcKey(QKeyEvent* event, bool down);

    std::unique_ptr<debugger::RunControl> control_;
    debugger::AddressNames names_;
    std::string loadedDigits_;
    QString programName_;
    QElapsedTimer sinceTick_;
    QPushButton* runButton_ = nullptr;
    std::optional<std::uint16_t> barAddress_;
    std::optional<std::uint16_t> shownStop_;
    int ticksSincePanel_ = 0;
};

} // namespace quorvel
