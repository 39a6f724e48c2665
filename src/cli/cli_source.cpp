// source: the program as assembler source, with the user's marks from the
// marks file beside it (or the one --marks names).

#include "analysis/marks_file.h"
#include "cli/cli_input.h"
#include "cli/command.h"
#include "cli/options.h"
#include "source/source_document.h"

#include <iostream>
#include <optional>

namespace quorvel::cli {

namespace {

struct SourceOptions {
    std::optional<std::string> marks;
    std::optional<std::string> input;
};

constexpr Option<SourceOptions> SourceOptionTable[] = {
    {"--marks", Takes::Value, "MARKS", [](SourceOptions& options, const std::string& value) {
         options.marks = value;
         return std::string();
     }},
};
constexpr CommandLine<SourceOptions> SourceLine{"source", SourceOptionTable, "source takes at most one FILE", {},
                                                &SourceOptions::input};

// The marks for the program: from the file named, or the one beside the
// program's file; none from a file that does not fit, which is reported.
Marks marksFor(const SourceOptions& options, const std::string& digits, const std::string& variable)
{
    std::filesystem::path path;
    if (options.marks)
        path = *options.marks;
    else if (options.input && *options.input != "-")
        path = marksFilePath(*options.input);
    else
        return {};
    const MarksRead read = readMarksFile(path, digits, variable);
    if (read.status == MarksRead::Status::Absent && options.marks)
        errorLine(printable(path.string()) + ": no such file; the source has no marks");
    if (read.status == MarksRead::Status::Refused)
        errorLine(printable(path.string()) + ": " + printable(read.problem) + "; its marks are not used");
    if (read.loaded() && !read.unassembled.empty())
        errorLine(printable(path.string()) + ": it holds source edits not assembled; this is the program's own source");
    return read.marks;
}

} // namespace

std::string sourceSynopsis() { return synopsis(SourceLine); }

ExitStatus sourceCommand(const Context& context, const std::vector<std::string>& arguments)
{
    ExitStatus status = ExitStatus::Ok;
    const std::optional<SourceOptions> options = readOptions(SourceLine, arguments, status);
    if (!options)
        return status;
    // A source keeps every byte, so hex text must hold whole bytes.
    const ProgramInput input = readProgramInput(options->input.value_or("-"), files::HexTextRule::WholeBytes);
    if (!input.ok())
        return static_cast<ExitStatus>(input.exitStatus);
    const Marks marks = marksFor(*options, input.program.digits, input.program.name);
    const ProgramTables& tables = context.tables;
    context.out.write(writeUserSource(input.program.digits, {tables.commands, tables.entryPoints, context.names}, marks).text);
    return ExitStatus::Ok;
}

} // namespace quorvel::cli
