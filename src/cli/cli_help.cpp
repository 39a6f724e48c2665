// --help: the synopses the option tables make, with the descriptions of the
// command table, and the notes that hold for several commands.

#include "cli/command.h"

#include <string>

namespace quorvel::cli {

namespace {

// Printed before the command lines; Notes follows them.
constexpr std::string_view Heading =
    "Usage: quorvel-cli COMMAND [ARGUMENTS]\n"
    "Translate Z80 machine code for the TI-83 Plus between hex opcodes and commands.\n"
    "\n"
    "Commands:\n";

constexpr std::string_view Notes =
    "\n"
    "decompile, source, unpack, pack and run read a TI-83 Plus file (.8xp, recognised by its contents),\n"
    "an assembled program (the binary of a source that quorvel-cli source wrote: BBh 6Dh and\n"
    "the program's bytes) or hex text.\n"
    "\n"
    "run exits 0 when the program returned, 3 when it waits for a key or ran out of time,\n"
    "1 when it would crash or freeze the calculator, 2 on a usage error or a bad file.\n"
    "\n"
    "decompile lists a byte that starts no instruction as a data line (db) and goes on.\n"
    "\n"
    "Exit status: 0 done, 1 nothing found, a byte of the program listed as data, a source\n"
    "with errors, or a bad file (or one that cannot be written), 2 usage error, an input file\n"
    "that cannot be read, or a data file (z80new2.txt, entrydb.txt; for source also\n"
    "ramaddrs.txt and iyflags.txt, for assemble equates.txt) missing or unreadable.\n";

// Where each command's description begins; a synopsis too long to leave two
// blanks before it stands on lines of its own.
constexpr std::size_t DescriptionColumn = 21;

// A command with an empty description is left out. Without a synopsis function, its name is shown
// indented by two spaces. A 12-character synopsis gets 9 spaces so the description starts at
// column 21. At 20 characters, 20 + 2 exceeds 21, so the description starts on the next line after
// 21 spaces. Each newline inside a description is indented the same way.
std::string usage()
{
    const std::string indent(DescriptionColumn, ' ');
    std::string text(Heading);
    for (const Command& command : commands()) {
        if (command.description.empty())
            continue;
        const std::string synopsis = command.synopsis ? command.synopsis() : "  " + std::string(command.name);
        text += synopsis;
        if (synopsis.find('\n') == std::string::npos && synopsis.size() + 2 <= DescriptionColumn)
            text += std::string(DescriptionColumn - synopsis.size(), ' ');
        else
            text += '\n' + indent;
        for (const char c : command.description)
            text += c == '\n' ? '\n' + indent : std::string(1, c);
        text += '\n';
    }
    return text + std::string(Notes);
}

} // namespace

// Any arguments are ignored.
ExitStatus helpCommand(const Context& context, const std::vector<std::string>&)
{
    context.out.write(usage());
    return ExitStatus::Ok;
}

// The three version numbers are compile-time macros, printed as major.minor.patch.
ExitStatus versionCommand(const Context& context, const std::vector<std::string>&)
{
    context.out.write("quorvel-cli " + std::to_string(QUORVEL_VERSION_MAJOR) + '.' +
                      std::to_string(QUORVEL_VERSION_MINOR) + '.' + std::to_string(QUORVEL_VERSION_PATCH) +
                      '\n');
    return ExitStatus::Ok;
}

} // namespace quorvel::cli
