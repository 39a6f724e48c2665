// The translation core against the real data files: one decode, one encode,
// and a whole program of the largest size the calculator's editor holds.

#include "core/command_set.h"
#include "core/entry_points.h"
#include "core/executable_folder.h"
#include "core/program_tables.h"
#include "decompiler/decompile.h"
#include "program_maker.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace quorvel::bench {
namespace {

const ProgramTables& tables()
{
    static const ProgramTables loaded = loadProgramTables(executableFolder());
    return loaded;
}

const CommandSet& commands() { return tables().commands; }

const EntryPointSet& entryPoints() { return tables().entryPoints; }

// Windows as the walk offers them: 8, 6, 4 and 2 digits of a real program.
std::vector<std::string> windows()
{
    const std::string program = randomProgram(commands(), 4096, 7);
    std::vector<std::string> result;
    for (std::size_t start = 0; start + 8 <= program.size(); start += 2)
        for (std::size_t digits : {8, 6, 4, 2})
            result.push_back(program.substr(start, digits));
    return result;
}

void BM_FindCmd(benchmark::State& state)
{
    const std::vector<std::string> texts = windows();
    std::string command;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(commands().FindCmd(texts[i], command));
        if (++i == texts.size())
            i = 0;
    }
    state.counters["rows"] = commands().CommandCount();
}
BENCHMARK(BM_FindCmd);

void BM_AsmToOP(benchmark::State& state)
{
    // Commands as the decoder writes them, which is the form users type.
    std::vector<std::string> texts;
    const std::string program = randomProgram(commands(), 4096, 11);
    const DecompileResult listing = decompile(program, commands(), EntryPointSet());
    for (const ListingRecord& line : listing.lines)
        texts.push_back(line.AsmCommand);
    if (texts.empty()) {
        state.SkipWithError("the sample program did not decode");
        return;
    }
    std::string opcode;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(commands().AsmToOP(texts[i], opcode));
        if (++i == texts.size())
            i = 0;
    }
    state.counters["rows"] = commands().CommandCount();
}
BENCHMARK(BM_AsmToOP);

// 16,383 bytes: 32,766 digits, the longest program text the pass was first made for.
void BM_DecompileWholeProgram(benchmark::State& state)
{
    const std::string program = randomProgram(commands(), 16383, 3);
    for (auto _ : state) {
        const DecompileResult result = decompile(program, commands(), entryPoints());
        if (!result.succeeded()) {
            state.SkipWithError("the sample program did not decode");
            return;
        }
        benchmark::DoNotOptimize(result.lines.data());
    }
    state.counters["digits"] = static_cast<double>(program.size());
}
BENCHMARK(BM_DecompileWholeProgram)->Unit(benchmark::kMillisecond);

// What every start of quorvel-cli decompile and of the window pays before any
// work: both tables read from their files and indexed.
void BM_LoadTables(benchmark::State& state)
{
    const std::filesystem::path folder = executableFolder();
    for (auto _ : state) {
        ProgramTables loaded = loadProgramTables(folder);
        benchmark::DoNotOptimize(loaded.commands.CommandCount());
    }
}
BENCHMARK(BM_LoadTables)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvel::bench

BENCHMARK_MAIN();
