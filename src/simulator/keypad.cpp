#include "simulator/machine.h"

#include "core/text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quorvel::simulator {

namespace {

struct KeyName {
    Key key;
    std::string_view name;
};

// The SDK's sk… names without "sk".
constexpr std::array<KeyName, 51> KeyNames{{
    {Key::Down, "Down"},     {Key::Left, "Left"},     {Key::Right, "Right"},   {Key::Up, "Up"},
    {Key::Enter, "Enter"},   {Key::Add, "Add"},       {Key::Sub, "Sub"},       {Key::Mul, "Mul"},
    {Key::Div, "Div"},       {Key::Power, "Power"},   {Key::Clear, "Clear"},   {Key::Chs, "Chs"},
    {Key::K3, "3"},          {Key::K6, "6"},          {Key::K9, "9"},          {Key::RParen, "RParen"},
    {Key::Tan, "Tan"},       {Key::Vars, "Vars"},     {Key::DecPnt, "DecPnt"}, {Key::K2, "2"},
    {Key::K5, "5"},          {Key::K8, "8"},          {Key::LParen, "LParen"}, {Key::Cos, "Cos"},
    {Key::Prgm, "Prgm"},     {Key::Stat, "Stat"},     {Key::K0, "0"},          {Key::K1, "1"},
    {Key::K4, "4"},          {Key::K7, "7"},          {Key::Comma, "Comma"},   {Key::Sin, "Sin"},
    {Key::Matrix, "Matrix"}, {Key::GraphVar, "Graphvar"}, {Key::Store, "Store"}, {Key::Ln, "Ln"},
    {Key::Log, "Log"},       {Key::Square, "Square"}, {Key::Recip, "Recip"},   {Key::Math, "Math"},
    {Key::Alpha, "Alpha"},   {Key::Graph, "Graph"},   {Key::Trace, "Trace"},   {Key::Zoom, "Zoom"},
    {Key::Window, "Window"}, {Key::YEqu, "YEqu"},     {Key::Second, "2nd"},    {Key::Mode, "Mode"},
    {Key::Del, "Del"},       {Key::On, "On"},         {Key::Matrix, "Apps"},
}};

// How long a queued key stays down for a program that reads the keypad
// itself, and how long it is then seen up before the next: long enough for
// a loop that waits for a press and then for the release.
constexpr std::uint64_t HoldTStates = ClockHz / 20;
constexpr std::uint64_t GapTStates = ClockHz / 50;

} // namespace

std::optional<Key> keyNamed(std::string_view name)
{
    if (name.size() > 2 && (name[0] == 's' || name[0] == 'S') && (name[1] == 'k' || name[1] == 'K')) {
        if (auto key = keyNamed(name.substr(2)))
            return key;
    }
    for (const KeyName& k : KeyNames)
        if (equalIgnoringCase(k.name, name))
            return k.key;
    return std::nullopt;
}

std::string_view keyName(Key key)
{
    for (const KeyName& k : KeyNames)
        if (k.key == key)
            return k.name;
    return "?";
}

bool Keypad::down(Key key) const
{
    return held[static_cast<std::size_t>(key)] || queuedDown == key;
}

std::uint8_t Keypad::read(std::uint64_t now)
{
    if (queuedDown && now >= queuedUpAt) {
        queuedDown.reset();
        nextQueuedAt = now + GapTStates;
    }
    if (groupMask == 0xFF)
        return 0xFF;
    // A queued press comes down when the program looks at the keypad for it.
    if (!queuedDown && now >= nextQueuedAt && !presses.empty() && presses.front() != Key::On) {
        queuedDown = presses.front();
        presses.pop_front();
        queuedUpAt = now + HoldTStates;
    }
    std::uint8_t value = 0xFF;
    bool any = false;
    for (int group = 0; group < 7; ++group) {
        if (groupMask & (1 << group))
            continue;
        for (int bit = 0; bit < 8; ++bit) {
            const auto key = static_cast<Key>(group * 8 + bit + 1);
            if (down(key)) {
                value = static_cast<std::uint8_t>(value & ~(1 << bit));
                any = true;
            }
        }
    }
    if (!any && presses.empty())
        lastFruitlessRead = now + 1;
    return value;
}

} // namespace quorvel::simulator
