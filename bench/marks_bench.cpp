// Reading marks files at their size cap: a program opened in the window
// reads its marks file first, so its time is the window's wait.

#include "analysis/marks_file.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace quorvel;

// A program of 65,536 bytes (the most a marks file's offsets need).
const std::string& program()
{
    static const std::string digits = [] {
        std::string text;
        for (int i = 0; i < 65536; ++i) {
            static constexpr char Hex[] = "0123456789ABCDEF";
            text += Hex[(i * 7 >> 4) & 15];
            text += Hex[(i * 7) & 15];
        }
        return text;
    }();
    return digits;
}

// The file's head for the program, then `body` inside its record.
std::string fileWith(const std::string& body)
{
    const std::string header = marksFileText(program(), {});
    const std::size_t at = header.find("\"marks\": []");
    return header.substr(0, at) + body + header.substr(at);
}

void readAndCheck(benchmark::State& state, const std::string& text, std::size_t labels)
{
    for (auto _ : state) {
        const MarksRead read = readMarksText(text, program());
        if (!read.loaded() || read.marks.labels.size() != labels)
            state.SkipWithError(read.problem.c_str());
        benchmark::DoNotOptimize(read);
    }
    state.counters["MiB"] = static_cast<double>(text.size()) / (1 << 20);
}

// 300,000 names in one object, each checked against those before it.
void BM_MarksFile300kKeys(benchmark::State& state)
{
    std::string body;
    for (int i = 0; i < 300000; ++i)
        body += "\"note" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    readAndCheck(state, fileWith(body), 0);
}
BENCHMARK(BM_MarksFile300kKeys)->Unit(benchmark::kMillisecond);

// 65,536 labels, each name checked against the others.
void BM_MarksFile65536Labels(benchmark::State& state)
{
    Marks marks;
    for (std::uint32_t i = 0; i < 65536; ++i)
        marks.labels.emplace(i, "label_" + std::to_string(i));
    readAndCheck(state, marksFileText(program(), marks), 65536);
}
BENCHMARK(BM_MarksFile65536Labels)->Unit(benchmark::kMillisecond);

// A file at the 16 MiB cap: 65,536 labels and as many long comments.
void BM_MarksFileAtItsCap(benchmark::State& state)
{
    Marks marks;
    for (std::uint32_t i = 0; i < 65536; ++i)
        marks.labels.emplace(i, "label_" + std::to_string(i));
    std::string text = marksFileText(program(), marks);
    const std::size_t room = MarksFileLimit - text.size() - 65536 * 40;
    const std::string comment(room / 65536, 'c');
    for (std::uint32_t i = 0; i < 65536; ++i)
        marks.comments.emplace(i, comment);
    text = marksFileText(program(), marks);
    if (text.size() > MarksFileLimit)
        state.SkipWithError("the file is past the cap");
    readAndCheck(state, text, 65536);
}
BENCHMARK(BM_MarksFileAtItsCap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
