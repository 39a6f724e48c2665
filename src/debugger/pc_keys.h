#pragma once

// The calculator's keypad as the window draws it, and the PC keyboard mapped
// onto it: what a PC key presses on the calculator, and which PC keys press a
// calculator key (for its tooltip). No Qt: the window turns its key events
// into PcKey first.

#include "simulator/simulator.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::debugger {

// A PC key the window passes on: a named key, or the character it types.
struct PcKey {
    enum class Named : std::uint8_t {
        None, Up, Down, Left, Right, Enter, Backspace, Delete, Escape, Insert, Home, End, PageUp, PageDown,
        F1, F2, F3, F4, F5, F6, F7, F8, F12,
    };
    Named named = Named::None;
    char32_t text = 0; // the character typed, when named is None

    static PcKey of(Named key) { return {key, 0}; }
    static PcKey typed(char32_t character) { return {Named::None, character}; }
};

// The calculator keys a PC key stands for, pressed one after the other: a
// letter is ALPHA and then the key that carries it; nothing for a PC key
// that means nothing on the calculator.
std::vector<simulator::Key> calculatorKeys(PcKey key);

// The PC keys that press a calculator key on their own ("Enter", "Esc",
// "Backspace, Delete"), as the keypad's tooltips show them; empty for none.
std::string pcKeysFor(simulator::Key key);

// One key of the keypad: where it is, in key-sized cells from the top left
// (the arrow keys are smaller), and what is printed on and above it.
struct KeypadKey {
    simulator::Key key;
    std::string_view label;  // on the key ("ENTER", "x²")
    std::string_view second; // above it, in the 2nd colour ("ENTRY"); empty for none
    std::string_view alpha;  // above it, in the ALPHA colour ("A", "θ"); empty for none
    double x = 0, y = 0, width = 1, height = 1;
    enum class Colour : std::uint8_t { Dark, Light, Second, Alpha, Arrow } colour = Colour::Dark;
};

// The TI-83 Plus keypad: five columns, ten rows, ON at the bottom left.
std::span<const KeypadKey> keypadLayout();
constexpr double KeypadColumns = 5;
constexpr double KeypadRows = 10;

} // namespace quorvel::debugger
