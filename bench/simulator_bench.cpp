// The simulator's speed: a tight loop run headless against bare libz80ex
// stepping the same bytes in the same process (the simulator's checks around
// each instruction are what the ratio measures), and a whole run of a program
// that fills the home screen with text beside the decompile of the same bytes.

#include "core/executable_folder.h"
#include "core/program_tables.h"
#include "decompiler/decompile.h"
#include "simulator/simulator.h"

#include <benchmark/benchmark.h>
#include <z80ex/z80ex.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <vector>

namespace quorvel::bench {
namespace {

using namespace quorvel::simulator;

const ProgramTables& tables()
{
    static const ProgramTables loaded = loadProgramTables(executableFolder());
    return loaded;
}

// di, then for ever: ld b,0 / djnz $ / inc hl / ld a,(hl) / add a,c / ld (de),a / jr back.
// Loads, stores, arithmetic and a counted loop, with interrupts off in both runs.
const std::vector<std::uint8_t> TightLoop = {0xF3, 0x06, 0x00, 0x10, 0xFE, 0x23, 0x7E, 0x81, 0x12, 0x18, 0xF7};
// About a second of calculator time a round.
constexpr std::uint64_t Slice = ClockHz;

void BM_TightLoopSimulator(benchmark::State& state)
{
    Simulator calculator(tables());
    std::string problem;
    calculator.load(TightLoop, problem);
    std::uint64_t done = 0;
    for (auto _ : state) {
        const std::uint64_t before = calculator.tStates();
        benchmark::DoNotOptimize(calculator.run(Slice));
        done += calculator.tStates() - before;
    }
    state.counters["Tstates/s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TightLoopSimulator)->Unit(benchmark::kMillisecond);

struct Bare {
    std::array<std::uint8_t, 0x10000> memory{};
    static Z80EX_BYTE read(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* user) { return static_cast<Bare*>(user)->memory[address]; }
    static void write(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* user)
    {
        static_cast<Bare*>(user)->memory[address] = value;
    }
    static Z80EX_BYTE in(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
    static void out(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
    static Z80EX_BYTE vector(Z80EX_CONTEXT*, void*) { return 0xFF; }
};

void BM_TightLoopBareZ80ex(benchmark::State& state)
{
    Bare bare;
    std::copy(TightLoop.begin(), TightLoop.end(), bare.memory.begin() + ProgramStart);
    Z80EX_CONTEXT* cpu = z80ex_create(Bare::read, &bare, Bare::write, &bare, Bare::in, &bare, Bare::out, &bare, Bare::vector, &bare);
    z80ex_set_reg(cpu, regPC, ProgramStart);
    z80ex_set_reg(cpu, regSP, 0xFFF0);
    std::uint64_t done = 0;
    for (auto _ : state) {
        std::uint64_t t = 0;
        while (t < Slice)
            t += static_cast<std::uint64_t>(z80ex_step(cpu));
        done += t;
    }
    z80ex_destroy(cpu);
    state.counters["Tstates/s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TightLoopBareZ80ex)->Unit(benchmark::kMillisecond);

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The two alternately, a slice of each per round, so that a busy machine's
// drift hits both alike: the ratio of their speeds (simulator / bare, on the
// thread's CPU time) is the figure to read.
void BM_TightLoopSimulatorOverBare(benchmark::State& state)
{
    constexpr std::uint64_t Round = ClockHz / 100;
    Simulator calculator(tables());
    std::string problem;
    calculator.load(TightLoop, problem);
    Bare bare;
    std::copy(TightLoop.begin(), TightLoop.end(), bare.memory.begin() + ProgramStart);
    Z80EX_CONTEXT* cpu = z80ex_create(Bare::read, &bare, Bare::write, &bare, Bare::in, &bare, Bare::out, &bare, Bare::vector, &bare);
    z80ex_set_reg(cpu, regPC, ProgramStart);
    z80ex_set_reg(cpu, regSP, 0xFFF0);
    double simulatorSeconds = 0, bareSeconds = 0;
    std::uint64_t simulatorT = 0, bareT = 0;
    for (auto _ : state) {
        double start = threadSeconds();
        std::uint64_t t = 0;
        while (t < Round)
            t += static_cast<std::uint64_t>(z80ex_step(cpu));
        bareSeconds += threadSeconds() - start;
        bareT += t;
        start = threadSeconds();
        const std::uint64_t before = calculator.tStates();
        benchmark::DoNotOptimize(calculator.run(Round));
        simulatorSeconds += threadSeconds() - start;
        simulatorT += calculator.tStates() - before;
    }
    z80ex_destroy(cpu);
    state.counters["simulator/bare"] = (static_cast<double>(simulatorT) / simulatorSeconds) /
                                       (static_cast<double>(bareT) / bareSeconds);
}
BENCHMARK(BM_TightLoopSimulatorOverBare)->Unit(benchmark::kMillisecond);

// ClrLCDFull, HomeUp, PutS of 128 characters (the whole home screen), ret.
std::vector<std::uint8_t> fillScreen()
{
    std::vector<std::uint8_t> program = {0xEF, 0x40, 0x45, 0xEF, 0x58, 0x45, 0x21, 0xA2, 0x9D, 0xEF, 0x0A, 0x45, 0xC9};
    for (int i = 0; i < 128; ++i)
        program.push_back(static_cast<std::uint8_t>('A' + i % 26));
    program.push_back(0);
    return program;
}

void BM_WholeRunFillingTheHomeScreen(benchmark::State& state)
{
    const std::vector<std::uint8_t> program = fillScreen();
    for (auto _ : state) {
        Simulator calculator(tables());
        std::string problem;
        calculator.load(program, problem);
        const Outcome outcome = calculator.run(~0ull);
        if (outcome.stop != Stop::Returned)
            state.SkipWithError(outcome.message.c_str());
        benchmark::DoNotOptimize(calculator.homeText());
    }
}
BENCHMARK(BM_WholeRunFillingTheHomeScreen)->Unit(benchmark::kMicrosecond);

void BM_DecompileTheSameProgram(benchmark::State& state)
{
    std::string digits;
    for (const std::uint8_t byte : fillScreen()) {
        char text[3];
        std::snprintf(text, sizeof text, "%02X", byte);
        digits += text;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(decompile(digits, tables().commands, tables().entryPoints));
}
BENCHMARK(BM_DecompileTheSameProgram)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvel::bench

BENCHMARK_MAIN();
