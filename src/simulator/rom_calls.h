#pragma once

// The ROM routines Quorvel provides natively, one table from entry-point
// address to routine: b_call's entry points and, through the restart vectors
// that stand for some of them, the same routines. Each does what the OS's
// routine does to registers, flags, RAM and the display, as far as the
// calculator's documents tell it.

#include "simulator/machine.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quorvel::simulator {

enum class RomResult : std::uint8_t {
    Done,
    WaitForKey, // nothing done: run the call again once a key is there
    Error,      // an OS error, named in Machine::osError
};

struct RomRoutine {
    std::uint16_t address;
    std::string_view name;
    RomResult (*run)(Machine& machine);
    std::uint32_t tStates; // about what the OS's routine takes
};

// The routine at a b_call entry point, or nullptr when Quorvel has none.
const RomRoutine* romCall(std::uint16_t address);
std::span<const RomRoutine> romCalls();

// The entry point a restart vector (08h, 10h, 20h, 30h) stands for; 0 for none.
std::uint16_t restartEntry(std::uint8_t vector);

// The OS's interrupt service as far as programs see it: the keypad, the ON
// key, the timer acknowledged. Registers untouched.
void serviceInterrupt(Machine& machine);

// Draws one character of the large font in the home-screen cell (row, column), as _PutMap does.
void putMap(Machine& machine, std::uint8_t code, int row, int column);

// _GetKey's key code for a press (and a 2nd or Alpha before it): nothing for a
// key that gives none.
std::optional<std::uint8_t> keyCode(Key key, Key shift);

} // namespace quorvel::simulator
