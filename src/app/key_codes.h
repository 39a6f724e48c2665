#pragma once

#include <QKeyEvent>

namespace quorvel {

// The virtual key code of a key press, the same for upper and lower case: a
// letter gives its upper-case letter (A is 65), a digit its digit (0 is 48),
// Enter 13, Shift 16, Escape 27, Space 32, F1 112 and so on. 0 for a key with no code.
int virtualKeyCode(const QKeyEvent& event);

} // namespace quorvel
