// The encoder on any text against the real command table, as the "command"
// lookup box and quorvel-cli's encode feed it: the same answer as a row-by-row
// scan, and an encoded instruction decodes back to the text.

#include "checks.h"

using namespace quorvel;
using quorvel::fuzzing::asText;
using quorvel::fuzzing::isUpperHex;
using quorvel::fuzzing::realTables;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view command = asText(data, size);
    const CommandSet& commands = realTables().commands;

    std::string opcode;
    if (fuzzing::checkEncoding(commands, command, opcode) != 1)
        return 0;
    QUORVEL_CHECK(opcode.size() % 2 == 0 && opcode.size() >= 2 && opcode.size() <= 8);
    QUORVEL_CHECK(isUpperHex(opcode));
    // A placeholder left in the text gives only the row's fixed bytes ("ld a,xx"
    // is "3E"); any other encoded instruction decodes to exactly the text encoded.
    if (command.find("xx") != std::string_view::npos || command.find("yy") != std::string_view::npos)
        return 0;
    std::string decoded;
    QUORVEL_CHECK(commands.FindCmd(opcode, decoded) == 1);
    QUORVEL_CHECK(decoded == command);
    return 0;
}
