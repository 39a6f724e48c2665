// decompile: the numbered listing of a program, from a program read whole or
// from a long file of hex text read twice in chunks.

#include "cli/cli_input.h"
#include "cli/command.h"
#include "cli/options.h"
#include "core/platform.h"
#include "decompiler/decompile.h"
#include "decompiler/error_location.h"
#include "decompiler/hex_text_walk.h"
#include "decompiler/listing.h"
#include "core/hex_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

namespace {

// A listing line past the end of memory: line number, an empty address, command and opcode.
char* writeLineWithoutAddress(char* out, std::int32_t lineNumber, std::string_view command, std::string_view opCode)
{
    char* p = std::to_chars(out, out + 11, lineNumber).ptr;
    *p++ = '\t';
    *p++ = '\t';
    p = std::copy(command.begin(), command.end(), p);
    *p++ = '\t';
    p = std::copy(opCode.begin(), opCode.end(), p);
    *p++ = '\n';
    return p;
}

// Writes the listing's lines to out: nextLine() hands over each line in turn,
// nullptr after the last. No program runs past FFFFh on the calculator: the
// lines that start after it have no address, and a warning says so.
template <class NextLine>
void writeListing(Output& out, const std::string& shownName, NextLine nextLine)
{
    constexpr std::int64_t EndOfMemory = std::int64_t{platform::LastAddress} + 1;
    std::int64_t address = ProgramOrigin;
    bool warned = false;
    while (const DecodedLine* line = nextLine()) {
        char* const at = out.reserve(listingLineRoom(line->command, line->opCode));
        const std::int64_t next = nextAddress(address, line->opCode.size());
        out.commit(address < EndOfMemory
                       ? writeListingLine(at, line->lineNumber, address, line->command, line->opCode)
                       : writeLineWithoutAddress(at, line->lineNumber, line->command, line->opCode));
        if (next > EndOfMemory && !warned) {
            warningLine(shownName + ": from line " + std::to_string(line->lineNumber) +
                        " on, the program runs past FFFFh, the end of the calculator's memory; lines starting "
                        "there have no address");
            warned = true;
        }
        address = next;
    }
}

// A program the walk cannot list whole is listed all the same, a byte that
// starts no instruction as a data line; standard error says where the first
// is and why, and the exit status stays 1 as for a failed listing, so that
// scripts keep their meaning. "prog.hex: byte 3 (digits EDFF0011...): ED FF
// is not an instruction".
ExitStatus reportDataLines(const Context& context, const std::string& shownName, std::int64_t firstByte,
                           std::int64_t count, std::string_view digits, bool more)
{
    return failure(shownName + ": byte " + std::to_string(firstByte) + " (digits " + std::string(digits) +
                   (more ? "..." : "") + "): " + undecodableReason(context.tables.commands, digits) +
                   "; listed as data (db)" +
                   (count > 2   ? ", with " + std::to_string(count - 1) + " more bytes that start no instruction"
                    : count == 2 ? std::string(", with 1 more byte that starts no instruction")
                                 : std::string()) +
                   "; 'quorvel-cli source' separates code from data");
}

// A program read whole, listed as it is walked.
ExitStatus listWholeProgram(const Context& context, const ProgramInput& input)
{
    const std::string& program = input.program.digits;
    const ProgramTables& tables = context.tables;
    DecompileWalk list(program, tables.commands, tables.entryPoints);
    list.listUndecodableAsData();
    writeListing(context.out, input.shownName, [&]() { return list.next() ? &list.line() : nullptr; });
    if (list.firstDataByte() == 0)
        return ExitStatus::Ok;
    const DigitSpan digits = failingDigits(list.firstDataByte(), static_cast<std::int64_t>(program.size()));
    const auto start = static_cast<std::size_t>(digits.start);
    const auto length = static_cast<std::size_t>(digits.length);
    return reportDataLines(context, input.shownName, list.firstDataByte(), list.dataByteCount(),
                           std::string_view(program).substr(start, length), program.size() > start + length);
}

// What changed in a file between the check and the listing; empty when nothing did.
std::string changeBetweenPasses(const HexTextWalk& check, const HexTextWalk& list)
{
    switch (list.outcome()) {
    case HexTextWalk::Outcome::BadText:
        return list.problem();
    default:
        break;
    }
    const auto digitsOf = [](const HexTextWalk& walk) { return walk.digitCount() + (walk.unpairedDigit() ? 1 : 0); };
    if (list.digitCount() != check.digitCount() || list.unpairedDigit() != check.unpairedDigit())
        return "it now holds " + std::to_string(digitsOf(list)) + " hex digits, not " + std::to_string(digitsOf(check));
    if (list.firstDataByte() != check.firstDataByte() || list.dataByteCount() != check.dataByteCount())
        return "the bytes that start no instruction are not those found first";
    return {};
}

// A file of hex text, read twice in chunks so that memory stays the same
// however long the program: the first pass reads it all, since a character
// that is no hex digit anywhere in the file is what a reader of the whole
// text reports before it lists anything; the second lists it.
ExitStatus listStreamedFile(const Context& context, StreamedFile& file)
{
    const ProgramTables& tables = context.tables;
    const auto reader = [&file](std::span<std::uint8_t> buffer) { return file.read(buffer); };
    HexTextWalk check(reader, tables.commands, tables.entryPoints);
    check.listUndecodableAsData();
    while (check.skip()) {
    }
    switch (check.outcome()) {
    case HexTextWalk::Outcome::ReadError:
        return static_cast<ExitStatus>(file.exitStatus());
    case HexTextWalk::Outcome::BadText:
        return failure(file.shownName() + ": " + check.problem());
    default:
        break;
    }
    if (check.digitCount() == 0) // as files::readProgram words it for whole bytes
        return failure(file.shownName() + ": " +
                       (check.unpairedDigit() ? "has an odd number of hex digits (1): the last one, " +
                                                    std::string(1, *check.unpairedDigit()) + ", has no partner"
                                              : std::string("is empty: it holds no hex digits")));
    if (check.unpairedDigit())
        errorLine(file.shownName() + ": " + unpairedDigitNote(*check.unpairedDigit()));

    if (!file.rewind())
        return static_cast<ExitStatus>(file.exitStatus());
    HexTextWalk list(reader, tables.commands, tables.entryPoints);
    list.listUndecodableAsData();
    writeListing(context.out, file.shownName(), [&]() { return list.next() ? &list.line() : nullptr; });
    if (list.outcome() == HexTextWalk::Outcome::ReadError)
        return static_cast<ExitStatus>(file.exitStatus());
    // A file changed between the passes: the lines written so far stay out
    // (they are gone to standard output), the message says they do not list it.
    const std::string change = changeBetweenPasses(check, list);
    if (!change.empty())
        return failure(file.shownName() + ": changed while it was listed (" + change + "); the listing is incomplete");
    if (list.firstDataByte() == 0)
        return ExitStatus::Ok;
    const std::size_t shownEnd =
        static_cast<std::size_t>(list.firstDataByte() - 1) * 2 + list.firstDataDigits().size();
    return reportDataLines(context, file.shownName(), list.firstDataByte(), list.dataByteCount(),
                           list.firstDataDigits(), list.digitCount() > shownEnd);
}

} // namespace

std::string decompileSynopsis() { return operandSynopsis("decompile", "FILE", true); }

ExitStatus decompileCommand(const Context& context, const std::vector<std::string>& arguments)
{
    if (arguments.size() > 1)
        return usageError("decompile takes at most one FILE");
    ListingInput input = openListingInput(arguments.empty() ? "-" : arguments.front());
    if (!input.ok())
        return static_cast<ExitStatus>(input.whole.exitStatus);
    if (input.file.isOpen())
        return listStreamedFile(context, input.file);
    return listWholeProgram(context, input.whole);
}

} // namespace quorvel::cli
