// quorvel-cli: the translation core for scripts and batch work, with the same
// data files as the desktop program, found beside this executable.

#include "app/cli_files.h"
#include "app/cli_input.h"
#include "app/cli_source.h"
#include "app/cli_tables.h"
#include "app/memory.h"
#include "construct/command_builder.h"
#include "core/command_set.h"
#include "core/entry_points.h"
#include "core/executable_folder.h"
#include "core/text.h"
#include "decompiler/decompile.h"
#include "decompiler/error_location.h"
#include "decompiler/hex_text_walk.h"
#include "core/hex_text.h"
#include "search/matches.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace quorvel;

constexpr int ExitOk = 0;
constexpr int ExitNoResult = 1;
constexpr int ExitUsage = 2;

constexpr const char* Usage =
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
    "  unpack FILE        the hex digits of the program in a TI-83 Plus file (.8xp), one line\n"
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

int usageError(const std::string& problem)
{
    std::cerr << "quorvel-cli: " << problem << "\nTry 'quorvel-cli --help'.\n";
    return ExitUsage;
}

// Arguments after the command, joined by blanks, so that `encode ld a,0Ah` needs no quotes.
std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// Streams a listing to standard output through one buffer: nextLine() hands
// over each line in turn, nullptr after the last. False, after a message, when
// the output cannot be written.
template <class NextLine>
bool writeListing(NextLine nextLine)
{
    std::size_t capacity = 1 << 16;
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t used = 0;
    bool written = true;
    const auto flush = [&] {
        written = written && std::fwrite(buffer.get(), 1, used, stdout) == used;
        used = 0;
    };
    std::int64_t address = ProgramOrigin;
    while (const DecodedLine* line = nextLine()) {
        const std::size_t room = listingLineRoom(line->command, line->opCode);
        if (used + room > capacity) {
            flush();
            if (room > capacity) // a command text longer than the whole buffer
                buffer = std::make_unique_for_overwrite<char[]>(capacity = room);
        }
        used = static_cast<std::size_t>(
            writeListingLine(buffer.get() + used, line->lineNumber, address, line->command, line->opCode) -
            buffer.get());
        address = nextAddress(address, line->opCode.size());
    }
    flush();
    if (!written || std::fflush(stdout) != 0) {
        std::cerr << "quorvel-cli: cannot write the listing\n";
        return false;
    }
    return true;
}

int decompileCommand(const ProgramTables& tables, const std::vector<std::string>& arguments)
{
    if (arguments.size() > 1)
        return usageError("decompile takes at most one FILE");
    cli::ListingInput input = cli::openListingInput(arguments.empty() ? "-" : arguments.front());
    if (!input.ok())
        return input.whole.exitStatus;
    const auto reportFailure = [](std::int64_t failedByte, std::string_view digits, bool more) {
        std::cerr << "quorvel-cli: byte " << failedByte << " (digits " << digits << (more ? "..." : "")
                  << ") starts no instruction\n";
    };

    if (!input.file.isOpen()) {
        // Read whole already. A program that does not decode lists nothing,
        // so a first walk only finds out whether it does, keeping each line's
        // row (a table has at most 32767); the second renders them.
        const std::string& program = input.whole.program.digits;
        DecompileWalk check(program, tables.commands, tables.entryPoints);
        std::vector<std::int16_t> rows;
        while (check.skip())
            rows.push_back(static_cast<std::int16_t>(check.line().row));
        if (check.failedByte() != 0) {
            const DigitSpan digits = failingDigits(check.failedByte(), static_cast<std::int64_t>(program.size()));
            const auto end = static_cast<std::size_t>(digits.start + digits.length);
            reportFailure(check.failedByte(),
                          std::string_view(program).substr(static_cast<std::size_t>(digits.start),
                                                           static_cast<std::size_t>(digits.length)),
                          program.size() > end);
            return ExitNoResult;
        }
        DecompileWalk list(program, tables.commands, tables.entryPoints);
        auto row = rows.begin();
        return writeListing([&]() -> const DecodedLine* {
                   if (row == rows.end())
                       return nullptr;
                   list.replay(*row++);
                   return &list.line();
               })
                   ? ExitOk
                   : ExitNoResult;
    }

    // A file of hex text, read twice in chunks so that memory stays the same
    // however long the program: the first pass finds out whether, and where,
    // it decodes (reading on past a failing byte, since a character that is
    // no hex digit anywhere in the file is what a reader of the whole text
    // reports); the second lists it.
    cli::StreamedFile& file = input.file;
    const auto reader = [&file](std::span<std::uint8_t> buffer) { return file.read(buffer); };
    HexTextWalk check(reader, tables.commands, tables.entryPoints);
    while (check.skip()) {
    }
    check.scanToEnd();
    switch (check.outcome()) {
    case HexTextWalk::Outcome::ReadError:
        return file.exitStatus();
    case HexTextWalk::Outcome::BadText:
        std::cerr << "quorvel-cli: " << file.shownName() << ": " << check.problem() << '\n';
        return ExitNoResult;
    default:
        break;
    }
    if (check.unpairedDigit())
        std::cerr << "quorvel-cli: " << file.shownName() << ": " << unpairedDigitNote(*check.unpairedDigit())
                  << '\n';
    if (check.outcome() == HexTextWalk::Outcome::Undecodable) {
        const std::size_t shownEnd = static_cast<std::size_t>(check.failedByte() - 1) * 2 + check.failingDigits().size();
        reportFailure(check.failedByte(), check.failingDigits(), check.digitCount() > shownEnd);
        return ExitNoResult;
    }

    if (!file.rewind())
        return file.exitStatus();
    HexTextWalk list(reader, tables.commands, tables.entryPoints);
    if (!writeListing([&]() { return list.next() ? &list.line() : nullptr; }))
        return ExitNoResult;
    // A file changed between the passes: the lines written so far stay out
    // (they are gone to standard output), the message says they do not list it.
    std::string change;
    switch (list.outcome()) {
    case HexTextWalk::Outcome::ReadError:
        return file.exitStatus();
    case HexTextWalk::Outcome::BadText:
        change = list.problem();
        break;
    case HexTextWalk::Outcome::Undecodable:
        change = "byte " + std::to_string(list.failedByte()) + " now starts no instruction";
        break;
    default:
        if (list.digitCount() != check.digitCount() || list.unpairedDigit() != check.unpairedDigit())
            change = "it now holds " + std::to_string(list.digitCount() + (list.unpairedDigit() ? 1 : 0)) +
                     " hex digits, not " + std::to_string(check.digitCount() + (check.unpairedDigit() ? 1 : 0));
    }
    if (change.empty())
        return ExitOk;
    std::cerr << "quorvel-cli: " << file.shownName() << ": changed while it was listed (" << change
              << "); the listing is incomplete\n";
    return ExitNoResult;
}

