/*
 * Drives the simulator for the window. load and restart leave it Paused; run, the three steps and
 * tick move it on; settle turns each simulator Outcome into a status. A step over or out sets
 * goal_ and then spends budgets of T-states through advance in runOver or runOut, so one goal can
 * span many ticks until the routine comes back. begin snapshots the registers for the change
 * marks, and changed_ is raised for takeChange to report once. Keys from keyDown and keyUp stay
 * pressed for at least KeyHoldTStates of simulated time, and releaseDueKeys lets them go on later
 * ticks.
 */
#include "debugger/run_control.h"
#include "core/platform.h"

#include "debugger/watch.h"

#include <algorithm>
#include <chrono>

namespace quorvel::debugger {

using simulator::Outcome;
using simulator::Stop;


// The simulator is built on the same tables that tables_ refers to.
RunControl::RunControl(const ProgramTables& tables) : tables_(tables), simulator_(tables) {}

bool RunControl::load(std::span<const std::uint8_t> program, std::string& problem)
{
    held_.clear();
    // A refused program leaves the control Empty, where run, restart and the steps all do nothing
    // until a load succeeds.
    if (!simulator_.load(program, problem)) {
        status_ = Status::Empty;
        outcome_ = {};
        changed_ = true;
        return false;
    }
    // The user's breakpoints carry over to the newly loaded program: the simulator's are cleared
    // and set again from breakpoints_.
    simulator_.clearBreakpoints();
    for (const std::uint16_t address : breakpoints_)
        simulator_.addBreakpoint(address);
    // SP as the OS handed it over: the stack view stops at this word and names it the return to
    // the OS.
    initialSp_ = simulator_.registers().sp;
    before_ = simulator_.registers();
    outcome_ = {};
    goal_ = Goal::None;
    status_ = Status::Paused;
    // With started_ false, a breakpoint on the first instruction stops the first run at once
    // instead of being stepped off.
    started_ = false;
    changed_ = true;
    return true;
}

// Unlike load, restart goes on to run: it stops straight away only if a breakpoint sits on the
// first instruction.
void RunControl::restart()
{
    if (status_ == Status::Empty)
        return;
    held_.clear();
    simulator_.restart();
    initialSp_ = simulator_.registers().sp;
    outcome_ = {};
    goal_ = Goal::None;
    status_ = Status::Paused;
    started_ = false;
    run();
}

std::uint16_t RunControl::pc() const { return simulator_.registers().pc; }

bool RunControl::takeChange()
{
    // Reading clears the flag, so each change is reported once.
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

void RunControl::begin()
{
    // Marks from here on show what this run or step changed, and started_ makes a later run step
    // off a breakpoint at pc.
    before_ = simulator_.registers();
    started_ = true;
    changed_ = true;
}

void RunControl::run()
{
    if (status_ != Status::Paused)
        return;
    goal_ = Goal::None;
    // The outcome is made to look like a Breakpoint stop at pc while the status stays Paused;
    // started_ is set, so the next run steps off it.
    if (!started_ && breakpoints_.count(pc())) {
        // Stopped at once; the next run goes on from here.
        started_ = true;
        outcome_ = {};
        outcome_.stop = Stop::Breakpoint;
        outcome_.address = pc();
        outcome_.instruction = simulator_.instructionAt(pc()).first;
        changed_ = true;
        return;
    }
    begin();
    status_ = Status::Running;
    // Without this, the first slice would stop at once on the breakpoint it is standing on.
    leaveBreakpoint();
}

void RunControl::pause()
{
    if (!running())
        return;
    goal_ = Goal::None;
    pauseHere();
}

// Steps at most 8 instructions while pc is below RamStart. A stop other than a breakpoint (end,
// wait for a key) returns with the status settle gave it and skips the Paused below; a breakpoint
// ends the loop and is Paused.
void RunControl::pauseHere()
{
    // The ROM has no instructions of the program's to stop at: what happens
    // there (a fixed ROM routine, the return to the OS) runs on at once.
    for (int i = 0; i < 8 && pc() < platform::RamStart; ++i) {
        const Outcome outcome = simulator_.step();
        if (outcome.stop != Stop::None) {
            settle(outcome);
            if (outcome.stop != Stop::Breakpoint)
                return;
            break;
        }
    }
    status_ = Status::Paused;
    changed_ = true;
}

void RunControl::stepInto()
{
    if (status_ != Status::Paused)
        return;
    begin();
    goal_ = Goal::None;
    const Outcome outcome = simulator_.step();
    settle(outcome);
    // One instruction that leaves the program running or waiting becomes a pause; pauseHere also
    // carries it out of a ROM routine.
    if (status_ == Status::Running || status_ == Status::Waiting)
        pauseHere();
}

void RunControl::stepOver()
{
    if (status_ != Status::Paused)
        return;
    const auto facts = factsAt(simulator_, tables_.commands, pc());
    // Only a call or rst that decodes is stepped over; any other instruction, or bytes that decode
    // to nothing, is a plain step into.
    const bool call = facts && (facts->flow == Flow::Call || facts->flow == Flow::Restart);
    if (!call) {
        stepInto();
        return;
    }
    begin();
    // E.g. a 3-byte call at 9D95h sets the goal to 9D98h. goalSp_ is SP before the call, so a
    // deeper recursive return to the same address, which finds SP lower, is not taken as ours.
    goalAddress_ = static_cast<std::uint16_t>(pc() + facts->length);
    goalSp_ = simulator_.registers().sp;
    settle(simulator_.step());
    if (status_ != Status::Running && status_ != Status::Waiting)
        return;
    const simulator::Registers now = simulator_.registers();
    // Landing on the goal with SP not lowered means the call was not taken or ran whole as a
    // native routine.
    if (now.pc == goalAddress_ && now.sp >= goalSp_) {
        pauseHere(); // a call not taken, or a routine run natively
        return;
    }
    goal_ = Goal::Over;
    status_ = Status::Running;
    // A short routine is over at once; a long one goes on in slices.
    advance(simulator::ClockHz / 10);
}

void RunControl::stepOut()
{
    if (status_ != Status::Paused)
        return;
    begin();
    // The routine is left when a return instruction puts SP above this value.
    goalSp_ = simulator_.registers().sp;
    goal_ = Goal::Out;
    status_ = Status::Running;
    advance(simulator::ClockHz / 10);
}

bool RunControl::leaveBreakpoint()
{
    // True with nothing to do; otherwise one step is taken, and the result is whether the program
    // still runs after it.
    if (!breakpoints_.count(pc()))
        return true;
    settle(simulator_.step());
    return running();
}

void RunControl::tick(double elapsedSeconds, double sliceSeconds)
{
    // Done even when not running, so keys let go after a pause or the end are released at once.
    releaseDueKeys();
    if (!running())
        return;
    if (speed_ != Speed::Unlimited) {
        // Elapsed time is clamped to 0 to 0.1 s so a late timer does not run a long burst: 0.016 s
        // gives 0.016 × ClockHz T-states, four times that at Fast.
        const double seconds = std::clamp(elapsedSeconds, 0.0, 0.1) * (speed_ == Speed::Fast ? 4.0 : 1.0);
        advance(static_cast<std::uint64_t>(seconds * simulator::ClockHz));
        return;
    }
    // As fast as possible, yet back to the window within the slice.
    const auto start = std::chrono::steady_clock::now();
    const auto slice = std::chrono::duration<double>(sliceSeconds);
    do {
        // Chunks of ClockHz / 100 with the wall clock checked between them, so a slice can overrun
        // sliceSeconds by one chunk; a program that starts waiting for a key ends the loop, as
        // does any non-Running status.
        advance(simulator::ClockHz / 100);
        releaseDueKeys();
    } while (status_ == Status::Running && std::chrono::steady_clock::now() - start < slice);
}

void RunControl::advance(std::uint64_t budget)
{
    switch (goal_) {
    case Goal::None: runFreely(budget); break;
    case Goal::Over: runOver(budget); break;
    case Goal::Out: runOut(budget); break;
    }
}

void RunControl::runFreely(std::uint64_t budget) { settle(simulator_.run(budget)); }

void RunControl::runOver(std::uint64_t budget)
{
    // The budget counts the simulator's T-states, not calls.
    const std::uint64_t start = simulator_.tStates();
    // The place after the call stops the run however the routine gets back
    // there; the stack pointer tells its return from a deeper one (recursion).
    const bool ours = !breakpoints_.count(goalAddress_);
    // The temporary breakpoint is added only where the user has none, and removed below only if
    // the user still has none there.
    if (ours)
        simulator_.addBreakpoint(goalAddress_);
    while (goal_ == Goal::Over) {
        const std::uint64_t used = simulator_.tStates() - start;
        if (used >= budget)
            break;
        const Outcome outcome = simulator_.run(budget - used);
        const simulator::Registers now = simulator_.registers();
        // At the goal with SP at or above goalSp_, the routine has returned to its call. Lower SP
        // is a deeper return to the same address: step off it and go on.
        if (outcome.stop == Stop::Breakpoint && now.pc == goalAddress_) {
            if (now.sp >= goalSp_) {
                goal_ = Goal::None;
                outcome_ = outcome;
                pauseHere();
                break;
            }
            settle(simulator_.step());
            if (!running())
                break;
            continue;
        }
        if (outcome.stop == Stop::Breakpoint)
            goal_ = Goal::None; // the user's breakpoint inside the routine
        // Other stops (budget spent, a wait, an end) go to settle; a Stop::None keeps goal_ Over,
        // so the next tick resumes here.
        settle(outcome);
        break;
    }
    if (ours && !breakpoints_.count(goalAddress_))
        simulator_.removeBreakpoint(goalAddress_);
}

void RunControl::runOut(std::uint64_t budget)
{
    // One instruction at a time, so that each return can be seen as it happens.
    const std::uint64_t start = simulator_.tStates();
    while (simulator_.tStates() - start < budget) {
        const auto facts = factsAt(simulator_, tables_.commands, pc());
        // Read before the step, since afterwards pc is already at the return's target.
        const bool returns = facts && facts->flow == Flow::Return;
        const Outcome outcome = simulator_.step();
        settle(outcome);
        if (!running() || outcome.stop == Stop::Breakpoint)
            return;
        // E.g. step out with SP at FFF0h: an inner call and its return bring SP back to FFF0h, not
        // above; the routine's own return pops that word and leaves FFF2h.
        if (returns && simulator_.registers().sp > goalSp_) {
            goal_ = Goal::None;
            pauseHere();
            return;
        }
        // A breakpoint on the way stops the step out there.
        if (breakpoints_.count(pc())) {
            goal_ = Goal::None;
            pauseHere();
            return;
        }
    }
}

void RunControl::settle(const Outcome& outcome)
{
    // outcome_ is always replaced. Stop::None and a wait keep goal_, so a step over or out goes
    // on; a breakpoint and each way of ending clear it.
    outcome_ = outcome;
    Status status = status_;
    switch (outcome.stop) {
    case Stop::None: status = Status::Running; break;
    case Stop::Breakpoint:
        goal_ = Goal::None;
        status = Status::Paused;
        break;
    case Stop::WaitingForKey: status = Status::Waiting; break;
    case Stop::Returned:
    case Stop::OutOfTime:
    case Stop::Fault:
        goal_ = Goal::None;
        status = Status::Finished;
        break;
    }
    // changed_ is raised only when the status really changes.
    if (status != status_) {
        status_ = status;
        changed_ = true;
    }
}

void RunControl::setBreakpoints(const std::set<std::uint16_t>& addresses)
{
    // Only the difference reaches the simulator: removed addresses first, then new ones.
    for (const std::uint16_t address : breakpoints_)
        if (!addresses.count(address))
            simulator_.removeBreakpoint(address);
    for (const std::uint16_t address : addresses)
        if (!breakpoints_.count(address))
            simulator_.addBreakpoint(address);
    breakpoints_ = addresses;
}

void RunControl::keyDown(simulator::Key key)
{
    // A key still down and not yet let go is ignored, so key repeat does not add entries; one let
    // go but not yet due gets a second entry and is pressed again.
    for (HeldKey& held : held_)
        if (held.key == key && !held.released)
            return;
    held_.push_back({key, simulator_.tStates()});
    simulator_.pressKey(key);
}

void RunControl::keyUp(simulator::Key key)
{
    // Only marked here; the simulator lets the key go once it is due.
    for (HeldKey& held : held_)
        if (held.key == key)
            held.released = true;
    releaseDueKeys();
}

void RunControl::typeKeys(const std::vector<simulator::Key>& keys)
{
    // Queued in the simulator rather than held, unlike keyDown.
    for (const simulator::Key key : keys)
        simulator_.queueKey(key);
}

void RunControl::releaseDueKeys()
{
    const std::uint64_t now = simulator_.tStates();
    std::erase_if(held_, [&](const HeldKey& held) {
        // A program that does not run (paused, finished) reads no keys: let go at once.
        const bool due = held.released && (now - held.since >= KeyHoldTStates || !running());
        if (due)
            simulator_.releaseKey(held.key);
        return due;
    });
}

} // namespace quorvel::debugger
