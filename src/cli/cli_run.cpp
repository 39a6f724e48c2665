// run: the program on the simulated TI-83 Plus, and one line saying how it
// ended; the home screen's text, a picture of the screen and a trace on request.

#include "cli/cli_input.h"
#include "cli/command.h"
#include "cli/options.h"
#include "core/text.h"
#include "files/safe_write.h"
#include "simulator/simulator.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>

namespace quorvel::cli {

namespace {

// The statuses run adds: the program waits for a key or used its time.
constexpr auto StillRunning = static_cast<ExitStatus>(3);

// Filled in by RunOptionTable's handlers as readOptions meets each option; seconds starts at 10
// and scale at 1, so a run without --seconds or --scale gets those, and source receives FILE
// through RunLine.
struct RunOptions {
    std::vector<simulator::Key> keys;
    double seconds = 10;
    std::vector<std::pair<std::string, std::string>> variables;
    std::optional<std::string> screen;
    int scale = 1;
    bool text = false;
    bool trace = false;
    std::optional<std::string> source;
};

// The keys of a --keys list added to keys; the problem with the list, or nothing.
std::string readKeys(const std::string& list, std::vector<simulator::Key>& keys)
{
    // Walks the list one comma-separated name at a time: "Enter, 2nd" gives "Enter" then "2nd"
    // once the spaces around each are dropped; an empty list, a trailing comma or ",," yields an
    // empty name and its own message.
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        while (!name.empty() && name.front() == ' ')
            name.erase(name.begin());
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        const std::optional<simulator::Key> key = simulator::keyNamed(name);
        if (!key)
            return name.empty() ? std::string("--keys has an empty key name")
                                : "--keys: '" + printable(name) +
                                      "' is no key (the sk names without sk: Enter, Clear, Up, 2nd, "
                                      "Alpha, 5, Math, …, and On)";
        keys.push_back(*key);
        // The last name is the one with no comma after it; only then does the list count as read.
        if (comma == std::string::npos)
            return {};
        start = comma + 1;
    }
}

// A whole number, or a number with a fraction when T is double, that is all of text.
template <class T>
std::optional<T> numberOf(const std::string& text)
{
    T value = 0;
    // from_chars takes no leading blank or plus sign and must consume all of text, so "5 " or
    // "10s" give nothing; a value outside T's range also gives nothing, and for double "1e2" reads
    // as 100.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

constexpr Option<RunOptions> RunOptionTable[] = {
    {"--keys", Takes::Value, "LIST", [](RunOptions& options, const std::string& value) { return readKeys(value, options.keys); }},
    {"--seconds", Takes::Value, "S", [](RunOptions& options, const std::string& value) {
         const std::optional<double> seconds = numberOf<double>(value);
         // Written as !(x > 0) so that "nan", which from_chars reads for a double, is refused
         // along with 0 and negatives; "inf" fails the 3600 bound.
         if (!seconds || !(*seconds > 0) || *seconds > 3600)
             return "--seconds takes calculator seconds above 0, at most 3600 ('" + printable(value) + "')";
         options.seconds = *seconds;
         return std::string();
     }},
    {"--var", Takes::Value, "NAME=VALUE", [](RunOptions& options, const std::string& value) {
         const std::size_t equals = value.find('=');
         // equals == 0 refuses an empty name such as "=5"; the value after the first '=' may be
         // empty or hold more '=' signs, and setVariable judges it later.
         if (equals == std::string::npos || equals == 0)
             return "--var takes NAME=VALUE ('" + printable(value) + "')";
         options.variables.emplace_back(value.substr(0, equals), value.substr(equals + 1));
         return std::string();
     }},
    {"--screen", Takes::Value, "OUT.png", [](RunOptions& options, const std::string& value) {
         options.screen = value;
         return std::string();
     }},
    {"--scale", Takes::Value, "N",
     [](RunOptions& options, const std::string& value) {
         const std::optional<int> scale = numberOf<int>(value);
         if (!scale || *scale < 1 || *scale > 16)
             return "--scale takes a whole number from 1 to 16 ('" + printable(value) + "')";
         options.scale = *scale;
         return std::string();
     },
     Shown::WithPrevious},
    {"--text", Takes::Nothing, {}, [](RunOptions& options, const std::string&) { options.text = true; return std::string(); },
     Shown::OnNextLine},
    {"--trace", Takes::Nothing, {}, [](RunOptions& options, const std::string&) { options.trace = true; return std::string(); }},
};
// runCommand dereferences source without checking it, so readOptions must return options only when
// FILE was given; the two texts are the messages for extra operands and for no FILE.
constexpr CommandLine<RunOptions> RunLine{"run", RunOptionTable, "run takes one FILE",
                                          "run needs a FILE with the program (or - for standard input)",
                                          &RunOptions::source};

// One trace row per instruction run: the address as a hex word, the instruction's bytes in hex,
// then its text, separated by tabs.
std::string traceLine(const simulator::TraceLine& line)
{
    std::string text = hexWordDigits(line.address);
    text += '\t';
    text += hexDigitsOf(line.bytes);
    text += '\t';
    text += line.instruction;
    text += '\n';
    return text;
}

} // namespace

std::string runSynopsis() { return synopsis(RunLine); }

ExitStatus runCommand(const Context& context, const std::vector<std::string>& arguments)
{
    ExitStatus status = ExitStatus::Ok;
    const std::optional<RunOptions> options = readOptions(RunLine, arguments, status);
    if (!options)
        return status;
    const ProgramInput input = readProgramInput(*options->source, files::HexTextRule::WholeBytes);
    if (!input.ok())
        return ExitStatus::Usage; // the reader said why
    // The input has checked its digits: whole bytes, every one a hex digit.
    const std::vector<std::uint8_t> bytes = readHexBytes(input.program.digits).value;

    // Variables are set before the program is loaded and run, in command-line order; the first one
    // setVariable rejects stops everything with a usage error and its problem.
    simulator::Simulator calculator(context.tables);
    for (const auto& [name, value] : options->variables) {
        const std::string problem = calculator.setVariable(name, value);
        if (!problem.empty())
            return usageError("--var: " + problem);
    }
    std::string problem;
    if (!calculator.load(bytes, problem)) {
        errorLine(input.shownName + ": " + problem);
        return ExitStatus::Usage;
    }
    // Queued in the order given; each is handed over when the program next reads a key, and those
    // left over are counted after the run.
    for (const simulator::Key key : options->keys)
        calculator.queueKey(key);
    if (options->trace)
        calculator.setTrace([&](const simulator::TraceLine& line) { context.out.write(traceLine(line)); });
    // The limit is in clock cycles, seconds times ClockHz rounded: at 6 MHz the default 10 seconds
    // is 60,000,000 cycles and the 3600 maximum 21,600,000,000, well inside uint64; run's own
    // bound is the largest uint64, so this limit decides.
    calculator.setTimeLimit(static_cast<std::uint64_t>(std::llround(options->seconds * simulator::ClockHz)));
    const simulator::Outcome outcome = calculator.run(std::numeric_limits<std::uint64_t>::max());

    for (const simulator::Note& note : calculator.notes())
        errorLine(note.message);
    if (calculator.queuedKeys() != 0)
        errorLine("note: " + std::to_string(calculator.queuedKeys()) + " of the keys given to --keys " +
                  (calculator.queuedKeys() == 1 ? "was" : "were") + " not read");
    context.out.write(outcome.message + '\n');
    if (options->text)
        for (const std::string& line : calculator.homeText())
            context.out.write(line + '\n');
    // The PNG is written only after the outcome line; a failed write turns even a program that
    // returned into a usage-error exit.
    if (options->screen) {
        const std::vector<std::uint8_t> png = simulator::screenPng(calculator.screen(), options->scale);
        const std::string why = files::writeFileSafely(*options->screen, png);
        if (!why.empty()) {
            errorLine("cannot write " + printable(*options->screen) + ": " + why);
            return ExitStatus::Usage;
        }
    }
    // Returned gives 0 and Fault 1; every other stop, such as waiting for a key or running out of
    // time, gives StillRunning, 3.
    switch (outcome.stop) {
    case simulator::Stop::Returned:
        return ExitStatus::Ok;
    case simulator::Stop::Fault:
        return ExitStatus::Failed;
    default:
        return StillRunning;
    }
}

} // namespace quorvel::cli
