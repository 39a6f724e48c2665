// decompile: the numbered listing of a program, from a program read whole or
// from a long file of hex text read twice in chunks.

#include "cli/cli_input.h"
#include "cli/command.h"
#include "decompiler/decompile.h"
#include "decompiler/error_location.h"
#include "decompiler/hex_text_walk.h"
#include "decompiler/listing.h"
#include "core/hex_text.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

namespace {

// Writes the listing's lines to out: nextLine() hands over each line in turn,
// nullptr after the last.
template <class NextLine>
void writeListing(Output& out, NextLine nextLine)
{
    std::int64_t address = ProgramOrigin;
    while (const DecodedLine* line = nextLine()) {
        char* const at = out.reserve(listingLineRoom(line->command, line->opCode));
        out.commit(writeListingLine(at, line->lineNumber, address, line->command, line->opCode));
        address = nextAddress(address, line->opCode.size());
    }
}

ExitStatus reportUndecodable(std::int64_t failedByte, std::string_view digits, bool more)
{
    std::cerr << "quorvel-cli: byte " << failedByte << " (digits " << digits << (more ? "..." : "")
              << ") starts no instruction\n";
    return ExitStatus::Failed;
}

// A program read whole. One that does not decode lists nothing, so a first
// walk only finds out whether it does, keeping each line's row (a table has at
// most 32767); the second renders them.
ExitStatus listWholeProgram(const Context& context, const std::string& program)
{
    const ProgramTables& tables = context.tables;
    DecompileWalk check(program, tables.commands, tables.entryPoints);
    std::vector<std::int16_t> rows;
    while (check.skip())
        rows.push_back(static_cast<std::int16_t>(check.line().row));
    if (check.failedByte() != 0) {
        const DigitSpan digits = failingDigits(check.failedByte(), static_cast<std::int64_t>(program.size()));
        const auto start = static_cast<std::size_t>(digits.start);
        const auto length = static_cast<std::size_t>(digits.length);
        return reportUndecodable(check.failedByte(), std::string_view(program).substr(start, length),
                                 program.size() > start + length);
    }
    DecompileWalk list(program, tables.commands, tables.entryPoints);
    auto row = rows.begin();
    writeListing(context.out, [&]() -> const DecodedLine* {
        if (row == rows.end())
            return nullptr;
        list.replay(*row++);
        return &list.line();
    });
    return ExitStatus::Ok;
}

// What changed in a file between the check and the listing; empty when nothing did.
std::string changeBetweenPasses(const HexTextWalk& check, const HexTextWalk& list)
{
    switch (list.outcome()) {
    case HexTextWalk::Outcome::BadText:
        return list.problem();
    case HexTextWalk::Outcome::Undecodable:
        return "byte " + std::to_string(list.failedByte()) + " now starts no instruction";
    default:
        break;
    }
    const auto digitsOf = [](const HexTextWalk& walk) { return walk.digitCount() + (walk.unpairedDigit() ? 1 : 0); };
    if (list.digitCount() != check.digitCount() || list.unpairedDigit() != check.unpairedDigit())
        return "it now holds " + std::to_string(digitsOf(list)) + " hex digits, not " + std::to_string(digitsOf(check));
    return {};
}

// A file of hex text, read twice in chunks so that memory stays the same
// however long the program: the first pass finds out whether, and where, it
// decodes (reading on past a failing byte, since a character that is no hex
// digit anywhere in the file is what a reader of the whole text reports); the
// second lists it.
ExitStatus listStreamedFile(const Context& context, StreamedFile& file)
{
    const ProgramTables& tables = context.tables;
    const auto reader = [&file](std::span<std::uint8_t> buffer) { return file.read(buffer); };
    HexTextWalk check(reader, tables.commands, tables.entryPoints);
    while (check.skip()) {
    }
    check.scanToEnd();
    switch (check.outcome()) {
    case HexTextWalk::Outcome::ReadError:
        return static_cast<ExitStatus>(file.exitStatus());
    case HexTextWalk::Outcome::BadText:
        return failure(file.shownName() + ": " + check.problem());
    default:
        break;
    }
    if (check.unpairedDigit())
        std::cerr << "quorvel-cli: " << file.shownName() << ": " << unpairedDigitNote(*check.unpairedDigit())
                  << '\n';
    if (check.outcome() == HexTextWalk::Outcome::Undecodable) {
        const std::size_t shownEnd = static_cast<std::size_t>(check.failedByte() - 1) * 2 + check.failingDigits().size();
        return reportUndecodable(check.failedByte(), check.failingDigits(), check.digitCount() > shownEnd);
    }

    if (!file.rewind())
        return static_cast<ExitStatus>(file.exitStatus());
    HexTextWalk list(reader, tables.commands, tables.entryPoints);
    writeListing(context.out, [&]() { return list.next() ? &list.line() : nullptr; });
    if (list.outcome() == HexTextWalk::Outcome::ReadError)
        return static_cast<ExitStatus>(file.exitStatus());
    // A file changed between the passes: the lines written so far stay out
    // (they are gone to standard output), the message says they do not list it.
    const std::string change = changeBetweenPasses(check, list);
    if (change.empty())
        return ExitStatus::Ok;
    return failure(file.shownName() + ": changed while it was listed (" + change + "); the listing is incomplete");
}

} // namespace

ExitStatus decompileCommand(const Context& context, const std::vector<std::string>& arguments)
{
    if (arguments.size() > 1)
        return usageError("decompile takes at most one FILE");
    ListingInput input = openListingInput(arguments.empty() ? "-" : arguments.front());
    if (!input.ok())
        return static_cast<ExitStatus>(input.whole.exitStatus);
    if (input.file.isOpen())
        return listStreamedFile(context, input.file);
    return listWholeProgram(context, input.whole.program.digits);
}

} // namespace quorvel::cli
