// The ROM routines that read the keypad.

#include "simulator/rom_routines.h"

#include "simulator/fonts.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace quorvel::simulator::rom {

RomResult getCsc(Machine& m)
{
    std::uint8_t code = 0;
    if (!m.keys.presses.empty()) {
        const Key key = m.keys.presses.front();
        m.keys.presses.pop_front();
        if (key == Key::On)
            m.setFlag(flag::OnInterrupt, true);
        else
            code = static_cast<std::uint8_t>(key);
    } else {
        m.keys.lastFruitlessRead = m.tStates + 1;
    }
    m.memory[ram::KbdScanCode] = 0;
    m.setFlag(flag::KbdSCR, false);
    m.setA(code);
    return RomResult::Done;
}

RomResult getKey(Machine& m)
{
    auto& presses = m.keys.presses;
    // 2nd and Alpha change the key after them; alone at the end they wait for it.
    std::size_t taken = 0;
    Key shift = Key::Enter;
    while (taken < presses.size() && (presses[taken] == Key::Second || presses[taken] == Key::Alpha)) {
        shift = presses[taken];
        ++taken;
    }
    if (taken == presses.size()) {
        m.keys.lastFruitlessRead = m.tStates + 1;
        return RomResult::WaitForKey;
    }
    const Key key = presses[taken];
    presses.erase(presses.begin(), presses.begin() + static_cast<long>(taken) + 1);
    m.setFlag(flag::Shift2nd, false);
    m.setFlag(flag::ShiftAlpha, false);
    if (key == Key::On) {
        m.setFlag(flag::OnInterrupt, true);
        m.setA(0);
        return RomResult::Done;
    }
    const std::optional<std::uint8_t> code = keyCode(key, shift);
    if (!code)
        return getKey(m); // a key that gives no code (2nd Up): the OS goes on waiting
    m.setA(*code);
    m.memory[ram::KeyExtend] = 0;
    return RomResult::Done;
}

} // namespace quorvel::simulator::rom
