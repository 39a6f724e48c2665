// The assembler source of a 16,383-byte program (the largest the calculator's
// editor holds): analysis and writing together, as "Copy as Assembler Source"
// runs them. Four kinds of program: random instructions (a path ends soon, the
// rest is data the gap reading goes through), code the flow walks from end to
// end, random bytes, and a program as TI programmers write them (the corpus
// programs one after another). Target: 20 ms each.
//
// Memory: the most bytes held at once while writing a source, per program
// byte, counted by the allocation functions below; for the 16 KiB programs
// and for 4 MiB of conditional jr, each jumping to the next (every byte is
// code and every instruction a label). Target: 30 bytes per program byte.

#include "core/executable_folder.h"
#include "analysis/analysis.h"
#include "program_maker.h"
#include "source/source_document.h"
#include "source/source_lexer.h"
#include "source/source_view_state.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

void* counted(std::size_t size)
{
    void* block = std::malloc(size + sizeof(std::max_align_t));
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const std::size_t now = held += size;
    std::size_t top = peak.load();
    while (now > top && !peak.compare_exchange_weak(top, now)) {
    }
    return static_cast<char*>(block) + sizeof(std::max_align_t);
}

void uncounted(void* pointer)
{
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
    held -= *static_cast<std::size_t*>(block);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* pointer) noexcept { uncounted(pointer); }
void operator delete[](void* pointer) noexcept { uncounted(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { uncounted(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { uncounted(pointer); }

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
std::string allCode(std::size_t bytes)
{
    std::string program;
    while (true) {
        for (int row = 1; row <= loaded().commands.CommandCount(); ++row) {
            const InstructionFacts& facts = loaded().commands.facts(row);
            const bool endsPath = (facts.flow == Flow::Return || facts.flow == Flow::Jump) && !facts.conditional;
            if (facts.length == 0 || endsPath || facts.flow == Flow::ComputedJump)
                continue;
            const CommandRecord& record = loaded().commands.table().row(row);
            const bool relative = facts.operand == OperandKind::Relative;
            std::string instruction;
            for (const std::string* field : {&record.Byte1, &record.Byte2, &record.Byte3, &record.Byte4})
                instruction += *field == "XX" ? (relative ? "00" : "05") : *field == "YY" ? "84" : *field;
            if (program.size() + instruction.size() > 2 * bytes)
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

// The corpus programs of tests/analysis/corpus one after another, up to 16 KiB.
std::string corpusProgram()
{
    std::vector<std::string> parts;
    const std::filesystem::path folder = std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests/analysis/corpus";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".hex") {
            std::ifstream in(entry.path());
            std::string digits;
            in >> digits;
            parts.push_back(digits);
        }
    std::sort(parts.begin(), parts.end());
    std::string program;
    while (!parts.empty() && program.size() < 2 * ProgramBytes)
        for (const std::string& part : parts)
            program += part;
    program.resize(std::min(program.size(), 2 * ProgramBytes));
    return program;
}

// 4 MiB of "jr nz,$+2": the analysis and the line map at their largest.
std::string conditionalChain()
{
    std::string program;
    for (std::size_t i = 0; i < (std::size_t{4} << 20) / 2; ++i)
        program += "2000";
    return program;
}

// withMap: writeSource, as the window asks for it; else assemblerSource, the text alone, as quorvel-cli source.
void run(benchmark::State& state, const std::string& program, bool withMap = true)
{
    const SourceTables tables{loaded().commands, loaded().entryPoints, loaded().names};
    std::size_t size = 0;
    std::size_t most = 0;
    for (auto _ : state) {
        const std::size_t before = held.load();
        peak = before;
        std::string text = withMap ? writeSource(program, tables).text : assemblerSource(program, tables);
        size = text.size();
        most = std::max(most, peak.load() - before);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["source bytes"] = static_cast<double>(size);
    state.counters["bytes held per program byte"] = static_cast<double>(most) / static_cast<double>(program.size() / 2);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size() / 2));
}

// The analysis alone, to see its share of time and memory.
void BM_AnalysisConditionalChain4MiB(benchmark::State& state)
{
    const std::string program = conditionalChain();
    std::size_t most = 0;
    for (auto _ : state) {
        const std::size_t before = held.load();
        peak = before;
        const Analysis analysis = analyse(program, loaded().commands);
        most = std::max(most, peak.load() - before);
        benchmark::DoNotOptimize(analysis.pieces.data());
    }
    state.counters["bytes held per program byte"] = static_cast<double>(most) / static_cast<double>(program.size() / 2);
}

void BM_SourceRandomInstructions(benchmark::State& state) { run(state, randomProgram(loaded().commands, ProgramBytes, 7)); }
void BM_SourceAllCode(benchmark::State& state) { run(state, allCode(ProgramBytes)); }
void BM_SourceRandomBytes(benchmark::State& state) { run(state, randomBytes()); }
void BM_SourceCorpusStyle(benchmark::State& state) { run(state, corpusProgram()); }
void BM_SourceConditionalChain4MiB(benchmark::State& state) { run(state, conditionalChain()); }
void BM_SourceTextOnlyCorpusStyle(benchmark::State& state) { run(state, corpusProgram(), false); }
void BM_SourceTextOnlyConditionalChain4MiB(benchmark::State& state) { run(state, conditionalChain(), false); }

// The Source window's colours for every line of a program's source, as when
// the whole source is shown: the lexer alone, the window's share aside.
void BM_LexTheWholeSource(benchmark::State& state)
{
    SourceViewState view({loaded().commands, loaded().entryPoints, loaded().names});
    view.setProgram(randomProgram(loaded().commands, ProgramBytes, 7));
    SourceLexer lexer;
    lexer.setNamesOf(view);
    std::size_t tokens = 0;
    for (auto _ : state) {
        tokens = 0;
        for (std::uint32_t line = 0; line < view.lineCount(); ++line)
            tokens += lexer.tokens(view.lineText(line)).size();
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["lines"] = view.lineCount();
    state.counters["tokens"] = static_cast<double>(tokens);
}

BENCHMARK(BM_AnalysisConditionalChain4MiB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SourceRandomInstructions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LexTheWholeSource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceAllCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceRandomBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceCorpusStyle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceConditionalChain4MiB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SourceTextOnlyCorpusStyle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceTextOnlyConditionalChain4MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace quorvel::bench

BENCHMARK_MAIN();
