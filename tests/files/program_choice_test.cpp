/*
 * Checks which byte inputs offer a choice of program. Only a well-formed calculator file with two
 * or more assembly programs yields entries, each labelled with its variable name and form. Each
 * entry's variableName, passed to readDocument, opens that same program. Hex text, a single
 * program, one assembly program beside BASIC, and a file whose checksum is spoiled all yield no
 * entries.
 */
#include "files/calculator_file.h"
#include "files/program_choice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quorvel::files {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a variable whose data is a two-byte little-endian token count followed by the tokens. The
// high byte stays zero, which is enough for the few tokens used here.
VariableEntry program(const char* name, std::uint8_t type, Bytes tokens, std::uint8_t flag = 0)
{
    VariableEntry variable;
    variable.type = type;
    variable.flag = flag;
    std::memcpy(variable.name.data(), name, std::strlen(name));
    variable.data = {static_cast<std::uint8_t>(tokens.size()), 0};
    variable.data.insert(variable.data.end(), tokens.begin(), tokens.end());
    return variable;
}

Bytes fileOf(std::vector<VariableEntry> variables)
{
    CalculatorFile file;
    std::memcpy(file.signature.data(), "**TI83F*\x1A\x0A", 10);
    file.variables = std::move(variables);
    return calculatorFileBytes(file).bytes;
}

TEST(ProgramChoice, OnlyAFileOfSeveralAssemblyProgramsOffersAChoice)
{
    const VariableEntry basic = program("BASIC", 0x05, {0xDE, 0x2A});
    const VariableEntry hex = program("FIRST", 0x05, {0xBB, 0x6C, 'C', '9'});
    const VariableEntry compiled = program("SECOND", 0x06, {0xBB, 0x6D, 0xC9}, 0x80);
    Bytes broken = fileOf({hex, compiled});
    broken.back() ^= 1; // checksum
    const std::string text = "00C9";
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"hex text", Bytes(text.begin(), text.end()), {}},
        {"one program", fileOf({compiled}), {}},
        {"one assembly program and BASIC", fileOf({basic, compiled}), {}},
        {"a bad checksum", broken, {}},
        {"two", fileOf({basic, hex, compiled}), {"FIRST (AsmPrgm hex)", "SECOND (compiled, 1 byte, archived)"}},
    };
    for (const Case& c : cases) {
        const std::vector<ProgramChoice> choices = programChoices(c.bytes);
        std::vector<std::string> labels;
        for (const ProgramChoice& choice : choices) {
            labels.push_back(choice.label);
            // Each entry opens the program it names.
            const DocumentResult opened = readDocument(c.bytes, HexTextRule::WholeBytes, choice.variableName);
            ASSERT_TRUE(opened.ok()) << opened.problem;
            EXPECT_EQ(opened.document.program.name, choice.variableName);
        }
        EXPECT_EQ(labels, c.labels) << c.what;
    }
}

} // namespace
} // namespace quorvel::files
