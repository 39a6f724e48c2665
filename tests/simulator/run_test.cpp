// How runs end: the outcomes, one fault of each kind with its message, and
// the window's controls (step, breakpoints, registers, keys held, variables).

#include "simulator_support.h"

#include <gtest/gtest.h>

namespace quorvel::simulator {
namespace {

// Each body gets "\n ret" appended and loads at 9D95h, and the address is the instruction the
// message blames. di is one byte, so halt sits at 9D96h, and three 3-byte b_calls put _FPDiv at
// 9D9Bh.
TEST(Run, EachFaultSaysWhereAndWhyInPlainWords)
{
    // In the stack case, ld sp,end+2 takes 3 bytes and end falls at 9D9Ah, so SP starts at 9D9Ch.
    // The first push, at 9D98h, drops SP to 9D9Ah and writes over the appended ret.
    const struct {
        const char* body;
        Fault fault;
        std::uint16_t address;
        const char* message; // the whole line
    } faults[] = {
        {" jp $C000", Fault::ExecutesAboveC000, 0x9D95,
         "crash at C000h: the program runs code at C000h or above (it got there from 9D95h (jp C000h)); the "
         "calculator resets here: RAM is cleared"},
        {" jp $1234", Fault::JumpIntoRom, 0x9D95,
         "crash at 9D95h (jp 1234h): it jumps into ROM at 1234h, where no routine Quorvel provides is; the "
         "calculator would run whatever is there"},
        {" call _ClrLCDFull", Fault::JumpIntoRom, 0x9D95,
         "crash at 9D95h (call 4540h): it jumps into ROM at 4540h, the entry point of _ClrLCDFull, which programs "
         "reach only through b_call: another Flash page is there when a program runs"},
        {" rst 00h", Fault::Reset, 0x9D95,
         "crash at 9D95h (rst 00H): it goes to 0000h, where the calculator starts cold: RAM is cleared"},
        {" di\n halt", Fault::HaltWithInterruptsOff, 0x9D96,
         "freeze at 9D96h (halt): halt with interrupts off: nothing can wake the CPU, and the calculator freezes "
         "until its batteries come out"},
        {" ld sp,end+2\n push hl\n push hl\nend:", Fault::StackIntoProgram, 0x9D98,
         "crash at 9D98h (push hl): the stack has grown down into the program's own bytes (SP = 9D9Ah)"},
        {"deeper:\n call deeper", Fault::StackOverflow, 0x9D95,
         "crash at 9D95h (call 9D95h): the stack has grown past its 400 bytes (SP = FE6Eh) into the symbol table: "
         "the calculator's variables are overwritten"},
        {" pop hl\n ret", Fault::UnbalancedReturn, 0x9D96,
         "crash at 9D96h (ret): this ret goes to 2F5Ah in ROM, not back to the OS: the stack was left unbalanced "
         "(a push without its pop, or a pop too many)"},
        {" bcall(_DispEOL)", Fault::UnprovidedRomCall, 0x9D95,
         "stopped at 9D95h (b_call(_DispEOL)): _DispEOL (45A6h) is not provided by Quorvel's simulator, so the run "
         "cannot go on"},
        {" bcall(_OP1Set0)\n bcall(_OP2Set0)\n bcall(_FPDiv)", Fault::OsError, 0x9D9B,
         "error at 9D9Bh (b_call(_FPDiv)): _FPDiv stops the program with ERR:DIVIDE BY 0"},
    };
    // A fresh simulation per case; the stop, fault, address and whole message must all match.
    for (const auto& f : faults) {
        const Ran ran = runBytes(program(std::string(f.body) + "\n ret"));
        EXPECT_EQ(ran.outcome.stop, Stop::Fault) << f.body;
        EXPECT_EQ(ran.outcome.fault, f.fault) << f.body;
        EXPECT_EQ(ran.outcome.address, f.address) << f.body;
        EXPECT_EQ(ran.outcome.message, f.message) << f.body;
    }
}

TEST(Run, ReturnWaitAndTimeAreOutcomesToo)
{
    // ld b,10 and djnz take 2 bytes each, so ret is at 9D99h, the address the outcome reports.
    const Ran returned = runBytes(program(" ld b,10\nloop: djnz loop\n ret"));
    EXPECT_EQ(returned.outcome.stop, Stop::Returned);
    EXPECT_EQ(returned.outcome.address, 0x9D99);
    // ld b 7, djnz 9×13 + 8, ret 10: the T-states the Z80 takes.
    EXPECT_EQ(returned.outcome.tStates, 7u + 9 * 13 + 8 + 10);
    EXPECT_EQ(returned.outcome.message, "returned to the OS after 0.0000 seconds (142 T-states)");

    // 0.5 limits the run's simulated time, and jr FEh jumps back to itself forever.
    const Ran spinning = runBytes(program("loop: jr loop"), {}, 0.5);
    EXPECT_EQ(spinning.outcome.stop, Stop::OutOfTime);
    EXPECT_EQ(spinning.outcome.message.rfind("still running after 0.50", 0), 0u) << spinning.outcome.message;
    EXPECT_NE(spinning.outcome.message.find("at 9D95h (jr FEh)"), std::string::npos) << spinning.outcome.message;

    // With no key queued, a loop polling _GetCSC is recognised as waiting for a key rather than as
    // running out of time.
    const Ran polling = runBytes(program("loop: bcall(_GetCSC)\n or a\n jr z,loop\n ret"), {}, 0.5);
    EXPECT_EQ(polling.outcome.stop, Stop::WaitingForKey);
    EXPECT_NE(polling.outcome.message.find("it keeps reading the keypad and no key comes"), std::string::npos)
        << polling.outcome.message;

    const Ran waiting = runBytes(program(" bcall(_GetKey)\n ret"));
    EXPECT_EQ(waiting.outcome.stop, Stop::WaitingForKey);
    EXPECT_EQ(waiting.outcome.message.rfind("waiting for a key at 9D95h (b_call(_GetKey))", 0), 0u);
    // A key then lets the same run go on.
    waiting->queueKey(Key::Enter);
    // ~0ull is the largest argument run accepts, so the resumed run goes until the program stops.
    EXPECT_EQ(waiting->run(~0ull).stop, Stop::Returned);
}

TEST(Run, WritingIntoItsOwnCodeIsANoteNotAStop)
{
    // ld a takes 2 bytes and ld (patch),a takes 3, putting patch at 9D9Ah. C9h is the Z80 ret
    // opcode, so the nop becomes ret and the program returns there, leaving one note about the
    // write.
    const Ran ran = runBytes(program(" ld a,$C9\n ld (patch),a\npatch: nop\n ret"));
    EXPECT_EQ(ran.outcome.stop, Stop::Returned);
    ASSERT_EQ(ran->notes().size(), 1u);
    EXPECT_EQ(ran->notes()[0].message, "note at 9D97h (ld (9D9Ah),a): the program writes into its own code, at 9D9Ah");
}

TEST(Run, StepBreakpointsAndRegistersForTheWindow)
{
    Simulator calculator(testTables());
    std::string problem;
    ASSERT_TRUE(calculator.load(program(" ld a,5\n ld hl,$1234\n scf\n inc a\n ret"), problem));
    const Registers start = calculator.registers();
    // A loaded program starts at ProgramStart with IY at 89F0h, interrupt mode 1 and interrupts
    // enabled.
    EXPECT_EQ(start.pc, ProgramStart);
    EXPECT_EQ(start.iy, 0x89F0);
    EXPECT_EQ(start.interruptMode, 1);
    EXPECT_TRUE(start.iff1);
    // One step runs ld a,5, which is two bytes, so PC moves to 9D97h.
    EXPECT_EQ(calculator.step().stop, Stop::None);
    EXPECT_EQ(calculator.registers().af >> 8, 5);
    EXPECT_EQ(calculator.registers().pc, 0x9D97);
    // ld hl (3 bytes) at 9D97h and scf at 9D9Ah put inc a at 9D9Bh. The run stops before inc a,
    // with HL and carry already set.
    calculator.addBreakpoint(0x9D9B);
    const Outcome stopped = calculator.run(1'000'000);
    EXPECT_EQ(stopped.stop, Stop::Breakpoint);
    EXPECT_EQ(stopped.message, "breakpoint at 9D9Bh (inc a)");
    EXPECT_EQ(calculator.registers().hl, 0x1234);
    EXPECT_TRUE(Flags::of(static_cast<std::uint8_t>(calculator.registers().af)).carry);
    EXPECT_EQ(calculator.instructionAt(0x9D97), (std::pair<std::string, int>{"ld hl,1234h", 3}));
    // Going on from a breakpoint runs its instruction.
    EXPECT_EQ(calculator.run(1'000'000).stop, Stop::Returned);
    // A was 5, and inc a has now run once.
    EXPECT_EQ(calculator.registers().af >> 8, 6);

    // A breakpoint a loop comes back to stops it each time round.
    ASSERT_TRUE(calculator.load(program(" ld b,3\nloop: inc c\n djnz loop\n ret"), problem));
    // inc c follows the 2-byte ld b,3. djnz goes round three times, so the breakpoint is hit three
    // times before the ret.
    calculator.addBreakpoint(0x9D97);
    int stops = 0;
    while (calculator.run(1'000'000).stop == Stop::Breakpoint)
        ++stops;
    EXPECT_EQ(stops, 3);
    // outcome() gives the last run's result, the return that ended the while loop.
    EXPECT_EQ(calculator.outcome().stop, Stop::Returned);
    calculator.clearBreakpoints();
    ASSERT_TRUE(calculator.load(program(" ld a,5\n ld hl,$1234\n scf\n inc a\n ret"), problem));
    // restart() puts PC back at ProgramStart. run(3) then stops with Stop::None because the slice
    // ran out before the program ended.
    calculator.restart();
    EXPECT_EQ(calculator.registers().pc, ProgramStart);
    EXPECT_EQ(calculator.run(3).stop, Stop::None) << "a slice ends with the program still running";
}

TEST(Run, TheTimerInterruptsAtTheOsRateAndTracesNameNativeRoutines)
{
    // 118 halts take about a second at 118 Hz.
    const Ran ran = runBytes(program(" ld b,118\nloop: halt\n djnz loop\n ret"));
    EXPECT_EQ(ran.outcome.stop, Stop::Returned);
    EXPECT_NEAR(ran.outcome.seconds(), 1.0, 0.02);

    Simulator calculator(testTables());
    std::string problem;
    ASSERT_TRUE(calculator.load(program(" bcall(_HomeUp)\n ret"), problem));
    std::vector<std::string> lines;
    // The trace collects each line's instruction text: the b_call itself, a line for the native
    // routine behind it, the program's ret, and a final line for the OS.
    calculator.setTrace([&](const TraceLine& line) { lines.push_back(line.instruction); });
    calculator.run(~0ull);
    EXPECT_EQ(lines, (std::vector<std::string>{"b_call(_HomeUp)", "(b_call: _HomeUp, native)", "ret",
                                               "(the OS: the program has returned)"}));
}

TEST(Run, AnImTwoHandlerMayChainToTheOsHandler)
{
    // The handler counts in (9A99h) and goes on to the OS's handler, at 0038h
    // with the registers as they were, or at 003Ah after its own ex af,af' and exx.
    for (const char* chain : {" pop af\n jp $0038", " pop af\n ex af,af'\n exx\n jp $003A"}) {
        // The program fills 9900h–9A00h with 9Ah, so with I = 99h any vector byte leads to 9A9Ah,
        // where the handler is copied. It sets main B to 5 and shadow B to 7, then halts until the
        // handler has counted 5 interrupts. It goes back to im 1 before reading both B values.
        const Ran ran = runBytes(program(std::string(R"( di
 ld hl,$9900
 ld de,$9901
 ld bc,256
 ld (hl),$9A
 ldir
 ld hl,handler
 ld de,$9A9A
 ld bc,32
 ldir
 xor a
 ld ($9A99),a
 ld a,$99
 ld i,a
 im 2
 ld b,5
 exx
 ld b,7
 exx
 ei
wait:
 halt
 ld a,($9A99)
 cp 5
 jr c,wait
 im 1
 exx
 ld a,b
 exx
 ld (appBackUpScreen),a
 ld a,b
 ld (appBackUpScreen+1),a
 ret
handler:
 push af
 ld a,($9A99)
 inc a
 ld ($9A99),a
)") + chain));
        EXPECT_EQ(ran.outcome.stop, Stop::Returned) << chain << ": " << ran.outcome.message;
        // Five interrupts counted, the shadow B back at 7 after the exchanges, and the main B
        // still 5.
        EXPECT_EQ(ran->read(0x9A99), 5) << chain;
        EXPECT_EQ(ran->read(0x9872), 7) << chain << ": the shadow B is the program's again";
        EXPECT_EQ(ran->read(0x9873), 5) << chain;
    }
}

TEST(Run, PresetVariablesAndTheLoadLimits)
{
    Simulator calculator(testTables());
    // An empty string means the value was accepted. Names match regardless of case, as str1 shows,
    // and a string value is given in quotes.
    EXPECT_EQ(calculator.setVariable("X", "12.5"), "");
    EXPECT_EQ(calculator.setVariable("str1", "\"HI THERE\""), "");
    EXPECT_EQ(calculator.setVariable("Q1", "5"), "'Q1' is no variable --var sets (A-Z, theta, Ans, Str0-Str9)");
    EXPECT_EQ(calculator.setVariable("A", "five"), "'five' is not a number for A (such as 5, -2.5, 1E10)");
    std::string problem;
    ASSERT_TRUE(calculator.load(program(" bcall(_RclX)\n bcall(_Times2)\n bcall(_ConvOP1)\n ld (appBackUpScreen),de\n"
                                        " ld hl,str\n rst rMov9ToOP1\n bcall(_ChkFindSym)\n ex de,hl\n ld a,(hl)\n"
                                        " ld (appBackUpScreen+2),a\n ret\nstr: .db StrngObj,tVarStrng,tStr1,0,0,0,0,0,0"),
                                problem));
    EXPECT_EQ(calculator.run(~0ull).stop, Stop::Returned);
    // X = 12.5, doubled by _Times2 to 25, which _ConvOP1 leaves in DE; its low byte is at 9872h.
    EXPECT_EQ(calculator.read(0x9872), 25);
    // "HI THERE" is 8 characters.
    EXPECT_EQ(calculator.read(0x9874), 8) << "the string's size word";

    EXPECT_FALSE(calculator.load({}, problem));
    EXPECT_EQ(problem, "the program is empty");
    // MaxProgramSize is C000h − 9D95h = 8811 bytes, so one byte more is refused.
    EXPECT_FALSE(calculator.load(std::vector<std::uint8_t>(MaxProgramSize + 1, 0), problem));
    EXPECT_EQ(problem, "the program is 8812 bytes; at most 8811 fit between 9D95h and C000h, where the calculator "
                       "stops executing");
}

TEST(Run, KeysHeldDownReachTheKeypadPort)
{
    Simulator calculator(testTables());
    std::string problem;
    // Reads group 1 (ENTER is bit 0) into appBackUpScreen.
    ASSERT_TRUE(calculator.load(program(" ld a,$FD\n out (1),a\n nop\n in a,(1)\n ld (appBackUpScreen),a\n ret"), problem));
    // Writing FDh to port 1 selects one key group, and the read is active low: ENTER held clears
    // bit 0, giving FEh.
    calculator.pressKey(Key::Enter);
    calculator.pressKey(Key::Down); // another group: not seen
    EXPECT_EQ(calculator.run(~0ull).stop, Stop::Returned);
    EXPECT_EQ(calculator.read(0x9872), 0xFE);
    // With ENTER released and the run restarted, the same read gives FFh, with no key down.
    calculator.releaseKey(Key::Enter);
    calculator.restart();
    calculator.run(~0ull);
    EXPECT_EQ(calculator.read(0x9872), 0xFF);
    // keyNamed ignores case and accepts the sk prefix; an unknown name gives an empty result.
    EXPECT_EQ(keyNamed("2ND"), Key::Second);
    EXPECT_EQ(keyNamed("skEnter"), Key::Enter);
    EXPECT_EQ(keyNamed("math"), Key::Math);
    EXPECT_FALSE(keyNamed("Banana"));
}

} // namespace
} // namespace quorvel::simulator
