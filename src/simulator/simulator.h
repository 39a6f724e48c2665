#pragma once

// A TI-83 Plus without its ROM: the Z80 (libz80ex) runs an assembly program
// from 9D95h in RAM set up as the OS leaves it at Asm(prgmNAME), and the OS
// routines programs call (b_call, the restart vectors, the few fixed ROM
// addresses) are answered natively. A run ends with one Outcome that says in
// plain words what happened: the program returned, it waits for a key, it used
// its time, or it would crash or freeze the calculator, and where.
//
// Used by quorvel-cli run and by the simulator window; no Qt. One Simulator is
// one calculator: not shared between threads.

#include "core/program_tables.h"
#include "core/platform.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::simulator {

constexpr std::uint16_t ProgramStart = platform::LoadAddress;   // userMem: the byte after BBh 6Dh
constexpr std::uint32_t ClockHz = 6'000'000;     // a plain TI-83 Plus
constexpr int ScreenWidth = 96;
constexpr int ScreenHeight = 64;
constexpr int TextRows = 8;
constexpr int TextColumns = 16;
// The largest program that fits below C000h, where execution stops.
constexpr std::size_t MaxProgramSize = platform::MaxExecutableBytes;

// The calculator's keys: the scan codes _GetCSC returns (group × 8 + bit + 1),
// and ON, which is not in the keypad matrix.
enum class Key : std::uint8_t {
    Down = 0x01, Left = 0x02, Right = 0x03, Up = 0x04,
    Enter = 0x09, Add = 0x0A, Sub = 0x0B, Mul = 0x0C, Div = 0x0D, Power = 0x0E, Clear = 0x0F,
    Chs = 0x11, K3 = 0x12, K6 = 0x13, K9 = 0x14, RParen = 0x15, Tan = 0x16, Vars = 0x17,
    DecPnt = 0x19, K2 = 0x1A, K5 = 0x1B, K8 = 0x1C, LParen = 0x1D, Cos = 0x1E, Prgm = 0x1F, Stat = 0x20,
    K0 = 0x21, K1 = 0x22, K4 = 0x23, K7 = 0x24, Comma = 0x25, Sin = 0x26, Matrix = 0x27, GraphVar = 0x28,
    Store = 0x2A, Ln = 0x2B, Log = 0x2C, Square = 0x2D, Recip = 0x2E, Math = 0x2F, Alpha = 0x30,
    Graph = 0x31, Trace = 0x32, Zoom = 0x33, Window = 0x34, YEqu = 0x35, Second = 0x36, Mode = 0x37, Del = 0x38,
    On = 0x40,
};

// A key by its sk… name without "sk" ("Enter", "2nd", "5", "Math", "On"), any
// case; nothing for a name that is no key.
std::optional<Key> keyNamed(std::string_view name);
// The name keyNamed() reads ("Enter", "2nd").
std::string_view keyName(Key key);

struct Registers {
    std::uint16_t af = 0, bc = 0, de = 0, hl = 0;
    std::uint16_t af2 = 0, bc2 = 0, de2 = 0, hl2 = 0; // the alternate set (af', …)
    std::uint16_t ix = 0, iy = 0, sp = 0, pc = 0;
    std::uint8_t i = 0, r = 0;
    std::uint8_t interruptMode = 1;
    bool iff1 = false, iff2 = false;
    bool halted = false;
};

// The flag bits of F, by name.
struct Flags {
    bool sign = false, zero = false, halfCarry = false, parityOverflow = false, subtract = false, carry = false;
    static Flags of(std::uint8_t f)
    {
        return {(f & 0x80) != 0, (f & 0x40) != 0, (f & 0x10) != 0, (f & 0x04) != 0, (f & 0x02) != 0, (f & 0x01) != 0};
    }
};

enum class Stop : std::uint8_t {
    None,          // the slice given to run() ended; the program can go on
    Returned,      // its last ret went back to the OS
    WaitingForKey, // _GetKey found no key, or the time ran out while it kept reading the keypad for one
    OutOfTime,     // it used the calculator time it was given
    Breakpoint,    // it reached a breakpoint (before running that instruction)
    Fault,         // the calculator would crash, freeze or stop with an error here
};

enum class Fault : std::uint8_t {
    None,
    ExecutesAboveC000,     // the hardware resets: RAM is cleared
    JumpIntoRom,           // into ROM where no provided routine is
    Reset,                 // rst 00h / jp 0000h: a cold start
    HaltWithInterruptsOff, // the calculator freezes
    StackIntoProgram,      // pushes reached the program's own bytes
    StackOverflow,         // past the stack's 400 bytes, into the symbol table
    UnbalancedReturn,      // a ret that goes nowhere the OS or the program is
    UnprovidedRomCall,     // a b_call Quorvel does not provide (named, never guessed)
    OsError,               // a ROM routine raised an error (ERR:DIVIDE BY 0, ERR:UNDEFINED…)
};

