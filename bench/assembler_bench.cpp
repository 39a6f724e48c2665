// The assembler on the source of a 16,383-byte program (the largest the
// calculator's editor holds), as quorvel-cli assemble and the Source window
// run it: random instructions (mostly data after the first path end), code the
// flow walks from end to end, and random bytes. Also what loading the tables
// costs a process (command table, its encoding index, the SDK names).

#include "assembler/assembler.h"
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
    EquateSet equates{readEquates(executableFolder() / EquatesFileName)};
};

const Loaded& loaded()
{
    static const Loaded tables;
    return tables;
}

constexpr std::size_t ProgramBytes = 16383;

// Every row that does not end a path, over and over: all of it is code.
std::string allCode()
{
    std::string program;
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
    const std::string source =
        assemblerSource(program, {loaded().commands, loaded().entryPoints, loaded().names});
    std::size_t size = 0;
    for (auto _ : state) {
        const assembler::Result result = assembler::assemble(source, loaded().commands, loaded().equates);
        if (!result.ok())
            state.SkipWithError(result.errors.front().message.c_str());
        size = result.bytes.size();
        benchmark::DoNotOptimize(result.bytes.data());
    }
    state.counters["source lines"] =
        static_cast<double>(std::count(source.begin(), source.end(), '\n'));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_AssembleRandomInstructions(benchmark::State& state) { run(state, randomProgram(loaded().commands, ProgramBytes, 7)); }
void BM_AssembleAllCode(benchmark::State& state) { run(state, allCode()); }
void BM_AssembleRandomBytes(benchmark::State& state) { run(state, randomBytes()); }

// About 16 KiB of a TI-dialect source as authors write theirs: .org, .db,
// .equ, #define and expressions with mixed operators, each read both ways (left
// to right as counted, with C's precedence to tell where the two differ).
void BM_AssembleTiDialect(benchmark::State& state)
{
    std::string source = "#include \"ti83plus.inc\"\n#define SPAN 5\n\t.org userMem-2\n\t.db t2ByteTok,tAsmCmp\n";
    for (int i = 0; source.size() < 16 * 1024; ++i) {
        const std::string n = std::to_string(i);
        source += "SIZE" + n + " .equ 4 + SPAN * " + std::to_string(i % 7) + "\n";
        source += "routine" + n + ":\n\tld a,(" + std::to_string(i % 200) + " + 1) * 2 - 1\n";
        source += "\tld hl,SIZE" + n + " * 2 + table" + n + "\n\tld (ix-" + std::to_string(i % 100) + "),-1\n";
        source += "\tbcall(_PutS)\n\tjr nz,routine" + n + "\n\tret\ntable" + n + ":\t.db \"row\",0," + n.substr(0, 2) + "\n";
    }
    std::size_t size = 0;
    for (auto _ : state) {
        const assembler::Result result = assembler::assemble(source, loaded().commands, loaded().equates);
        if (!result.ok())
            state.SkipWithError(result.errors.front().message.c_str());
        size = result.bytes.size();
        benchmark::DoNotOptimize(result.bytes.data());
    }
    state.counters["source bytes"] = static_cast<double>(source.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// What a process pays before its first line: the tables read and indexed.
void BM_LoadTables(benchmark::State& state)
{
    for (auto _ : state) {
        const CommandSet commands(readCommandTable(executableFolder() / CommandFileName));
        const EquateSet equates(readEquates(executableFolder() / EquatesFileName));
        const assembler::Result result = assembler::assemble("\tnop\n", commands, equates);
        benchmark::DoNotOptimize(result.bytes.data());
    }
}

BENCHMARK(BM_AssembleRandomInstructions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssembleAllCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssembleRandomBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssembleTiDialect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTables)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel::bench

BENCHMARK_MAIN();
