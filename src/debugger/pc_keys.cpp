/*
 * Maps PC keyboard input to the simulated calculator's keys and back, and supplies the on-screen
 * keypad's layout. calculatorKeys looks first in the named-key table, then in the typed-character
 * table, then in the ALPHA table after folding to upper case. A hit in the ALPHA table gives two
 * keys, ALPHA first and then the key. pcKeysFor goes the other way over the named and typed tables
 * only, listing every PC key that reaches a calculator key. The tables are constexpr arrays
 * searched linearly, and keypadLayout hands the fixed Layout array out as a span.
 */
#include "debugger/pc_keys.h"

#include <array>

namespace quorvel::debugger {

using simulator::Key;
using Colour = KeypadKey::Colour;

namespace {

// name is the text that pcKeysFor shows for this PC key.
struct NamedKey {
    PcKey::Named pc;
    Key key;
    std::string_view name;
};

// F1–F5 are the five keys under the screen, as on the calculator's face (the
// ALPHA labels F1–F5); F6–F8 the shift keys and MODE, which PC keys of their
// own would otherwise hide; F12 is ON (F9–F11 step through the program).
constexpr std::array NamedKeys = {
    NamedKey{PcKey::Named::Up, Key::Up, "Up"},
    NamedKey{PcKey::Named::Down, Key::Down, "Down"},
    NamedKey{PcKey::Named::Left, Key::Left, "Left"},
    NamedKey{PcKey::Named::Right, Key::Right, "Right"},
    NamedKey{PcKey::Named::Enter, Key::Enter, "Enter"},
    NamedKey{PcKey::Named::Backspace, Key::Del, "Backspace"},
    NamedKey{PcKey::Named::Delete, Key::Del, "Delete"},
    NamedKey{PcKey::Named::Escape, Key::Clear, "Esc"},
    NamedKey{PcKey::Named::F1, Key::YEqu, "F1"},
    NamedKey{PcKey::Named::F2, Key::Window, "F2"},
    NamedKey{PcKey::Named::F3, Key::Zoom, "F3"},
    NamedKey{PcKey::Named::F4, Key::Trace, "F4"},
    NamedKey{PcKey::Named::F5, Key::Graph, "F5"},
    NamedKey{PcKey::Named::F6, Key::Second, "F6"},
    NamedKey{PcKey::Named::F7, Key::Alpha, "F7"},
    NamedKey{PcKey::Named::F8, Key::Mode, "F8"},
    NamedKey{PcKey::Named::F12, Key::On, "F12"},
};

// A character that reaches its calculator key by itself, with no ALPHA press.
struct TypedKey {
    char32_t character;
    Key key;
};

// Every character here is ASCII. Because these are searched before AlphaKeys, ',' gives Comma and
// not ALPHA J, and '/' gives Div.
constexpr std::array TypedKeys = {
    TypedKey{U'0', Key::K0}, TypedKey{U'1', Key::K1}, TypedKey{U'2', Key::K2}, TypedKey{U'3', Key::K3},
    TypedKey{U'4', Key::K4}, TypedKey{U'5', Key::K5}, TypedKey{U'6', Key::K6}, TypedKey{U'7', Key::K7},
    TypedKey{U'8', Key::K8}, TypedKey{U'9', Key::K9}, TypedKey{U'.', Key::DecPnt}, TypedKey{U',', Key::Comma},
    TypedKey{U'+', Key::Add}, TypedKey{U'-', Key::Sub}, TypedKey{U'*', Key::Mul}, TypedKey{U'/', Key::Div},
    TypedKey{U'^', Key::Power}, TypedKey{U'(', Key::LParen}, TypedKey{U')', Key::RParen},
    TypedKey{U'~', Key::Chs}, TypedKey{U'>', Key::Store},
};

// The keys that carry the letters and the other ALPHA characters.
struct AlphaKey {
    char32_t character;
    Key key;
};

// The characters match the ALPHA labels in Layout below, but nothing ties the two tables together,
// so a change to one must be made in both.
constexpr std::array AlphaKeys = {
    AlphaKey{U'A', Key::Math},  AlphaKey{U'B', Key::Matrix}, AlphaKey{U'C', Key::Prgm},   AlphaKey{U'D', Key::Recip},
    AlphaKey{U'E', Key::Sin},   AlphaKey{U'F', Key::Cos},    AlphaKey{U'G', Key::Tan},    AlphaKey{U'H', Key::Power},
    AlphaKey{U'I', Key::Square}, AlphaKey{U'J', Key::Comma}, AlphaKey{U'K', Key::LParen}, AlphaKey{U'L', Key::RParen},
    AlphaKey{U'M', Key::Div},   AlphaKey{U'N', Key::Log},    AlphaKey{U'O', Key::K7},     AlphaKey{U'P', Key::K8},
    AlphaKey{U'Q', Key::K9},    AlphaKey{U'R', Key::Mul},    AlphaKey{U'S', Key::Ln},     AlphaKey{U'T', Key::K4},
    AlphaKey{U'U', Key::K5},    AlphaKey{U'V', Key::K6},     AlphaKey{U'W', Key::Sub},    AlphaKey{U'X', Key::Store},
    AlphaKey{U'Y', Key::K1},    AlphaKey{U'Z', Key::K2},     AlphaKey{U'\u03B8', Key::K3}, AlphaKey{U'"', Key::Add},
    AlphaKey{U' ', Key::K0},    AlphaKey{U':', Key::DecPnt}, AlphaKey{U'?', Key::Chs},
};

// The third text of each entry is the ALPHA label, matching AlphaKeys, and the top row carries the
// F1 to F5 labels that NamedKeys gives those keys.
constexpr std::array Layout = {
    KeypadKey{Key::YEqu, "Y=", "STAT PLOT", "F1", 0, 0, 1, 0.7},
    KeypadKey{Key::Window, "WINDOW", "TBLSET", "F2", 1, 0, 1, 0.7},
    KeypadKey{Key::Zoom, "ZOOM", "FORMAT", "F3", 2, 0, 1, 0.7},
    KeypadKey{Key::Trace, "TRACE", "CALC", "F4", 3, 0, 1, 0.7},
    KeypadKey{Key::Graph, "GRAPH", "TABLE", "F5", 4, 0, 1, 0.7},

    KeypadKey{Key::Second, "2nd", "", "", 0, 1, 1, 1, Colour::Second},
    KeypadKey{Key::Mode, "MODE", "QUIT", "", 1, 1},
    KeypadKey{Key::Del, "DEL", "INS", "", 2, 1},
    KeypadKey{Key::Up, "\u25B2", "", "", 3.5, 1.0, 1, 0.65, Colour::Arrow},
    KeypadKey{Key::Left, "\u25C0", "", "", 3.0, 1.67, 0.95, 0.66, Colour::Arrow},
    KeypadKey{Key::Right, "\u25B6", "", "", 4.05, 1.67, 0.95, 0.66, Colour::Arrow},
    KeypadKey{Key::Down, "\u25BC", "", "", 3.5, 2.35, 1, 0.65, Colour::Arrow},
    KeypadKey{Key::Alpha, "ALPHA", "A-LOCK", "", 0, 2, 1, 1, Colour::Alpha},
    KeypadKey{Key::GraphVar, "X,T,\u03B8,n", "LINK", "", 1, 2},
    KeypadKey{Key::Stat, "STAT", "LIST", "", 2, 2},

    KeypadKey{Key::Math, "MATH", "TEST", "A", 0, 3},
    KeypadKey{Key::Matrix, "APPS", "ANGLE", "B", 1, 3},
    KeypadKey{Key::Prgm, "PRGM", "DRAW", "C", 2, 3},
    KeypadKey{Key::Vars, "VARS", "DISTR", "", 3, 3},
    KeypadKey{Key::Clear, "CLEAR", "", "", 4, 3},

    KeypadKey{Key::Recip, "x\u207B\u00B9", "MATRX", "D", 0, 4},
    KeypadKey{Key::Sin, "SIN", "SIN\u207B\u00B9", "E", 1, 4},
    KeypadKey{Key::Cos, "COS", "COS\u207B\u00B9", "F", 2, 4},
    KeypadKey{Key::Tan, "TAN", "TAN\u207B\u00B9", "G", 3, 4},
    KeypadKey{Key::Power, "^", "\u03C0", "H", 4, 4},

    KeypadKey{Key::Square, "x\u00B2", "\u221A", "I", 0, 5},
    KeypadKey{Key::Comma, ",", "EE", "J", 1, 5},
    KeypadKey{Key::LParen, "(", "{", "K", 2, 5},
    KeypadKey{Key::RParen, ")", "}", "L", 3, 5},
    KeypadKey{Key::Div, "\u00F7", "e", "M", 4, 5},

    KeypadKey{Key::Log, "LOG", "10\u02E3", "N", 0, 6},
    KeypadKey{Key::K7, "7", "u", "O", 1, 6, 1, 1, Colour::Light},
    KeypadKey{Key::K8, "8", "v", "P", 2, 6, 1, 1, Colour::Light},
    KeypadKey{Key::K9, "9", "w", "Q", 3, 6, 1, 1, Colour::Light},
    KeypadKey{Key::Mul, "\u00D7", "[", "R", 4, 6},

    KeypadKey{Key::Ln, "LN", "e\u02E3", "S", 0, 7},
    KeypadKey{Key::K4, "4", "L4", "T", 1, 7, 1, 1, Colour::Light},
    KeypadKey{Key::K5, "5", "L5", "U", 2, 7, 1, 1, Colour::Light},
    KeypadKey{Key::K6, "6", "L6", "V", 3, 7, 1, 1, Colour::Light},
    KeypadKey{Key::Sub, "\u2212", "]", "W", 4, 7},

    KeypadKey{Key::Store, "STO\u2192", "RCL", "X", 0, 8},
    KeypadKey{Key::K1, "1", "L1", "Y", 1, 8, 1, 1, Colour::Light},
    KeypadKey{Key::K2, "2", "L2", "Z", 2, 8, 1, 1, Colour::Light},
    KeypadKey{Key::K3, "3", "L3", "\u03B8", 3, 8, 1, 1, Colour::Light},
    KeypadKey{Key::Add, "+", "MEM", "\"", 4, 8},

    KeypadKey{Key::On, "ON", "OFF", "", 0, 9},
    KeypadKey{Key::K0, "0", "CATALOG", "\u2423", 1, 9, 1, 1, Colour::Light},
    KeypadKey{Key::DecPnt, ".", "i", ":", 2, 9, 1, 1, Colour::Light},
    KeypadKey{Key::Chs, "(\u2212)", "ANS", "?", 3, 9, 1, 1, Colour::Light},
    KeypadKey{Key::Enter, "ENTER", "ENTRY", "SOLVE", 4, 9},
};

// Only ASCII a to z are folded, so 'b' becomes 'B', while θ and other characters stay as they are.
char32_t upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c; }

// Encodes one code point in one to three bytes. For θ, U+03B8, which is below 0x800, it gives
// 0xC0|0x0E = 0xCE and then 0x80|0x38 = 0xB8.
std::string utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

std::vector<Key> calculatorKeys(PcKey key)
{
    // A named key answers from NamedKeys alone. One missing from that table, such as F9, gives an
    // empty list and never falls through to the text.
    if (key.named != PcKey::Named::None) {
        for (const NamedKey& named : NamedKeys)
            if (named.pc == key.named)
                return {named.key};
        return {};
    }
    // Typed text is compared exactly, before any case folding.
    for (const TypedKey& typed : TypedKeys)
        if (typed.character == key.text)
            return {typed.key};
    // A typed 'a' becomes 'A' and gives {Alpha, Math}; a space gives {Alpha, K0}, and '?' gives
    // {Alpha, Chs}.
    const char32_t character = upper(key.text);
    for (const AlphaKey& alpha : AlphaKeys)
        if (alpha.character == character)
            return {Key::Alpha, alpha.key};
    // An empty list means the PC key has no calculator key.
    return {};
}

std::string pcKeysFor(Key key)
{
    std::string out;
    // Names are joined with ", ", so pcKeysFor(Key::Del) gives "Backspace, Delete".
    const auto add = [&out](std::string_view name) {
        if (!out.empty())
            out += ", ";
        out += name;
    };
    for (const NamedKey& named : NamedKeys)
        if (named.key == key)
            add(named.name);
    // Typed characters follow the named keys in the list. Keys reached only through ALPHA are not
    // listed, so Key::Math gives an empty string.
    for (const TypedKey& typed : TypedKeys)
        if (typed.key == key)
            add(utf8(typed.character));
    return out;
}

// Layout has static storage, so the span stays valid for the life of the program.
std::span<const KeypadKey> keypadLayout() { return Layout; }

} // namespace quorvel::debugger