// How a run (or a slice of one) ended.
struct Outcome {
    Stop stop = Stop::None;
    Fault fault = Fault::None;
    std::uint16_t address = 0;   // the instruction the outcome is about (for Returned: the ret)
    std::string instruction;     // that instruction as the listing shows it ("b_call(_GetKey)")
    std::string message;         // the whole line in plain words, address and instruction included
    std::uint64_t tStates = 0;   // since the program started
    double seconds() const { return static_cast<double>(tStates) / ClockHz; }
    bool finished() const { return stop != Stop::None && stop != Stop::Breakpoint; }
};

// Something worth saying that does not stop the run: the program writes into
// its own code (self-modifying code, or a pointer gone wrong). The first of
// each kind at each address.
struct Note {
    std::uint16_t address = 0; // the instruction that did it
    std::string message;
};

// One instruction as --trace prints it: before it runs.
struct TraceLine {
    std::uint16_t address = 0;
    std::vector<std::uint8_t> bytes;
    std::string instruction; // as the listing shows it; a native ROM routine is named ("_PutS (native)")
};

// The LCD as the user sees it: 96×64 pixels (the controller's RAM seen
// through its Z address), whether it is on, and its contrast (0–63).
struct Screen {
    std::array<std::uint8_t, ScreenWidth * ScreenHeight / 8> pixels{}; // row-major, 12 bytes a row, bit 7 leftmost
    bool on = true;
    std::uint8_t contrast = 0x2F;
    bool pixel(int x, int y) const { return (pixels[static_cast<std::size_t>(y * 12 + x / 8)] >> (7 - x % 8)) & 1; }
};

class Simulator {
public:
    // tables name the instructions in messages and traces, as the listing does;
    // they must outlive the simulator.
    explicit Simulator(const ProgramTables& tables);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Puts the program's bytes (those after BBh 6Dh) at 9D95h and sets the
    // calculator up as Asm( leaves it; variables set by setVariable() stay,
    // keys held stay held, queued presses go.
    // False with why when the program does not fit below C000h or is empty.
    bool load(std::span<const std::uint8_t> program, std::string& problem);
    // Starts the loaded program again from the beginning (as load() does).
    void restart();

    // Presets a variable as --var does: "A"–"Z", "theta", "Ans" = a real
    // ("5", "-2.5", "1E10"); "Str0"–"Str9" = text in quotes or bare. Empty on
    // success, else why not. Takes effect at the next load()/restart().
    std::string setVariable(std::string_view name, std::string_view value);

    // The calculator time the whole run may take (--seconds), in T-states from
    // the program's start; reaching it ends the run with OutOfTime (or
    // WaitingForKey when it was reading the keypad for a key). None by default.
    void setTimeLimit(std::uint64_t totalTStates);

    // Runs until an outcome, a breakpoint, or maxTStates more T-states (Stop::None).
    // After a finished outcome, run() returns it again without running;
    // WaitingForKey is the exception: once a key comes, run() goes on.
    Outcome run(std::uint64_t maxTStates);
    // Runs one instruction (a whole native ROM routine counts as one).
    Outcome step();
    // The last outcome (Stop::None before any run).
    const Outcome& outcome() const;
    std::uint64_t tStates() const;

    // Called with each instruction before it runs, when set (slows the run).
    void setTrace(std::function<void(const TraceLine&)> trace);

    void addBreakpoint(std::uint16_t address);
    void removeBreakpoint(std::uint16_t address);
    void clearBreakpoints();

    Registers registers() const;
    std::uint8_t read(std::uint16_t address) const;
    // The instruction at address as the listing shows it, and its length (0 when it does not decode).
    std::pair<std::string, int> instructionAt(std::uint16_t address) const;
    const std::vector<Note>& notes() const;

    Screen screen() const;
    // The home screen's 8 lines as the large-font calls left them: UTF-8, trailing blanks cut.
    std::vector<std::string> homeText() const;

    // A key held down (the window) and let go; ON included.
    void pressKey(Key key);
    void releaseKey(Key key);
    // A key pressed once when the program next waits for or reads a key (--keys).
    void queueKey(Key key);
    std::size_t queuedKeys() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The screen as a PNG (96×64 scaled by scale, dark pixels on the LCD's
// grey-green, blank when the display is off).
std::vector<std::uint8_t> screenPng(const Screen& screen, int scale);

} // namespace quorvel::simulator
