#pragma once

// quorvel-cli's commands: one row each in the table of main.cpp (name, the
// data files it loads, its handler, its lines in --help), one exit status, one
// way to report a usage error, and the standard output every command writes through.

#include "cli/output.h"
#include "core/program_tables.h"
#include "source/source_names.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

enum class ExitStatus {
    Ok = 0,
    // Nothing found, the program does not decode, a bad file, or output that cannot be written.
    Failed = 1,
    // A usage error, an input file that cannot be read, or a data file missing or unreadable.
    Usage = 2,
};

// The data files a command needs, loaded from beside quorvel-cli before its handler runs.
enum class Loads {
    Nothing,
    Commands,             // z80new2.txt
    CommandsAndEntries,   // and entrydb.txt
    CommandsAndNames,     // and ramaddrs.txt, iyflags.txt (assembler source)
};

// What a handler gets besides its arguments: the tables its row asked for
// (the others are empty) and standard output.
struct Context {
    const ProgramTables& tables;
    const SourceNames& names;
    Output& out;
};

using Handler = ExitStatus (*)(const Context& context, const std::vector<std::string>& arguments);

struct Command {
    std::string_view name;
    Loads loads;
    // About what the run's tables and buffers come to, mapped at once (see memory.h); 0: nothing.
    std::size_t heapAhead;
    Handler handler;
    // The synopsis line(s) of --help, made from the command's option table
    // (see options.h); nullptr: the name alone.
    std::string (*synopsis)();
    // What --help says the command does, lines apart by \n; empty: not listed.
    std::string_view description;
};

// The rows of main.cpp, in the order --help lists them.
std::span<const Command> commands();

// Prints problem as an error line (see output.h) and the hint to --help on standard error.
ExitStatus usageError(std::string_view problem);

// Prints message as an error line (see output.h); returns Failed.
ExitStatus failure(std::string_view message);

// The handlers, one file each (or a few related ones together).
ExitStatus decompileCommand(const Context& context, const std::vector<std::string>& arguments);
ExitStatus decodeCommand(const Context& context, const std::vector<std::string>& arguments);
ExitStatus encodeCommand(const Context& context, const std::vector<std::string>& arguments);
ExitStatus searchCommand(const Context& context, const std::vector<std::string>& arguments);
ExitStatus unpackCommand(const Context& context, const std::vector<std::string>& arguments);
ExitStatus packCommand(const Context& context, const std::vector<std::string>& arguments);
ExitStatus sourceCommand(const Context& context, const std::vector<std::string>& arguments);
ExitStatus assembleCommand(const Context& context, const std::vector<std::string>& arguments);
ExitStatus runCommand(const Context& context, const std::vector<std::string>& arguments);
// The synopses of the commands that have no option table of their own.
std::string decompileSynopsis();
std::string decodeSynopsis();
std::string encodeSynopsis();
std::string searchSynopsis();
// And of those that have one.
std::string unpackSynopsis();
std::string packSynopsis();
std::string sourceSynopsis();
std::string assembleSynopsis();
std::string runSynopsis();

ExitStatus helpCommand(const Context& context, const std::vector<std::string>& arguments);
ExitStatus versionCommand(const Context& context, const std::vector<std::string>& arguments);

} // namespace quorvel::cli
