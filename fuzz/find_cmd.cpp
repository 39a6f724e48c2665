// The decoder on any text against the real command table, as the "opcode" lookup
// box and quorvel-cli's decode feed it: the same answer as a row-by-row scan,
// and hex digits that decode encode back to themselves.

#include "checks.h"

using namespace quorvel;
using quorvel::fuzzing::asText;
using quorvel::fuzzing::isUpperHex;
using quorvel::fuzzing::realTables;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view opcode = asText(data, size);
    const CommandSet& commands = realTables().commands;

    std::string command;
    if (fuzzing::checkDecoding(commands, opcode, command) != 1 || !isUpperHex(opcode))
        return 0;
    std::string encoded;
    QUORVEL_CHECK(commands.AsmToOP(command, encoded) == 1);
    QUORVEL_CHECK(encoded == opcode);
    return 0;
}
