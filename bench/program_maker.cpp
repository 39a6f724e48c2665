/*
 * Builds random programs for the benchmarks by drawing table rows at random, filling their operand
 * fields with random hex, and keeping only instructions that fit and that FindCmd reads back as
 * one row.
 */
#include "program_maker.h"

#include <random>

namespace quorvel::bench {

std::string randomProgram(const CommandSet& commands, std::size_t bytes, unsigned seed)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::mt19937 random(seed);
    const CommandTable& table = commands.table();
    std::string program;
    std::string scratch;
    // The attempt cap ends the loop even if rejected draws keep it short of 2 * bytes digits, so
    // the result can be shorter.
    for (int attempt = 0; program.size() < 2 * bytes && attempt < 100000000; ++attempt) {
        const CommandRecord& row = table.row(1 + static_cast<int>(random() % table.count()));
        const auto size = parseSize(row.Size);
        // Only sizes 1 to 4 are used, since a row has four byte fields.
        if (!size || *size < 1 || *size > 4)
            continue;
        std::string instruction;
        const std::string* fields[] = {&row.Byte1, &row.Byte2, &row.Byte3, &row.Byte4};
        for (int i = 0; i < static_cast<int>(*size); ++i) {
            if (*fields[i] == "XX" || *fields[i] == "YY") {
                instruction += Hex[random() % 16];
                instruction += Hex[random() % 16];
            } else {
                instruction += *fields[i];
            }
        }
        // An instruction that would overrun the length, or that FindCmd does not match to exactly
        // one row, is dropped and another is drawn.
        if (program.size() + instruction.size() > 2 * bytes ||
            commands.FindCmd(instruction, scratch) != 1)
            continue;
        program += instruction;
    }
    return program;
}

} // namespace quorvel::bench
