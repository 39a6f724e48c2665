#pragma once

#include "data/records.h"

#include <string>
#include <string_view>

namespace quorvel {

// The command being prepared in Compiler mode: its text as shown under
// "Current Command" and the opcode digits under "OP Code".
struct PreparedCommand {
    std::string command;
    std::string opCode;
    // A typed line in assembler form that gave no bytes: what is wrong with it
    // (a value out of range, an unknown name, no such instruction).
    std::string problem;

    bool operator==(const PreparedCommand&) const = default;
};

// What a picked command asks of the user before it can become a line.
struct CommandNeeds {
    bool byteOperand = false;  // "xx": a value from 0 to 255
    bool wordOperand = false;  // "yyxx": a value from 0 to 65535
    bool romCall = false;      // b_call: an entry point from the list

    // The "Integer #" box and "Enter Data" serve an operand, but not a ROM call's.
    bool dataEntry() const { return (byteOperand || wordOperand) && !romCall; }
    // The largest value the operand takes ("255", "65535"), or empty for none.
    std::string operandLimit() const;
};

CommandNeeds commandNeeds(std::string_view command);

// Why the prepared command cannot be added as a line yet, or empty when it can:
// a placeholder still waits for its value, or no row of the command table
// encodes it (a line without bytes would list an instruction the program lacks).
std::string notReadyReason(const PreparedCommand& prepared);
inline bool readyToAdd(const PreparedCommand& prepared) { return notReadyReason(prepared).empty(); }

// A ROM call to entry: the text the listing shows ("b_call(_PutS)") and the
// text the command table encodes ("b_call(450Ah)").
std::string romCallCommand(const EntryPointRecord& entry);
std::string romCallOperandCommand(const EntryPointRecord& entry);

} // namespace quorvel
