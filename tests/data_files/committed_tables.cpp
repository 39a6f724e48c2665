/*
 * Loads the program tables from the executable's folder once and hands out their command and
 * entry-point sets to every test. Also provides helpers for the table tests: splitting data-file
 * text into CR LF lines, fixing one random seed per run, and writing a command row's opcode digits
 * with chosen operand bytes. operandInstances uses fillOperand to turn every row into the concrete
 * instructions tested.
 */
#include "data_files/committed_tables.h"

#include "core/program_tables.h"
#include "data_files/z80_reference.h"

#include <cstdlib>
#include <iostream>

namespace quorvel::testing_support {

namespace {

const ProgramTables& committedTables()
{
    // This local static is built on the first call, so the data files are read once per test
    // program and all callers share the same tables.
    static const ProgramTables tables = loadProgramTables(executableFolder());
    return tables;
}

} // namespace

const CommandSet& committedCommands()
{
    return committedTables().commands;
}

const EntryPointSet& committedEntryPoints()
{
    return committedTables().entryPoints;
}

std::optional<std::vector<std::string>> crlfLines(const std::string& text)
{
    std::vector<std::string> lines;
    // If the last record has no CR LF, the whole text is refused: "a\r\nb" fails at b. Empty text
    // gives an empty list.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            return std::nullopt;
        lines.push_back(text.substr(start, end - start));
        // The substring stops at the first CR LF, so any lone CR or LF in it means the line held a
        // stray line end.
        if (lines.back().find_first_of("\r\n") != std::string::npos)
            return std::nullopt;
        start = end + 2;
    }
    return lines;
}

std::uint32_t testSeed()
{
    // The seed is computed once, so every call in a run returns the same value. strtoul reads the
    // variable as decimal and gives 0 for text with no digits.
    static const std::uint32_t seed = [] {
        if (const char* fixed = std::getenv("QUORVEL_TEST_SEED"))
            return static_cast<std::uint32_t>(std::strtoul(fixed, nullptr, 10));
        return std::random_device()();
    }();
    return seed;
}

std::string fillOperand(const CommandRecord& record, int low, int high)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    // Each byte is written as two upper-case hex digits, high nibble first: 0x4A gives "4A". The
    // value must be 0 to 255 so both indexes stay inside Digits.
    const std::string lowText{Digits[low >> 4], Digits[low & 15]};
    const std::string highText{Digits[high >> 4], Digits[high & 15]};
    std::string opcode;
    for (const std::string* field : {&record.Byte1, &record.Byte2, &record.Byte3, &record.Byte4})
        opcode += *field == "XX" ? lowText : *field == "YY" ? highText : *field;
    return opcode;
}

std::vector<Instance> operandInstances(const CommandTable& table, std::mt19937& random)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<Instance> instances;
    for (int row = 1; row <= table.count(); ++row) {
        const CommandRecord& record = table.row(row);
        // yyxx is tested before xx because it contains xx.
        if (record.Mnemonic.find("yyxx") != std::string::npos) {
            const int low = byte(random);
            int high = byte(random);
            // XOR with a nonzero constant always changes the value, so the random word's two bytes
            // are never equal.
            if (high == low)
                high ^= 0x5A;
            // Each pair is low then high: {0x00, 0x7F} fills the word 7F00.
            const std::pair<int, int> words[] = {{0x00, 0x7F}, {0x7F, 0x80}, {0x80, 0xFF}, {0xFF, 0x00}, {low, high}};
            for (const auto& [l, h] : words)
                instances.push_back({row, fillOperand(record, l, h)});
        } else if (record.Mnemonic.find("xx") != std::string::npos) {
            for (const int value : {0x00, 0x7F, 0x80, 0xFF, byte(random)})
                instances.push_back({row, fillOperand(record, value, 0)});
        } else {
            instances.push_back({row, fillOperand(record, 0, 0)});
        }
    }
    return instances;
}

} // namespace quorvel::testing_support
