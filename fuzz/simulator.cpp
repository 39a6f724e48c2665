// Random and mutated programs on the simulator for a bounded time: every run
// ends with a stated reason, and nothing a program does reaches past the
// simulated calculator. The first byte says how many keys are queued, the
// next bytes which; the rest is the program.

#include "checks.h"
#include "simulator/simulator.h"

using namespace quorvel;
using namespace quorvel::simulator;

namespace {

// About 50 ms of calculator time: long enough for loops, interrupts and ROM
// calls, short enough for thousands of runs a second.
constexpr std::uint64_t Budget = ClockHz / 20;

void checkOutcome(const Outcome& outcome)
{
    QUORVEL_CHECK(!outcome.message.empty());
    QUORVEL_CHECK((outcome.stop == Stop::Fault) == (outcome.fault != Fault::None));
    QUORVEL_CHECK(outcome.message.find('\n') == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t keyCount = std::min<std::size_t>(data[0] % 8, size - 1);
    std::vector<Key> keys;
    for (std::size_t i = 0; i < keyCount; ++i)
        keys.push_back(static_cast<Key>(data[1 + i] % 0x41));
    std::vector<std::uint8_t> program(data + 1 + keyCount, data + size);
    if (program.size() > MaxProgramSize)
        program.resize(MaxProgramSize);

    static Simulator* const calculator = new Simulator(fuzzing::realTables());
    std::string problem;
    if (!calculator->load(program, problem)) {
        QUORVEL_CHECK(program.empty() && !problem.empty());
        return 0;
    }
    for (const Key key : keys)
        calculator->queueKey(key);
    calculator->setTimeLimit(Budget);
    // In slices, as the window runs it, with a step between.
    Outcome outcome = calculator->run(Budget / 3);
    if (!outcome.finished())
        outcome = calculator->step();
    for (int slice = 0; slice < 4 && !outcome.finished(); ++slice)
        outcome = calculator->run(Budget / 3);
    QUORVEL_CHECK(outcome.finished());
    checkOutcome(outcome);
    QUORVEL_CHECK(calculator->tStates() <= Budget + 200'000); // a native routine's time may pass the limit once
    for (const Note& note : calculator->notes())
        QUORVEL_CHECK(!note.message.empty());
    QUORVEL_CHECK(calculator->homeText().size() == TextRows);
    const Registers registers = calculator->registers();
    (void)calculator->instructionAt(registers.pc);
    (void)calculator->screen();
    return 0;
}
