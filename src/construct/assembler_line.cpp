#include "construct/assembler_line.h"

#include "assembler/assembler.h"

namespace quorvel {

std::optional<PreparedCommand> prepareAssemblerLine(std::string_view line, std::uint32_t address,
                                                    const CommandSet& commands, const EntryPointSet& entryPoints,
                                                    const EquateSet& names)
{
    const std::optional<std::vector<std::uint8_t>> bytes = assembler::assembleLine(line, address, commands, names);
    if (!bytes || bytes->empty())
        return std::nullopt;
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string opCode;
    for (const std::uint8_t byte : *bytes) {
        opCode += Digits[byte >> 4];
        opCode += Digits[byte & 0x0F];
    }
    // One line of the listing is one instruction: the bytes must decode as
    // exactly that, the way the decompile walk reads them.
    const std::optional<Instruction> decoded = commands.decodeAt(opCode, 0);
    if (!decoded || 2u * decoded->length() != opCode.size())
        return std::nullopt;
    PreparedCommand prepared;
    commands.RenderRow(decoded->row, opCode, prepared.command);
    entryPoints.LookupEntryPoint(prepared.command, prepared.command);
    prepared.opCode = std::move(opCode);
    return prepared;
}

} // namespace quorvel
