#pragma once

// Running a program in the calculator window without the window: run and
// pause, the speed, stepping into, over and out of routines, breakpoints, the
// keys the user presses, and the registers as they were before the last run
// or step (to mark what changed). The window calls tick() from a timer, so a
// run goes on in slices and the window answers between them.

#include "core/program_tables.h"
#include "simulator/simulator.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace quorvel::debugger {

enum class Speed : std::uint8_t {
    Calculator, // 6 MHz, as the calculator runs
    Fast,       // 4× the calculator
    Unlimited,  // as fast as the PC runs it, the window still answering between slices
};

class RunControl {
public:
    enum class Status : std::uint8_t {
        Empty,    // no program loaded
        Paused,   // stopped before an instruction: at the start, a breakpoint, after a step or a pause
        Running,  // going on at each tick (a step over or out included)
        Waiting,  // running, and the program waits for a key
        Finished, // it returned or faulted: outcome() says which; restart() runs it again
    };

    // tables name instructions and tell calls from other instructions; they
    // must outlive this.
    explicit RunControl(const ProgramTables& tables);

    // Loads a program (the bytes after BBh 6Dh) paused at its first
    // instruction; false with why when the simulator refuses it.
    bool load(std::span<const std::uint8_t> program, std::string& problem);
    // The program from its start again, running.
    void restart();

    void run();
    void pause();
    // The next instruction (a native ROM routine whole).
    void stepInto();
    // The next instruction; a call or rst runs until it comes back.
    void stepOver();
    // Runs until the routine it is in returns to its caller.
    void stepOut();

    // One slice of a run, for elapsedSeconds of the PC's time since the last:
    // as many T-states as the speed gives (at most 0.1 s of them), or for
    // Unlimited as many as run in about sliceSeconds. Does nothing unless running.
    void tick(double elapsedSeconds, double sliceSeconds = 0.008);

    Status status() const { return status_; }
    bool running() const { return status_ == Status::Running || status_ == Status::Waiting; }
    void setSpeed(Speed speed) { speed_ = speed; }
    Speed speed() const { return speed_; }

    // The simulator's last outcome: what the window's bar says when the run ends.
    const simulator::Outcome& outcome() const { return outcome_; }
    // The address of the instruction about to run.
    std::uint16_t pc() const;
    // The registers when the last run or step began: those that differ now changed.
    const simulator::Registers& registersBefore() const { return before_; }
    // SP as the program got it from the OS: the word there returns to the OS.
    std::uint16_t initialStackPointer() const { return initialSp_; }
    // Whether status or outcome changed since the last call (the window shows it then).
    bool takeChange();

    void setBreakpoints(const std::set<std::uint16_t>& addresses);
    const std::set<std::uint16_t>& breakpoints() const { return breakpoints_; }

    // A calculator key held down and let go (the keypad, a PC key held). A
    // key let go before the calculator has run keyHoldTStates since it went
    // down is let go then, so that a quick click still reaches a program that
    // reads the keypad now and then.
    void keyDown(simulator::Key key);
    void keyUp(simulator::Key key);
    // Keys typed one after the other (ALPHA and a letter's key): each pressed
    // once when the program next reads a key.
    void typeKeys(const std::vector<simulator::Key>& keys);
    static constexpr std::uint64_t KeyHoldTStates = simulator::ClockHz / 20;

    const ProgramTables& tables() const { return tables_; }
    simulator::Simulator& simulator() { return simulator_; }
    const simulator::Simulator& simulator() const { return simulator_; }

private:
    enum class Goal : std::uint8_t { None, Over, Out };

    // Runs up to budget T-states toward the goal, then sets status and outcome.
    void advance(std::uint64_t budget);
    void runFreely(std::uint64_t budget);
    void runOver(std::uint64_t budget);
    void runOut(std::uint64_t budget);
    // Off a breakpoint the run stopped at, so that going on does not stop there again.
    bool leaveBreakpoint();
    void settle(const simulator::Outcome& outcome);
    void pauseHere();
    void begin();
    void releaseDueKeys();

    const ProgramTables& tables_;
    simulator::Simulator simulator_;
    Status status_ = Status::Empty;
    Speed speed_ = Speed::Calculator;
    simulator::Outcome outcome_;
    simulator::Registers before_;
    std::uint16_t initialSp_ = 0;
    std::set<std::uint16_t> breakpoints_;
    Goal goal_ = Goal::None;
    std::uint16_t goalAddress_ = 0;
    std::uint16_t goalSp_ = 0;
    bool changed_ = false;
    // The program has run since it was loaded or restarted: going on from a
    // breakpoint here steps off it first; before that, a breakpoint on the
    // first instruction stops the run at once.
    bool started_ = false;
    struct HeldKey {
        simulator::Key key;
        std::uint64_t since; // T-states when it went down
        bool released = false;
    };
    std::vector<HeldKey> held_;
};

} // namespace quorvel::debugger
