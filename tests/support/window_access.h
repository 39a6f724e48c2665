/*
 * Each Access type is built from one window and binds one reference member to each private control
 * pointer of that window, so reading a member goes straight to the window's field. Because the
 * members are references into the window, an Access object is usable only while its window lives,
 * and it cannot be assigned, only built again. The constructors take the window by const
 * reference, yet the pointers reach controls that are not const, so tests can type into them and
 * click them.
 */
#pragma once

// The windows keep their controls private; tests, benchmarks and the
// screenshot program reach them through these, one type per window, by the
// names the windows give them:
//
//   const Form1Access ui(window);
//   QTest::keyClicks(ui.Text3, QStringLiteral("C9"));
//
// Each member refers to the window's own pointer, so it holds whatever the
// window holds when it is read.

#include "app/calculator_window.h"
#include "app/main_window.h"
#include "app/search_window.h"
#include "app/source_window.h"

namespace quorvel {

// The main window's controls and actions.
class Form1Access {
public:
    // Every reference member must be bound here. A new control needs both a declaration below and
    // an initializer in this list, or the build fails. The list follows the declaration order,
    // which is the order the members are initialized in.
    explicit Form1Access(const Form1& window)
        : FIconHLD(window.FIconHLD), FIcon(window.FIcon), ProgramFrame(window.ProgramFrame),
          Timer1(window.Timer1), Command3(window.Command3), TabStrip1(window.TabStrip1), Frame1(window.Frame1),
          Text3(window.Text3), Frame2(window.Frame2), ListView1(window.ListView1), Label1(window.Label1),
          Timer2(window.Timer2), Frame8(window.Frame8), Label7(window.Label7), Text4(window.Text4),
          Label8(window.Label8), Label4(window.Label4), Command6(window.Command6), Frame3(window.Frame3),
          Option1(window.Option1), Frame4(window.Frame4), Label5(window.Label5), Label6(window.Label6),
          Label2(window.Label2), Label3(window.Label3), Frame5(window.Frame5), Command7(window.Command7),
          Command8(window.Command8), Command9(window.Command9), Text5(window.Text5), Text6(window.Text6),
          Frame6(window.Frame6), Combo1(window.Combo1), Combo2(window.Combo2), Command4(window.Command4),
          Command5(window.Command5), Frame7(window.Frame7), Text2(window.Text2), Command2(window.Command2),
          Text1(window.Text1), Command1(window.Command1), Frame9(window.Frame9), Command10(window.Command10),
          OKButton(window.OKButton), Image2(window.Image2), UhOh(window.UhOh), openAction(window.openAction),
          saveAction(window.saveAction), saveAsAction(window.saveAsAction),
          saveSourceAction(window.saveSourceAction), copySourceAction(window.copySourceAction),
          copyLinesAction(window.copyLinesAction), showSourceAction(window.showSourceAction),
          runAction(window.runAction), breakpointAction(window.breakpointAction),
          undoLineEditAction(window.undoLineEditAction), redoLineEditAction(window.redoLineEditAction)
    {
    }