int decodeCommand(const ProgramTables& tables, const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        return usageError("decode takes one HEX argument, e.g. 3E0A");
    std::string command;
    switch (tables.commands.FindCmd(upperCased(arguments.front()), command)) {
    case 1:
        std::cout << command << '\n';
        return ExitOk;
    case 0:
        std::cerr << "quorvel-cli: " << cli::printable(arguments.front())
                  << " is ambiguous: more than one command matches it\n";
        return ExitNoResult;
    default:
        std::cerr << "quorvel-cli: no command matches " << cli::printable(arguments.front()) << '\n';
        return ExitNoResult;
    }
}

int encodeCommand(const ProgramTables& tables, const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return usageError("encode takes a COMMAND, e.g. \"ld a,0Ah\"");
    const std::string text = joined(arguments);
    // The table's own rows still hold their placeholders and would "encode" to
    // XX digits that no calculator can take.
    if (hasByteOperand(text) || hasWordOperand(text)) {
        std::cerr << "quorvel-cli: " << cli::printable(text)
                  << " needs its operand in hex digits and h, e.g. "
                  << cli::printable(fillOperand(text, hasWordOperand(text) ? "1234h" : "0Ah")) << '\n';
        return ExitNoResult;
    }
    std::string opcode;
    if (tables.commands.AsmToOP(text, opcode) != 1) {
        std::cerr << "Sorry! OP Code Not Found!\n";
        return ExitNoResult;
    }
    std::cout << opcode << '\n';
    return ExitOk;
}

int searchCommand(const ProgramTables& tables, const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    const std::vector<SearchMatch> matches = listMatches(tables.commands.table(), joined(arguments));
    for (const SearchMatch& match : matches)
        out << match.command << '\t' << match.opCode << '\n';
    std::cout << out.str();
    return matches.empty() ? ExitNoResult : ExitOk; // like grep
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty())
        return usageError("no command given");
    const std::string command = arguments.front();
    arguments.erase(arguments.begin());

    if (command == "--help" || command == "-h") {
        std::cout << Usage;
        return ExitOk;
    }
    if (command == "--version") {
        std::cout << "quorvel-cli " << QUORVEL_VERSION_MAJOR << '.' << QUORVEL_VERSION_MINOR
                  << '.' << QUORVEL_VERSION_PATCH << '\n';
        return ExitOk;
    }

    // About what each command's tables and buffers come to, mapped at once.
    if (command == "source")
        mapHeapAhead(1024 << 10);
    else if (command == "decompile")
        mapHeapAhead(768 << 10);
    else if (command == "decode" || command == "encode" || command == "search")
        mapHeapAhead(512 << 10);

    // The file commands need no tables.
    if (command == "unpack")
        return cli::unpackCommand(arguments);
    if (command == "pack")
        return cli::packCommand(arguments);
    // source loads the two naming tables besides the decoder's.
    if (command == "source")
        return cli::sourceCommand(arguments);

    using Handler = int (*)(const ProgramTables&, const std::vector<std::string>&);
    Handler handler = nullptr;
    if (command == "decompile")
        handler = decompileCommand;
    else if (command == "decode")
        handler = decodeCommand;
    else if (command == "encode")
        handler = encodeCommand;
    else if (command == "search")
        handler = searchCommand;
    else
        return usageError("unknown command '" + cli::printable(command) + "'");

    // Left to the system at exit: freeing every row one by one takes longer
    // than listing a short program.
    static const std::optional<ProgramTables>* const tables =
        new std::optional<ProgramTables>(cli::loadTables(executableFolder(), command == "decompile"));
    if (!*tables)
        return ExitUsage;
    try {
        return handler(**tables, arguments);
    } catch (const TableRowError& error) {
        std::cerr << "quorvel-cli: " << CommandFileName << ": " << error.what() << '\n';
        return ExitUsage;
    }
}
