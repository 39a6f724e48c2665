// The PC keyboard on the calculator's keypad, and the keypad's layout.

#include "debugger/pc_keys.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvel::debugger {
namespace {

using simulator::Key;
using Named = PcKey::Named;

// Each case pairs a PC key with the calculator presses calculatorKeys must give, and an empty
// vector means the key presses nothing. Typed letters and symbols such as space and '?' need two
// presses, ALPHA first and then the key that prints them, while digits and operators need one.
TEST(PcKeys, PressTheCalculatorKeysTheyStandFor)
{
    const struct {
        PcKey pc;
        std::vector<Key> keys;
    } cases[] = {
        {PcKey::of(Named::Up), {Key::Up}},
        {PcKey::of(Named::Enter), {Key::Enter}},
        {PcKey::of(Named::Backspace), {Key::Del}},
        {PcKey::of(Named::Escape), {Key::Clear}},
        {PcKey::of(Named::F1), {Key::YEqu}},
        {PcKey::of(Named::F5), {Key::Graph}},
        {PcKey::of(Named::F12), {Key::On}},
        {PcKey::typed(U'7'), {Key::K7}},
        {PcKey::typed(U'+'), {Key::Add}},
        {PcKey::typed(U'-'), {Key::Sub}},
        {PcKey::typed(U'^'), {Key::Power}},
        // Letters through ALPHA, either case, on the keys that print them.
        {PcKey::typed(U'a'), {Key::Alpha, Key::Math}},
        {PcKey::typed(U'Z'), {Key::Alpha, Key::K2}},
        {PcKey::typed(U'x'), {Key::Alpha, Key::Store}},
        {PcKey::typed(U' '), {Key::Alpha, Key::K0}},
        {PcKey::typed(U'?'), {Key::Alpha, Key::Chs}},
        {PcKey::typed(U'\u03B8'), {Key::Alpha, Key::K3}},
        // Nothing on the calculator.
        {PcKey::typed(U'\u20AC'), {}},
        {PcKey::typed(U'#'), {}},
        {PcKey::of(Named::None), {}},
    };
    // Both the named key and the character are printed as integers, so a failing case can be found
    // even when its character cannot be printed.
    for (const auto& c : cases)
        EXPECT_EQ(calculatorKeys(c.pc), c.keys) << static_cast<int>(c.pc.named) << " " << static_cast<int>(c.pc.text);
}

TEST(PcKeys, AreNamedInTheKeysTooltips)
{
    // pcKeysFor joins the PC key names with ", " and gives an empty string for a calculator key
    // with no PC key, as for Vars.
    EXPECT_EQ(pcKeysFor(Key::Del), "Backspace, Delete");
    EXPECT_EQ(pcKeysFor(Key::Clear), "Esc");
    EXPECT_EQ(pcKeysFor(Key::K7), "7");
    EXPECT_EQ(pcKeysFor(Key::Store), ">");
    EXPECT_EQ(pcKeysFor(Key::Vars), "");
    // Whatever a tooltip names presses that key.
    for (const KeypadKey& key : keypadLayout()) {
        const std::string names = pcKeysFor(key.key);
        if (names.size() == 1) {
            EXPECT_EQ(calculatorKeys(PcKey::typed(static_cast<unsigned char>(names[0]))), std::vector<Key>{key.key})
                << names;
        }
    }
}

TEST(Keypad, HasEveryKeyOnceInItsOwnPlace)
{
    // Counting each key lets a missing key and a repeated key both show up in the checks after the
    // loop.
    std::map<Key, int> seen;
    const auto layout = keypadLayout();
    for (const KeypadKey& key : layout) {
        ++seen[key.key];
        EXPECT_GE(key.x, 0);
        EXPECT_GE(key.y, 0);
        // The 1e-9 slack lets a key whose edge lies exactly on the last column or row pass despite
        // floating-point rounding.
        EXPECT_LE(key.x + key.width, KeypadColumns + 1e-9) << key.label;
        EXPECT_LE(key.y + key.height, KeypadRows + 1e-9) << key.label;
        for (const KeypadKey& other : layout) {
            if (&other == &key)
                continue;
            // Two keys are apart when one ends at or before the other begins on either axis, so
            // keys sharing only an edge pass. Each pair is compared from both sides, so one
            // overlap is reported twice.
            const bool apart = key.x + key.width <= other.x + 1e-9 || other.x + other.width <= key.x + 1e-9 ||
                               key.y + key.height <= other.y + 1e-9 || other.y + other.height <= key.y + 1e-9;
            EXPECT_TRUE(apart) << key.label << " overlaps " << other.label;
        }
    }
    // The 49 keys of the matrix and ON, each named as the simulator names it.
    EXPECT_EQ(seen.size(), 50u);
    for (const auto& [key, count] : seen) {
        EXPECT_EQ(count, 1) << simulator::keyName(key);
        // keyName gives "?" for a key the simulator cannot name.
        EXPECT_NE(simulator::keyName(key), "?");
    }
}

} // namespace
} // namespace quorvel::debugger
