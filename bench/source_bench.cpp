// The assembler source of a 16,383-byte program (the largest the calculator's
// editor holds): flow analysis and writing together, as "Copy as Assembler
// Source" runs them. Three kinds of program: random instructions (a path ends
// soon, the rest is data), code the flow walks from end to end, and random bytes.

#include "core/executable_folder.h"
#include "program_maker.h"
#include "source/assembler_source.h"

#include <benchmark/benchmark.h>

#include <random>

namespace quorvel::bench {
namespace {

struct Loaded {
    CommandSet commands{readCommandTable(executableFolder() / CommandFileName)};
    EntryPointSet entryPoints{readEntryTable(executableFolder() / EntryFileName)};
    SourceNames names = loadSourceNames(executableFolder());
};

const Loaded& loaded()
{
    static const Loaded tables;
    return tables;
}

constexpr std::size_t ProgramBytes = 16383;

// Every row that does not end a path, over and over, with operands that name
// flag bytes and RAM addresses: all of it is code.
std::string allCode()
{
    std::string program;
    std::string scratch;
    while (true) {
        for (const CommandRecord& row : loaded().commands.table().rows()) {
            const std::string& text = row.Mnemonic;
            if (text == "ret" || text == "reti" || text == "retn" || text.starts_with("jp (") || text == "jp yyxx" ||
                text == "jr xx")
                continue;
            const bool relative = text.starts_with("jr") || text.starts_with("djnz");
            std::string instruction;
            for (const std::string* field : {&row.Byte1, &row.Byte2, &row.Byte3, &row.Byte4})
                instruction += *field == "XX" ? (relative ? "00" : "05") : *field == "YY" ? "84" : *field;
            if (program.size() + instruction.size() > 2 * ProgramBytes)
                return program;
            program += instruction;
        }
    }
}

std::string randomBytes()
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::mt19937 random(11);
    std::string program;
    for (std::size_t i = 0; i < 2 * ProgramBytes; ++i)
        program += Hex[random() % 16];
    return program;
}

void run(benchmark::State& state, const std::string& program)
{
    const SourceTables tables{loaded().commands, loaded().entryPoints, loaded().names};
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string source = assemblerSource(program, tables);
        size = source.size();
        benchmark::DoNotOptimize(source.data());
    }
    state.counters["source bytes"] = static_cast<double>(size);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size() / 2));
}

void BM_SourceRandomInstructions(benchmark::State& state) { run(state, randomProgram(loaded().commands, ProgramBytes, 7)); }
void BM_SourceAllCode(benchmark::State& state) { run(state, allCode()); }
void BM_SourceRandomBytes(benchmark::State& state) { run(state, randomBytes()); }

BENCHMARK(BM_SourceRandomInstructions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceAllCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceRandomBytes)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel::bench

BENCHMARK_MAIN();
