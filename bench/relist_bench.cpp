// Listing again after a keystroke: one-digit edits in a 1,000,000-digit
// program, the re-walk of relist() against a whole walk of the new text.

#include "core/executable_folder.h"
#include "decompiler/relist.h"
#include "program_maker.h"

#include <benchmark/benchmark.h>

#include <random>

namespace quorvel::bench {
namespace {

struct Fixture {
    CommandSet commands{readCommandTable(executableFolder() / CommandFileName)};
    EntryPointSet entryPoints{readEntryTable(executableFolder() / EntryFileName)};
    std::string program = randomProgram(commands, 500000, 5);
    WalkedListing listing = walkListing(program, commands, entryPoints).listing;
    // Programs one digit away from program, each the same length: the digit
    // typed over another, as in the window's overwrite mode, or a digit
    // deleted at one place and typed at another close by.
    std::vector<std::pair<std::string, TextEdit>> edits;

    Fixture()
    {
        static constexpr char Hex[] = "0123456789ABCDEF";
        std::mt19937 random(9);
        for (int i = 0; i < 64; ++i) {
            std::string edited = program;
            const std::size_t at = random() % edited.size();
            edited[at] = Hex[random() % 16];
            const TextEdit edit{at, edited.size() - at - 1};
            edits.emplace_back(std::move(edited), edit);
        }
    }
};

const Fixture& fixture()
{
    static const Fixture made;
    return made;
}

void BM_RelistOneDigitEdit(benchmark::State& state)
{
    const Fixture& f = fixture();
    std::size_t i = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto& [text, edit] = f.edits[i];
        const ListingChange change = relist(f.listing, text, edit, f.commands, f.entryPoints);
        rows += change.rows.size();
        benchmark::DoNotOptimize(change.rows.data());
        if (++i == f.edits.size())
            i = 0;
    }
    state.counters["digits"] = static_cast<double>(f.program.size());
    state.counters["rows walked"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RelistOneDigitEdit)->Unit(benchmark::kMicrosecond);

// What the same keystroke costs without relist(): the whole walk.
void BM_WholeWalkAfterOneDigitEdit(benchmark::State& state)
{
    const Fixture& f = fixture();
    std::size_t i = 0;
    for (auto _ : state) {
        const WalkResult result = walkListing(f.edits[i].first, f.commands, f.entryPoints);
        benchmark::DoNotOptimize(result.listing.lines.data());
        if (++i == f.edits.size())
            i = 0;
    }
}
BENCHMARK(BM_WholeWalkAfterOneDigitEdit)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel::bench
