#include "app/cli_source.h"

#include "app/cli_input.h"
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

template <class Result, class Read>
std::optional<Result> load(const std::filesystem::path& path, Read read)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        std::cerr << "quorvel-cli: data file " << path.string() << " is missing; it belongs beside quorvel-cli\n";
        return std::nullopt;
    }
    try {
        return read(path);
    } catch (const DataFileError& failure) {
        std::cerr << "quorvel-cli: data file " << failure.what() << '\n';
        return std::nullopt;
    }
}

} // namespace

int sourceCommand(const std::vector<std::string>& arguments)
{
    if (arguments.size() > 1) {
        std::cerr << "quorvel-cli: source takes at most one FILE\nTry 'quorvel-cli --help'.\n";
        return ExitUsage;
    }
    const std::filesystem::path folder = executableFolder();
    const auto commands = load<CommandTable>(folder / CommandFileName, readCommandTable);
    if (!commands)
        return ExitUsage;
    const auto entries = load<EntryTable>(folder / EntryFileName, readEntryTable);
    if (!entries)
        return ExitUsage;
    auto ram = load<std::vector<RamAddress>>(folder / RamFileName, readRamAddresses);
    if (!ram)
        return ExitUsage;
    auto flags = load<std::vector<IyFlag>>(folder / IyFlagFileName, readIyFlags);
    if (!flags)
        return ExitUsage;

    // A source keeps every byte, so hex text must hold whole bytes.
    const ProgramInput input = readProgramInput(arguments.empty() ? "-" : arguments.front(),
                                                files::HexTextRule::WholeBytes);
    if (!input.ok())
        return input.exitStatus;

    const CommandSet commandSet(std::move(*commands));
    const EntryPointSet entryPoints(std::move(*entries));
    const SourceNames names(std::move(*ram), std::move(*flags));
    try {
        std::cout << assemblerSource(input.program.digits, {commandSet, entryPoints, names});
    } catch (const TableRowError& error) {
        std::cerr << "quorvel-cli: " << CommandFileName << ": " << error.what() << '\n';
        return ExitUsage;
    }
    std::cout.flush();
    return std::cout ? ExitOk : ExitUsage;
}

} // namespace quorvel::cli