    // Through a const window each pointer field is itself const, hence T* const&: it cannot be
    // reseated from here, but the control it points at can be changed.
    QFrame* const& FIconHLD;
    // The whole array of 16 labels is referenced, not a copy. Indexing with operator[] runs from 0
    // to 15 and is not range-checked.
    const std::array<QLabel*, 16>& FIcon;
    QFrame* const& ProgramFrame;
    QTimer* const& Timer1;
    QPushButton* const& Command3;
    QTabWidget* const& TabStrip1;
    QFrame* const& Frame1;
    // Program digits are typed here, as OwnTablesWindowTest::typeProgram does after giving it
    // focus.
    QPlainTextEdit* const& Text3;
    QGroupBox* const& Frame2;
    // shownRows reads the listing through this view's model, one row per line.
    QTreeView* const& ListView1;
    ClickableLabel* const& Label1;
    QTimer* const& Timer2;
    QGroupBox* const& Frame8;
    QLabel* const& Label7;
    QLineEdit* const& Text4;
    QLabel* const& Label8;
    QLabel* const& Label4;
    QPushButton* const& Command6;
    QGroupBox* const& Frame3;
    // The two radio buttons, at indices 0 and 1.
    const std::array<QRadioButton*, 2>& Option1;
    QGroupBox* const& Frame4;
    ClickableLabel* const& Label5;
    ClickableLabel* const& Label6;
    QLabel* const& Label2;
    QLabel* const& Label3;
    QGroupBox* const& Frame5;
    QPushButton* const& Command7;
    QPushButton* const& Command8;
    QPushButton* const& Command9;
    QLineEdit* const& Text5;
    QLineEdit* const& Text6;
    QGroupBox* const& Frame6;
    QComboBox* const& Combo1;
    QComboBox* const& Combo2;
    QPushButton* const& Command4;
    QPushButton* const& Command5;
    QGroupBox* const& Frame7;
    QLineEdit* const& Text2;
    QPushButton* const& Command2;
    QLineEdit* const& Text1;
    QPushButton* const& Command1;
    QGroupBox* const& Frame9;
    QPushButton* const& Command10;
    QPushButton* const& OKButton;
    QLabel* const& Image2;
    CaptionLabel* const& UhOh;
    // A test can fire these actions with QAction::trigger, without going through a menu or
    // shortcut.
    QAction* const& openAction;
    QAction* const& saveAction;
    QAction* const& saveAsAction;
    QAction* const& saveSourceAction;
    QAction* const& copySourceAction;
    QAction* const& copyLinesAction;
    QAction* const& showSourceAction;
    QAction* const& runAction;
    QAction* const& breakpointAction;
    QAction* const& undoLineEditAction;
    QAction* const& redoLineEditAction;
};

// The Source window's text and actions.
class SourceWindowAccess {
public:
    // Same pattern as Form1Access: each initializer binds the window's field of the same name, and
    // the window must outlive this object.
    explicit SourceWindowAccess(const SourceWindow& window)
        : breakpointAction(window.breakpointAction), runAction(window.runAction), text(window.text),
          markActions(window.markActions), clearMarksAction(window.clearMarksAction),
          renameAction(window.renameAction), commentAction(window.commentAction),
          removeCommentAction(window.removeCommentAction), undoAction(window.undoAction),
          redoAction(window.redoAction), definitionAction(window.definitionAction),
          backAction(window.backAction), assembleAction(window.assembleAction),
          revertAction(window.revertAction), saveAction(window.saveAction)
    {
    }

    QAction* const& breakpointAction;
    QAction* const& runAction;
    SourceEditor* const& text;
    // The parentheses make this a reference to the window's built-in array of five action
    // pointers, since an array of references is not allowed. The length 5 is part of the type, so
    // an array of any other length in the window would not bind.
    QAction* const (&markActions)[5];
    QAction* const& clearMarksAction;
    QAction* const& renameAction;
    QAction* const& commentAction;
    QAction* const& removeCommentAction;
    QAction* const& undoAction;
    QAction* const& redoAction;
    QAction* const& definitionAction;
    QAction* const& backAction;
    QAction* const& assembleAction;
    QAction* const& revertAction;
    QAction* const& saveAction;
};

// The calculator window's panels, controls and actions.
class CalculatorWindowAccess {
public:
    // The panels are reached by the same references, so they hold whatever the calculator window
    // holds when they are read.
    explicit CalculatorWindowAccess(const CalculatorWindow& window)
        : screen(window.screen), keypad(window.keypad), bar(window.bar), registers(window.registers),
          flags(window.flags), stack(window.stack), memoryPlace(window.memoryPlace), memory(window.memory),
          speed(window.speed), zoom(window.zoom), timer(window.timer), runAction(window.runAction),
          stepIntoAction(window.stepIntoAction), stepOverAction(window.stepOverAction),
          stepOutAction(window.stepOutAction), restartAction(window.restartAction),
          copyScreenAction(window.copyScreenAction), saveScreenAction(window.saveScreenAction)
    {
    }

    // The members mix project widget types and plain Qt widgets. Each type must match the window's
    // field exactly, because a reference to a pointer cannot bind to a pointer of a base or
    // derived type.
    CalculatorScreen* const& screen;
    CalculatorKeypad* const& keypad;
    ClickableLabel* const& bar;
    QTreeWidget* const& registers;
    QLabel* const& flags;
    QTreeWidget* const& stack;
    QComboBox* const& memoryPlace;
    QTreeWidget* const& memory;
    QComboBox* const& speed;
    QSpinBox* const& zoom;
    QTimer* const& timer;
    // These actions, like those of the other windows, can be fired with QAction::trigger.
    QAction* const& runAction;
    QAction* const& stepIntoAction;
    QAction* const& stepOverAction;
    QAction* const& stepOutAction;
    QAction* const& restartAction;
    QAction* const& copyScreenAction;
    QAction* const& saveScreenAction;
};

// The search window's box and list.
class Form2Access {
public:
    // Only two controls are exposed; a new one needs a declaration and an initializer, as in the
    // other types.
    explicit Form2Access(const Form2& window)
        : Text1(window.Text1), Lst(window.Lst)
    {
    }

    // Text1 here is Form2's own box, separate from Form1Access::Text1 of the main window, though
    // both use the same name.
    QLineEdit* const& Text1;
    QTreeView* const& Lst;
};

} // namespace quorvel
