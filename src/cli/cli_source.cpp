#include "cli/cli_input.h"
#include "cli/command.h"
#include "source/assembler_source.h"

namespace quorvel::cli {

ExitStatus sourceCommand(const Context& context, const std::vector<std::string>& arguments)
{
    if (arguments.size() > 1)
        return usageError("source takes at most one FILE");
    // A source keeps every byte, so hex text must hold whole bytes.
    const ProgramInput input = readProgramInput(arguments.empty() ? "-" : arguments.front(),
                                                files::HexTextRule::WholeBytes);
    if (!input.ok())
        return static_cast<ExitStatus>(input.exitStatus);
    const ProgramTables& tables = context.tables;
    context.out.write(assemblerSource(input.program.digits, {tables.commands, tables.entryPoints, context.names}));
    return ExitStatus::Ok;
}

} // namespace quorvel::cli
