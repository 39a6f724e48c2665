// quorvel-cli: the translation core for scripts and batch work, with the same
// data files as the desktop program, found beside this executable.

#include "cli/cli_input.h"
#include "cli/cli_tables.h"
#include "cli/command.h"
#include "core/memory.h"
#include "core/executable_folder.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace quorvel::cli {

namespace {

// Every command: a new one is one row here and a handler in a file of its own.
constexpr Command Commands[] = {
    {"decompile", Loads::CommandsAndEntries, 768 << 10, decompileCommand},
    {"decode", Loads::Commands, 512 << 10, decodeCommand},
    {"encode", Loads::Commands, 512 << 10, encodeCommand},
    {"search", Loads::Commands, 512 << 10, searchCommand},
    {"unpack", Loads::Nothing, 0, unpackCommand},
    {"pack", Loads::Nothing, 0, packCommand},
    {"source", Loads::CommandsAndNames, 1024 << 10, sourceCommand},
    {"assemble", Loads::Commands, 1024 << 10, assembleCommand},
    {"run", Loads::CommandsAndEntries, 1024 << 10, runCommand},
    {"--help", Loads::Nothing, 0, helpCommand},
    {"-h", Loads::Nothing, 0, helpCommand},
    {"--version", Loads::Nothing, 0, versionCommand},
};

const Command* findCommand(std::string_view name)
{
    const auto found = std::find_if(std::begin(Commands), std::end(Commands),
                                    [name](const Command& command) { return command.name == name; });
    return found == std::end(Commands) ? nullptr : found;
}

// What the run's command loads; false, after a message, when a data file cannot be had.
bool loadFor(Loads loads, ProgramTables& tables, SourceNames& names)
{
    if (loads == Loads::Nothing)
        return true;
    const std::filesystem::path folder = executableFolder();
    std::optional<ProgramTables> loaded = loadTables(folder, loads != Loads::Commands);
    if (!loaded)
        return false;
    tables = std::move(*loaded);
    if (loads != Loads::CommandsAndNames)
        return true;
    auto ram = loadDataFile<std::vector<RamAddress>>(folder / RamFileName, readRamAddresses);
    if (!ram)
        return false;
    auto flags = loadDataFile<std::vector<IyFlag>>(folder / IyFlagFileName, readIyFlags);
    if (!flags)
        return false;
    // The SDK's names (key codes, restart vectors, more RAM) where the file is there.
    std::vector<Equate> equates;
    if (std::filesystem::exists(folder / EquatesFileName)) {
        auto read = loadDataFile<std::vector<Equate>>(folder / EquatesFileName, readEquates);
        if (!read)
            return false;
        equates = std::move(*read);
    }
    // The shells' includes, for the names of their libraries' routines.
    std::vector<IncludeNames> includes;
    if (std::filesystem::exists(folder / IncludesFileName)) {
        auto read = loadDataFile<std::vector<IncludeNames>>(folder / IncludesFileName, readIncludeNames);
        if (!read)
            return false;
        includes = std::move(*read);
    }
    names = SourceNames(std::move(*ram), std::move(*flags), std::move(equates), includes);
    return true;
}

// Runs command over arguments and writes out what it left in the buffer. A
// failed write of standard output ends any command with the same message and status.
ExitStatus run(const Command& command, const std::vector<std::string>& arguments)
{
    if (command.heapAhead != 0)
        mapHeapAhead(command.heapAhead);
    // Left to the system at exit: freeing every row one by one takes longer
    // than listing a short program.
    static ProgramTables* const tables = new ProgramTables;
    static SourceNames* const names = new SourceNames;
    if (!loadFor(command.loads, *tables, *names))
        return ExitStatus::Usage;
    static Output* const out = new Output(STDOUT_FILENO);
    ExitStatus status;
    try {
        status = command.handler(Context{*tables, *names, *out}, arguments);
    } catch (const TableRowError& error) {
        errorLine(std::string(CommandFileName) + ": " + error.what());
        status = ExitStatus::Usage;
    }
    if (!out->flush()) {
        errorLine(std::string("cannot write standard output: ") + std::strerror(out->error()));
        return ExitStatus::Failed;
    }
    return status;
}

} // namespace

ExitStatus usageError(std::string_view problem)
{
    errorLine(problem);
    std::cerr << "Try 'quorvel-cli --help'.\n";
    return ExitStatus::Usage;
}

ExitStatus failure(std::string_view message)
{
    errorLine(message);
    return ExitStatus::Failed;
}

} // namespace quorvel::cli

int main(int argc, char** argv)
{
    using namespace quorvel::cli;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty())
        return static_cast<int>(usageError("no command given"));
    const std::string name = arguments.front();
    arguments.erase(arguments.begin());
    const Command* command = findCommand(name);
    if (!command)
        return static_cast<int>(usageError("unknown command '" + printable(name) + "'"));
    return static_cast<int>(run(*command, arguments));
}
