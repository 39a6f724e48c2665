/*
 * Runs the source subcommand: it checks the argument count, loads the command tables and the
 * RAM-address and IY-flag name files from the executable's folder, reads the hex program, then
 * writes its assembler source to standard output. Each failure returns early with its own status.
 * A malformed table row, thrown as TableRowError while the source is built, is reported against
 * the command file.
 */
#include "app/cli_source.h"

#include "app/cli_input.h"
#include "app/cli_tables.h"
#include "core/command_set.h"
#include "core/entry_points.h"
#include "core/executable_folder.h"
#include "source/assembler_source.h"

#include <filesystem>
#include <iostream>
#include <optional>

namespace quorvel::cli {

namespace {

constexpr int ExitOk = 0;
constexpr int ExitUsage = 2;

} // namespace

int sourceCommand(const std::vector<std::string>& arguments)
{
    if (arguments.size() > 1) {
        std::cerr << "quorvel-cli: source takes at most one FILE\nTry 'quorvel-cli --help'.\n";
        return ExitUsage;
    }
    const std::filesystem::path folder = executableFolder();
    const std::optional<ProgramTables> tables = loadTables(folder, true);
    if (!tables)
        return ExitUsage;
    // All data files load before the program is read, so a missing data file gives status 2 even
    // when the program text is also bad.
    auto ram = loadDataFile<std::vector<RamAddress>>(folder / RamFileName, readRamAddresses);
    if (!ram)
        return ExitUsage;
    auto flags = loadDataFile<std::vector<IyFlag>>(folder / IyFlagFileName, readIyFlags);
    if (!flags)
        return ExitUsage;

    // A source keeps every byte, so hex text must hold whole bytes.
    const ProgramInput input = readProgramInput(arguments.empty() ? "-" : arguments.front(),
                                                files::HexTextRule::WholeBytes);
    // A failed read returns the status the reader chose, not ExitUsage.
    if (!input.ok())
        return input.exitStatus;

    // ram and flags are moved into the names and are not touched again.
    const SourceNames names(std::move(*ram), std::move(*flags));
    try {
        std::cout << assemblerSource(input.program.digits, {tables->commands, tables->entryPoints, names});
    } catch (const TableRowError& error) {
        std::cerr << "quorvel-cli: " << CommandFileName << ": " << error.what() << '\n';
        return ExitUsage;
    }
    // Flushing first lets a failed write show in the stream state, so output that did not arrive
    // gives 2 rather than 0.
    std::cout.flush();
    return std::cout ? ExitOk : ExitUsage;
}

} // namespace quorvel::cli
