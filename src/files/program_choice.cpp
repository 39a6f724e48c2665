/*
 * Builds the labelled list of assembly programs to pick from by parsing the calculator file and
 * reading each program's variable. A file that does not parse, or that holds fewer than two, gives
 * an empty list.
 */
#include "files/program_choice.h"

#include "files/calculator_file.h"

namespace quorvel::files {

std::vector<ProgramChoice> programChoices(std::span<const std::uint8_t> fileBytes)
{
    // The size is checked before parsing, so an oversized file is never parsed.
    if (!isCalculatorFile(fileBytes) || fileBytes.size() > MaxFileSize)
        return {};
    const ParsedFile parsed = parseCalculatorFile(fileBytes);
    if (!parsed.ok())
        return {};
    const std::vector<AssemblyProgram> programs = assemblyPrograms(parsed.file);
    if (programs.size() < 2)
        return {};
    std::vector<ProgramChoice> choices;
    for (const AssemblyProgram& program : programs) {
        const VariableEntry& variable = parsed.file.variables[program.variable];
        // The data is the length word, the two-byte token that says the kind, then the program.
        const std::size_t size = variable.data.size() >= 4 ? variable.data.size() - 4 : 0;
        // The size shown is the data less those 4 bytes: data of 124 bytes shows 120, and shorter
        // data shows 0.
        std::string label = program.name + " (";
        if (program.kind == ProgramKind::Compiled)
            label += "compiled, " + std::to_string(size) + (size == 1 ? " byte" : " bytes");
        else
            label += "AsmPrgm hex";
        if (variable.archived())
            label += ", archived";
        label += ")";
        choices.push_back({program.name, std::move(label)});
    }
    return choices;
}

} // namespace quorvel::files
