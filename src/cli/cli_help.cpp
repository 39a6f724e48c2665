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
    "  source [--marks MARKS] [FILE]\n"
    "                     the program as assembler source for pasmo and z80asm: code and\n"
    "                     data told apart by following the flow from 9D95h, with labels\n"
    "                     and ROM-call, RAM and IY-flag names; the marks the window keeps\n"
    "                     in FILE.quorvel (or MARKS) say what is code or data, and name\n"
    "                     labels; a marks file made for other bytes is reported and not used\n"
    "  assemble [--hex|--bin] [--name NAME] [-o OUT] [--listing] FILE\n"
    "                     assemble TI-83 Plus assembler source (the TI dialect: .org, .db,\n"
    "                     #define, #include, bcall(_PutS), the SDK's names without their\n"
    "                     include) into a compiled .8xp (the AsmComp token added unless the\n"
    "                     source has it), hex text with --hex or its raw bytes with --bin;\n"
    "                     OUT is FILE with .8xp, .hex or .bin unless given (- is standard\n"
    "                     output); --listing prints address, bytes and line; errors are\n"
    "                     shown as FILE:LINE:COLUMN with the line, and nothing is written\n"
    "  run [--keys LIST] [--seconds S] [--var NAME=VALUE] [--screen OUT.png [--scale N]]\n"
    "      [--text] [--trace] FILE\n"
    "                     run the program on a simulated TI-83 Plus (no ROM needed) and say\n"
    "                     on one line how it ended: returned, waiting for a key, out of time,\n"
    "                     or where and why it would crash or freeze the calculator; LIST is\n"
    "                     key names, comma-separated (Enter,Clear,Up,2nd,Alpha,5,Math,On),\n"
    "                     each pressed when the program next reads a key; S is calculator\n"
    "                     seconds at 6 MHz (10); --var presets A-Z, theta, Ans, Str0-Str9;\n"
    "                     --text prints the home screen, --screen writes the LCD as a PNG\n"
    "                     (scaled by N), --trace prints each instruction run\n"
    "  --help             show this help\n"
    "  --version          show the version\n"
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
