// Run control on the real simulator: stepping into, over and out of calls,
// breakpoints, speed, and the keys the window presses.

#include "debugger/run_control.h"

#include "programs.h"

#include <gtest/gtest.h>

namespace quorvel::debugger {
namespace {

using namespace testing_support;
using Status = RunControl::Status;
using simulator::Key;

class RunControlTest : public ::testing::Test {
protected:
    void load(const std::string& program)
    {
        std::string problem;
        ASSERT_TRUE(control.load(bytesOf(program), problem)) << problem;
        ASSERT_EQ(control.status(), Status::Paused);
        ASSERT_EQ(control.pc(), simulator::ProgramStart);
    }
    // Ticks as the window's timer does until the run stops or ticks run out.
    void tickUntilStopped(int ticks = 100)
    {
        for (int i = 0; i < ticks && control.status() == Status::Running; ++i)
            control.tick(0.016);
    }
    simulator::Registers registers() const { return control.simulator().registers(); }

    RunControl control{runTables()};
};

TEST_F(RunControlTest, StepsIntoOverAndOutOfCalls)
{
    load(Calls);
    // Over the call at Main: Sub and Inner run, and it stops after the call.
    control.stepOver();
    EXPECT_EQ(control.status(), Status::Paused);
    EXPECT_EQ(control.pc(), 0x9D98);
    EXPECT_EQ(registers().bc & 0xFF, 7);
    EXPECT_EQ(registers().de >> 8, 9);
    EXPECT_EQ(control.registersBefore().pc, 0x9D95);

    load(Calls);
    control.stepInto();
    EXPECT_EQ(control.pc(), 0x9D9D); // into Sub
    control.stepOver();              // ld c,7 is no call: one step
    EXPECT_EQ(control.pc(), 0x9D9F);
    control.stepInto();
    EXPECT_EQ(control.pc(), 0x9DA3); // into Inner
    control.stepOut();
    EXPECT_EQ(control.status(), Status::Paused);
    EXPECT_EQ(control.pc(), 0x9DA2); // back in Sub, after its call
    control.stepOut();
    EXPECT_EQ(control.pc(), 0x9D98); // back in Main
    control.stepOut();               // Main returns to the OS
    EXPECT_EQ(control.status(), Status::Finished);
    EXPECT_EQ(control.outcome().stop, simulator::Stop::Returned) << control.outcome().message;
}

TEST_F(RunControlTest, StopsAtBreakpointsAndGoesOnFromThem)
{
    control.setBreakpoints({0x9DA3, 0x9D9A});
    load(Calls);
    control.run();
    tickUntilStopped();
    EXPECT_EQ(control.status(), Status::Paused);
    EXPECT_EQ(control.pc(), 0x9DA3);
    EXPECT_EQ(control.outcome().stop, simulator::Stop::Breakpoint);
    // Going on does not stop at the same place again, but at the next.
    control.run();
    tickUntilStopped();
    EXPECT_EQ(control.pc(), 0x9D9A);
    control.setBreakpoints({});
    control.run();
    tickUntilStopped();
    EXPECT_EQ(control.status(), Status::Finished);

    // A breakpoint inside a routine stepped over stops the step there.
    control.setBreakpoints({0x9DA3});
    load(Calls);
    control.stepOver();
    EXPECT_EQ(control.status(), Status::Paused);
    EXPECT_EQ(control.pc(), 0x9DA3);
}

TEST_F(RunControlTest, RunsAsManyTStatesAsTheSpeedGives)
{
    load(Forever);
    control.run();
    const struct {
        Speed speed;
        double seconds;
        double calculatorSeconds;
    } cases[] = {
        {Speed::Calculator, 0.010, 0.010},
        {Speed::Fast, 0.010, 0.040},
        {Speed::Calculator, 5.0, 0.1}, // a stalled timer does not make up for lost time
    };
    for (const auto& c : cases) {
        control.setSpeed(c.speed);
        const std::uint64_t start = control.simulator().tStates();
        control.tick(c.seconds);
        const double ran = static_cast<double>(control.simulator().tStates() - start) / simulator::ClockHz;
        EXPECT_NEAR(ran, c.calculatorSeconds, 0.0005) << static_cast<int>(c.speed);
        EXPECT_EQ(control.status(), Status::Running);
    }
    control.setSpeed(Speed::Unlimited);
    const std::uint64_t start = control.simulator().tStates();
    control.tick(0.0, 0.001);
    EXPECT_GT(control.simulator().tStates(), start);
    control.pause();
    EXPECT_EQ(control.status(), Status::Paused);
    EXPECT_EQ(control.pc(), simulator::ProgramStart);
}

TEST_F(RunControlTest, TypedKeysReachGetKey)
{
    const struct {
        std::vector<Key> keys;
        bool typed; // typed as one PC key (a letter), else held and let go
        std::uint8_t code;
    } cases[] = {
        {{Key::K5}, false, 0x93},            // k5
        {{Key::Enter}, false, 0x05},         // kEnter
        {{Key::Alpha, Key::Math}, true, 0x9A}, // kCapA
    };
    for (const auto& c : cases) {
        load(OneKey);
        control.run();
        tickUntilStopped(5);
        ASSERT_EQ(control.status(), Status::Waiting) << control.outcome().message;
        if (c.typed) {
            control.typeKeys(c.keys);
        } else {
            control.keyDown(c.keys.front());
            control.keyUp(c.keys.front());
        }
        for (int i = 0; i < 20 && control.running(); ++i)
            control.tick(0.016);
        EXPECT_EQ(control.status(), Status::Finished) << control.outcome().message;
        EXPECT_EQ(control.simulator().read(0x9872), c.code);
    }
}

TEST_F(RunControlTest, AQuickClickIsHeldLongEnoughForAProgramReadingTheKeypad)
{
    load(ArrowPoll);
    control.run();
    control.tick(0.016);
    EXPECT_EQ(control.status(), Status::Running); // no key yet
    control.keyDown(Key::Up);
    control.keyUp(Key::Up); // let go before the program has run at all
    tickUntilStopped(5);
    EXPECT_EQ(control.status(), Status::Finished) << control.outcome().message;
    EXPECT_EQ(control.simulator().read(0x9872), 0xF7); // bit 3: UP
}

TEST_F(RunControlTest, RefusesAProgramTheSimulatorCannotLoad)
{
    std::string problem;
    EXPECT_FALSE(control.load({}, problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(control.status(), Status::Empty);
    control.run(); // nothing to run: nothing happens
    control.tick(0.016);
    EXPECT_EQ(control.status(), Status::Empty);
}

} // namespace
} // namespace quorvel::debugger
