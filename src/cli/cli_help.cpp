#include "cli/command.h"

#include <string>

namespace quorvel::cli {

namespace {

constexpr std::string_view Usage =
    "Usage: quorvel-cli COMMAND [ARGUMENTS]\n"
    "Translate Z80 machine code for the TI-83 Plus between hex opcodes and commands.\n"
    "\n"
    "Commands:\n"
    "  decompile [FILE]   list the hex program in FILE (or standard input when FILE is\n"
    "                     absent or -) as numbered lines: line, address, command, opcode,\n"
    "                     separated by tabs; blanks and line breaks in the hex are ignored\n"
    "  decode HEX         the command of one instruction's opcode digits (\"3E0A\")\n"
    "  encode COMMAND     the opcode digits of one command; operands are two or four\n"
    "                     upper-case hex digits and \"h\" (\"ld a,0Ah\", \"b_call(4540h)\")\n"
    "  search [PREFIX]    every command beginning with PREFIX (case counts) and its bytes\n"
    "  unpack FILE        the hex digits of the program in a TI-83 Plus file (.8xp), one line;\n"
    "                     --var NAME takes the assembly program NAME of a group (.8xg)\n"
    "  pack [--hex] [--name NAME] [-o OUT] FILE\n"
    "                     write the hex program in FILE (or standard input, -) as a .8xp to\n"
    "                     OUT (or standard output, never a terminal): compiled, or the\n"
    "                     AsmPrgm hex program the calculator compiles with --hex; NAME is\n"
    "                     made from OUT's file name unless given (1 to 8 letters and digits,\n"
    "                     starting with a letter)\n"
    "  source [FILE]      the program as assembler source for pasmo and z80asm: code and\n"
    "                     data told apart by following the flow from 9D95h, with labels\n"
    "                     and ROM-call, RAM and IY-flag names\n"
    "  --help             show this help\n"
    "  --version          show the version\n"
    "\n"
    "decompile, source, unpack and pack read a TI-83 Plus file (.8xp, recognised by its contents)\n"
    "or hex text.\n"
    "\n"
    "Exit status: 0 done, 1 nothing found, the program does not decode, or a bad file\n"
    "(or one that cannot be written), 2 usage error, an input file that cannot be read,\n"
    "or a data file (z80new2.txt, entrydb.txt; for source also ramaddrs.txt, iyflags.txt)\n"
    "missing or unreadable.\n";

} // namespace

ExitStatus helpCommand(const Context& context, const std::vector<std::string>&)
{
    context.out.write(Usage);
    return ExitStatus::Ok;
}

ExitStatus versionCommand(const Context& context, const std::vector<std::string>&)
{
    context.out.write("quorvel-cli " + std::to_string(QUORVEL_VERSION_MAJOR) + '.' +
                      std::to_string(QUORVEL_VERSION_MINOR) + '.' + std::to_string(QUORVEL_VERSION_PATCH) +
                      '\n');
    return ExitStatus::Ok;
}

} // namespace quorvel::cli
