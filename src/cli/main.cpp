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

// Every command: a new one is one row here and a handler in a file of its own;
// --help lists the rows with a description in this order.
constexpr Command Commands[] = {
    {"decompile", Loads::CommandsAndEntries, 768 << 10, decompileCommand, decompileSynopsis,
     "list the hex program in FILE (or standard input when FILE is\n"
     "absent or -) as numbered lines: line, address, command, opcode,\n"
     "separated by tabs; blanks and line breaks in the hex are ignored"},
    {"decode", Loads::Commands, 512 << 10, decodeCommand, decodeSynopsis,
     "the command of one instruction's opcode digits (\"3E0A\")"},
    {"encode", Loads::Commands, 512 << 10, encodeCommand, encodeSynopsis,
     "the opcode digits of one command: the table's text (\"ld a,0Ah\",\n"
     "\"b_call(4540h)\") or an instruction as Compiler mode takes it, in\n"
     "any case, with SDK names (\"LD A, 3Fh\", \"bcall(_PutS)\", \"jr $-4\" at 9D95h)"},
    {"search", Loads::Commands, 512 << 10, searchCommand, searchSynopsis,
     "every command beginning with PREFIX (case counts) and its bytes"},
    {"unpack", Loads::Nothing, 0, unpackCommand, unpackSynopsis,
     "the hex digits of the program in a TI-83 Plus file (.8xp), one line;\n"
     "--var NAME takes the assembly program NAME of a group (.8xg)"},
    {"pack", Loads::Nothing, 0, packCommand, packSynopsis,
     "write the hex program in FILE (or standard input, -) as a .8xp to\n"
     "OUT (or standard output, never a terminal): compiled, or the\n"
     "AsmPrgm hex program the calculator compiles with --hex; NAME is\n"
     "made from OUT's file name unless given (1 to 8 letters and digits,\n"
     "starting with a letter)"},
    {"source", Loads::CommandsAndNames, 1024 << 10, sourceCommand, sourceSynopsis,
     "the program as assembler source for pasmo and z80asm: code and\n"
     "data told apart by following the flow from 9D95h, with labels\n"
     "and ROM-call, RAM and IY-flag names; the marks the window keeps\n"
     "in FILE.quorvel (or MARKS) say what is code or data, and name\n"
     "labels; a marks file made for other bytes is reported and not used"},
    {"assemble", Loads::Commands, 1024 << 10, assembleCommand, assembleSynopsis,
     "assemble TI-83 Plus assembler source (the TI dialect: .org, .db,\n"
     "#define, #include, bcall(_PutS), the SDK's names without their\n"
     "include) into a compiled .8xp (the AsmComp token added unless the\n"
     "source has it), hex text with --hex or its raw bytes with --bin;\n"
     "OUT is FILE with .8xp, .hex or .bin unless given (- is standard\n"
     "output); --listing prints address, bytes and line; errors are\n"
     "shown as FILE:LINE:COLUMN with the line, and nothing is written;\n"
     "includes are looked for beside the including file, then in each\n"
     "-I DIR; ti83plus.inc, ion.inc, mirage.inc and dcs7.inc are built in;\n"
     "a TI source (.org, .db, #include) reads expressions left to right\n"
     "as TASM and spasm do, others with C's precedence, with a warning\n"
     "wherever the two differ; OUT never replaces FILE"},
    {"run", Loads::CommandsAndEntries, 1024 << 10, runCommand, runSynopsis,
     "run the program on a simulated TI-83 Plus (no ROM needed) and say\n"
     "on one line how it ended: returned, waiting for a key, out of time,\n"
     "or where and why it would crash or freeze the calculator; LIST is\n"
     "key names, comma-separated (Enter,Clear,Up,2nd,Alpha,5,Math,On),\n"
     "each pressed when the program next reads a key; S is calculator\n"
     "seconds at 6 MHz (10); --var presets A-Z, theta, Ans, Str0-Str9;\n"
     "--text prints the home screen, --screen writes the LCD as a PNG\n"
     "(scaled by N), --trace prints each instruction run"},
    {"--help", Loads::Nothing, 0, helpCommand, nullptr,
     "show this help"},
    {"-h", Loads::Nothing, 0, helpCommand, nullptr, {}},
    {"--version", Loads::Nothing, 0, versionCommand, nullptr,
     "show the version"},
};

