/*
 * Opens a program from a buffer under the caller's limits, turning each refusal into a kind and a
 * sentence. openProgram checks the size, then whether a variable name can apply, then reads
 * through readDocument, then checks the calculator size. refuse clears any document already read,
 * so a refused result carries no program.
 */
#include "files/program_open.h"

namespace quorvel::files {

std::string openingProblem(const FileRead& refused, std::size_t limit)
{
    return readProblem(refused, limit, "calculator program");
}

std::string grownTooLargeProblem(std::size_t limit)
{
    return "is larger than any calculator program (more than " + std::to_string(limit) + " bytes)";
}

OpenedProgram openProgram(std::span<const std::uint8_t> bytes, const ProgramOpening& opening)
{
    using Refusal = OpenedProgram::Refusal;
    OpenedProgram opened;
    const auto refuse = [&opened](Refusal refusal, std::string problem) {
        opened.document = {};
        opened.refusal = refusal;
        opened.problem = std::move(problem);
        return std::move(opened);
    };
    if (bytes.size() > opening.limit) // a stream, cut off once past the limit
        return refuse(Refusal::TooLarge, grownTooLargeProblem(opening.limit));
    // A variable name picks among a calculator file's programs, so it is refused for the other
    // forms, which each hold one unnamed program.
    if (!opening.variableName.empty() && !isCalculatorFile(bytes))
        return refuse(Refusal::WithoutNames,
                      std::string(isAssembledProgram(bytes) ? "is an assembled program" : "is hex text") +
                          ", one program without a name");
    // With rule AsTyped, the text "A" reads to an empty program with a note, so it is read again
    // with whole bytes and refused with the odd-digit problem.
    DocumentResult read = readDocument(bytes, opening.rule, opening.variableName);
    // Hex text as typed takes what it can, but an input without a whole byte
    // is refused as every reader refuses it.
    if (read.ok() && read.document.program.digits.empty() && opening.rule != HexTextRule::WholeBytes)
        read = readDocument(bytes, HexTextRule::WholeBytes, opening.variableName);
    if (!read.ok())
        return refuse(Refusal::NoProgram, std::move(read.problem));
    opened.document = std::move(read.document);
    // Checked on the byte count, two digits per byte: 131,072 digits are 65,536 bytes and are
    // refused.
    if (opening.calculatorSized)
        if (std::string problem = programSizeProblem(opened.document.program.digits.size() / 2); !problem.empty())
            return refuse(Refusal::LargerThanMemory, std::move(problem));
    return opened;
}

OpenedProgram openProgram(std::string_view bytes, const ProgramOpening& opening)
{
    return openProgram(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), opening);
}

} // namespace quorvel::files
