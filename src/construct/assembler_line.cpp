#include "construct/assembler_line.h"

#include "assembler/assembler.h"
#include "core/text.h"

namespace quorvel {

PreparedCommand prepareAssemblerLine(std::string_view line, std::uint32_t address, const CommandSet& commands,
                                     const EntryPointSet& entryPoints, const EquateSet& names)
{
    PreparedCommand failed;
    failed.command = std::string(line);
    const assembler::LineResult assembled = assembler::assembleLine(line, address, commands, names);
    if (!assembled.ok()) {
        failed.problem = assembled.problem;
        return failed;
    }
    const std::string opCode = hexDigitsOf(assembled.bytes);
    // One line of the listing is one instruction: the bytes must decode as
    // exactly that, the way the decompile walk reads them.
    const std::optional<Instruction> decoded = commands.decodeAt(opCode, 0);
    if (!decoded || 2u * decoded->length() != opCode.size()) {
        failed.problem = "its bytes " + opCode + " are more than one instruction of the command table";
        return failed;
    }
    PreparedCommand prepared;
    commands.RenderRow(decoded->row, opCode, prepared.command);
    entryPoints.LookupEntryPoint(prepared.command, prepared.command);
    prepared.opCode = std::move(opCode);
    return prepared;
}

} // namespace quorvel
