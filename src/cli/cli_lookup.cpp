// decode, encode and search: one instruction or command at a time.

#include "assembler/assembler.h"
#include "cli/cli_input.h"
#include "cli/cli_tables.h"
#include "cli/command.h"
#include "cli/options.h"
#include "core/executable_folder.h"
#include "construct/command_builder.h"
#include "core/platform.h"
#include "core/text.h"
#include "decompiler/error_location.h"
#include "search/matches.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include <string>
#include <vector>

namespace quorvel::cli {

namespace {

// Arguments after the command, joined by blanks, so that `encode ld a,0Ah` needs no quotes.
std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

} // namespace

std::string decodeSynopsis() { return operandSynopsis("decode", "HEX", false); }
std::string encodeSynopsis() { return operandSynopsis("encode", "COMMAND", false); }
std::string searchSynopsis() { return operandSynopsis("search", "PREFIX", true); }

ExitStatus decodeCommand(const Context& context, const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        return usageError("decode takes one HEX argument, e.g. 3E0A");
    std::string command;
    switch (context.tables.commands.FindCmd(upperCased(arguments.front()), command)) {
    case 1:
        context.out.write(command + '\n');
        return ExitStatus::Ok;
    case 0:
        return failure(printable(arguments.front()) + " is ambiguous: more than one command matches it");
    default:
        break;
    }
    // Whole bytes of hex digits, no longer than an instruction: say what is wrong with them.
    const std::string digits = upperCased(arguments.front());
    const bool hex = !findBadDigit(digits);
    if (hex && !digits.empty() && digits.size() % 2 == 0 && digits.size() <= 2 * platform::LongestInstruction)
        return failure(undecodableReason(context.tables.commands, digits));
    return failure("no command matches " + printable(arguments.front()));
}

ExitStatus encodeCommand(const Context& context, const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return usageError("encode takes a COMMAND, e.g. \"ld a,0Ah\"");
    const std::string text = joined(arguments);
    // The table's own rows still hold their placeholders and would "encode" to
    // XX digits that no calculator can take.
    if (hasByteOperand(text) || hasWordOperand(text))
        return failure(printable(text) + " needs its operand in hex digits and h, e.g. " +
                       printable(fillOperand(text, hasWordOperand(text) ? "1234h" : "0Ah")));
    std::string opcode;
    if (context.tables.commands.AsmToOP(text, opcode) == 1) {
        context.out.write(opcode + '\n');
        return ExitStatus::Ok;
    }
    // What Compiler mode takes besides the table's text: assembler forms in
    // any case, the SDK's names, blanks after commas, $ at 9D95h.
    const std::filesystem::path folder = executableFolder();
    std::vector<Equate> equates;
    std::error_code error;
    if (std::filesystem::exists(folder / EquatesFileName, error)) {
        auto read = loadDataFile<std::vector<Equate>>(folder / EquatesFileName, readEquates);
        if (!read)
            return ExitStatus::Usage;
        equates = std::move(*read);
        if (std::filesystem::exists(folder / IncludesFileName, error)) {
            auto includes = loadDataFile<std::vector<IncludeNames>>(folder / IncludesFileName, readIncludeNames);
            if (!includes)
                return ExitStatus::Usage;
            for (const IncludeNames& include : *includes)
                if (include.include == "ti83plus")
                    equates.insert(equates.end(), include.names.begin(), include.names.end());
        }
    }
    const EquateSet names(std::move(equates));
    const assembler::LineResult line =
        assembler::assembleLine(text, assembler::ProgramStart, context.tables.commands, names);
    if (!line.ok())
        return failure("'" + printable(text) + "' is no command of the table and no instruction: " + line.problem);
    opcode += hexDigitsOf(line.bytes);
    context.out.write(opcode + '\n');
    return ExitStatus::Ok;
}

ExitStatus searchCommand(const Context& context, const std::vector<std::string>& arguments)
{
    const std::vector<SearchMatch> matches = listMatches(context.tables.commands.table(), joined(arguments));
    for (const SearchMatch& match : matches) {
        context.out.write(match.command);
        context.out.write("\t");
        context.out.write(match.opCode);
        context.out.write("\n");
    }
    return matches.empty() ? ExitStatus::Failed : ExitStatus::Ok; // like grep
}

} // namespace quorvel::cli