// A linear, case-sensitive scan for the exact name; "--help" and "-h" are separate rows sharing
// helpCommand, and nullptr makes main report an unknown command.
const Command* findCommand(std::string_view name)
{
    const auto found = std::find_if(std::begin(Commands), std::end(Commands),
                                    [name](const Command& command) { return command.name == name; });
    return found == std::end(Commands) ? nullptr : found;
}

// What the run's command loads; false, after a message, when a data file cannot be had.
bool loadFor(Loads loads, ProgramTables& tables, SourceNames& names)
{
    // Commands that need no data file leave tables and names as they were and read nothing.
    if (loads == Loads::Nothing)
        return true;
    const std::filesystem::path folder = executableFolder();
    // The entry-point table is read for every Loads value except Commands, so both
    // CommandsAndEntries and CommandsAndNames get it.
    std::optional<ProgramTables> loaded = loadTables(folder, loads != Loads::Commands);
    if (!loaded)
        return false;
    tables = std::move(*loaded);
    // Only CommandsAndNames goes on to the RAM, IY-flag, equate and include files.
    if (loads != Loads::CommandsAndNames)
        return true;
    // The RAM addresses and IY flags are required: loadDataFile reports a missing one and the
    // command fails, whereas the equates and includes below are read only when their files exist.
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
    // names is replaced only once every file has loaded; an early return leaves it as it was.
    names = SourceNames(std::move(*ram), std::move(*flags), std::move(equates), includes);
    return true;
}

// Runs command over arguments and writes out what it left in the buffer. A
// failed write of standard output ends any command with the same message and status.
ExitStatus run(const Command& command, const std::vector<std::string>& arguments)
{
    // Done before loadFor reads any data file, so the mapping is in place before the tables are
    // built; rows with 0, such as pack and unpack, skip it.
    if (command.heapAhead != 0)
        mapHeapAhead(command.heapAhead);
    // Left to the system at exit: freeing every row one by one takes longer
    // than listing a short program.
    static ProgramTables* const tables = new ProgramTables;
    // Both live for the whole process: run is called once from main, and the handler reaches them
    // through the references in Context.
    static SourceNames* const names = new SourceNames;
    if (!loadFor(command.loads, *tables, *names))
        return ExitStatus::Usage;
    // What the handler leaves in Output's buffer is written by the flush below, after the handler
    // has returned.
    static Output* const out = new Output(STDOUT_FILENO);
    ExitStatus status;
    try {
        status = command.handler(Context{*tables, *names, *out}, arguments);
    } catch (const TableRowError& error) {
        errorLine(std::string(CommandFileName) + ": " + error.what());
        status = ExitStatus::Usage;
    }
    // A failed flush outranks the handler's own status: even Ok or Usage becomes Failed, with the
    // system's reason taken from out->error().
    if (!out->flush()) {
        errorLine(std::string("cannot write standard output: ") + std::strerror(out->error()));
        return ExitStatus::Failed;
    }
    return status;
}

} // namespace

std::span<const Command> commands() { return Commands; }

// The hint goes straight to std::cerr after errorLine's line; every usage error returns 2.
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

// argv[0] is dropped and the first argument names the command, the rest going to its handler; no
// arguments or an unknown name exit with 2, the name shown through printable so unprintable bytes
// appear as <NNh>.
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
    // The handler's status becomes the exit code: 0, 1, 2, or 3 from run's StillRunning.
    return static_cast<int>(run(*command, arguments));
}
