/*
 * Works out what a command text still needs from its placeholders and its ROM-call form. It then
 * turns that into the message that keeps the command from being added, checked in a fixed order.
 */
#include "construct/prepared_command.h"

#include "construct/command_builder.h"

namespace quorvel {

std::string CommandNeeds::operandLimit() const
{
    if (wordOperand)
        return "65535";
    if (byteOperand)
        return "255";
    return {};
}

CommandNeeds commandNeeds(std::string_view command)
{
    return {hasByteOperand(command), hasWordOperand(command), isRomCall(command)};
}

std::string notReadyReason(const PreparedCommand& prepared)
{
    const CommandNeeds needs = commandNeeds(prepared.command);
    // A ROM call that still holds a placeholder wants an entry point, not a typed operand, so it
    // is tested before the plain operand case.
    if (needs.romCall && needs.byteOperand)
        return "Pick an entry point and press \"Add To Command\" first.";
    if (needs.byteOperand)
        return "Type the operand and press \"Enter Data\" first.";
    if (prepared.opCode.empty() && !prepared.problem.empty())
        return "This line gives no bytes: " + prepared.problem + ".";
    if (prepared.opCode.empty())
        return "No command of the table has this text, so there are no bytes to add.";
    return {};
}

std::string romCallCommand(const EntryPointRecord& entry) { return "b_call(" + entry.Name + ")"; }

std::string romCallOperandCommand(const EntryPointRecord& entry) { return "b_call(" + entry.Address + ")"; }

} // namespace quorvel
