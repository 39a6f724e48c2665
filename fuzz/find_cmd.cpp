// The decoder on any text against the real command table, as the "opcode" lookup
// box and quorvel-cli's decode feed it.

#include "fuzz_support.h"

using namespace quorvel;
using quorvel::fuzzing::asText;
using quorvel::fuzzing::isUpperHex;
using quorvel::fuzzing::realTables;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view opcode = asText(data, size);
    const CommandSet& commands = realTables().commands;

    std::string command = "untouched";
    const std::int32_t found = commands.FindCmd(opcode, command);
    QUORVEL_CHECK(found >= -1 && found <= 1);
    if (found != 1) {
        QUORVEL_CHECK(command == "untouched");
        return 0;
    }
    // Whatever decodes from hex digits encodes back to the same digits.
    if (isUpperHex(opcode)) {
        std::string encoded;
        QUORVEL_CHECK(commands.AsmToOP(command, encoded) == 1);
        QUORVEL_CHECK(encoded == opcode);
    }
    return 0;
}
