// unpack and pack: a program file's hex digits, and hex digits into a file.

#include "cli/cli_input.h"
#include "cli/command.h"
#include "cli/options.h"
#include "files/file_form.h"
#include "files/program_file.h"
#include "files/program_name.h"
#include "files/safe_write.h"

#include <iostream>
#include <optional>

#include <unistd.h>

namespace quorvel::cli {

namespace {

// Warns on standard error when the program runs past the calculator's execution limit; the exit
// status does not change. The byte count is half the hex digit count, since the digits come read
// under the whole-bytes rule.
void warnPastExecutionLimit(const std::string& digits)
{
    if (const std::string warning = files::executionLimitWarning(digits.size() / 2); !warning.empty())
        warningLine(warning);
}

// Filled by the setters in PackOptionTable; the FILE operand goes to source through the member
// pointer in PackLine.
struct PackOptions {
    bool hex = false; // --hex: an AsmPrgm program rather than a compiled one
    // Absent unless --name is given; packName then makes one from the file names.
    std::optional<std::string> name;
    std::optional<std::string> output; // "-" (or none) for standard output
    std::optional<std::string> source;
};

// Each entry gives the flag, whether it takes a value, the value's label in the synopsis and a
// setter. These setters always return an empty string, while the --var setter below returns a
// message for an empty value.
constexpr Option<PackOptions> PackOptionTable[] = {
    {"--hex", Takes::Nothing, {}, [](PackOptions& options, const std::string&) { options.hex = true; return std::string(); }},
    {"--name", Takes::Value, "NAME", [](PackOptions& options, const std::string& value) { options.name = value; return std::string(); }},
    {"-o", Takes::Value, "OUT", [](PackOptions& options, const std::string& value) { options.output = value; return std::string(); }},
};
// The two messages are for too many FILE operands and for none.
constexpr CommandLine<PackOptions> PackLine{"pack", PackOptionTable, "pack takes one FILE",
                                            "pack needs a FILE (or - for standard input)", &PackOptions::source};

// unpack [--var NAME] FILE: NAME picks one assembly program of a group.
struct UnpackOptions {
    // Empty when --var is absent. The setter refuses an empty value, so an empty string here never
    // comes from the command line.
    std::string variable;
    std::optional<std::string> source;
};

constexpr Option<UnpackOptions> UnpackOptionTable[] = {
    {"--var", Takes::Value, "NAME",
     [](UnpackOptions& options, const std::string& value) {
         options.variable = value;
         return std::string(value.empty() ? "--var needs a program name" : "");
     },
     Shown::InDescription},
};
constexpr CommandLine<UnpackOptions> UnpackLine{"unpack", UnpackOptionTable, "unpack takes one FILE, e.g. prog.8xp",
                                                "unpack takes one FILE, e.g. prog.8xp", &UnpackOptions::source};

// True both with no -o and with "-o -".
bool toStandardOutput(const PackOptions& options) { return !options.output || *options.output == "-"; }

// The form the output file's extension names decides; the options it makes
// pointless are named on standard error.
files::FileForm packForm(const PackOptions& options)
{
    // Output to standard output is always a program file. Only a named output file's extension can
    // pick another form, and an unknown extension falls back to a program file.
    if (toStandardOutput(options))
        return files::FileForm::ProgramFile;
    const std::optional<files::FileForm> form = files::formForPath(*options.output);
    if (!form || *form == files::FileForm::ProgramFile)
        return files::FileForm::ProgramFile;
    // Collects the pointless options, e.g. both give "--hex and --name are ignored", one alone
    // gives "--hex is ignored".
    std::string ignored;
    if (options.hex)
        ignored = "--hex";
    if (options.name)
        ignored += std::string(ignored.empty() ? "" : " and ") + "--name";
    if (!ignored.empty())
        errorLine("writing " + std::string(files::formName(*form)) + ", as the extension of " +
                  printable(*options.output) + " says; " + ignored + (options.hex && options.name ? " are" : " is") +
                  " ignored");
    return *form;
}

// The name the calculator shows: given, or made from the file written, or
// else from the file read; the usage error's status when there is none.
std::optional<std::string> packName(const PackOptions& options, ExitStatus& status)
{
    // Tried in order: --name, the output file's name, then the input file's name. Standard input
    // gives none, so "pack - -o game.8xp" takes its name from game.8xp.
    std::optional<std::string> name = options.name;
    if (!name && !toStandardOutput(options))
        name = files::nameFromFileName(*options.output);
    if (!name && *options.source != "-")
        name = files::nameFromFileName(*options.source);
    // A name made from a file name can come out empty, and that is the same usage error as no
    // name. On failure the status is set through the reference and nothing is returned.
    if (!name || name->empty())
        status = usageError("pack cannot make a program name from the file names; give --name NAME (" +
                            std::string(files::NameRule) + ")");
    else if (!files::isValidName(*name))
        status = usageError("'" + printable(*name) + "' is not a program name: use " + std::string(files::NameRule));
    else
        return name;
    return std::nullopt;
}

} // namespace

std::string unpackSynopsis() { return synopsis(UnpackLine); }
std::string packSynopsis() { return synopsis(PackLine); }

ExitStatus unpackCommand(const Context& context, const std::vector<std::string>& arguments)
{
    ExitStatus status = ExitStatus::Ok;
    // readOptions leaves the usage status in status when it gives no options.
    const std::optional<UnpackOptions> options = readOptions(UnpackLine, arguments, status);
    if (!options)
        return status;
    const ProgramInput input = readProgramInput(*options->source, files::HexTextRule::WholeBytes, options->variable);
    if (!input.ok())
        return static_cast<ExitStatus>(input.exitStatus);
    // The warning goes out before the digits, which are written on one line.
    warnPastExecutionLimit(input.program.digits);
    context.out.write(input.program.digits);
    context.out.write("\n");
    return ExitStatus::Ok;
}

ExitStatus packCommand(const Context& context, const std::vector<std::string>& arguments)
{
    ExitStatus status = ExitStatus::Ok;
    const std::optional<PackOptions> options = readOptions(PackLine, arguments, status);
    if (!options)
        return status;
    // The form is settled first, so notes on ignored options come before any reading. A name is
    // needed only for a program file.
    const files::FileForm form = packForm(*options);
    std::string name;
    if (form == files::FileForm::ProgramFile) {
        const std::optional<std::string> given = packName(*options, status);
        if (!given)
            return status;
        name = *given;
    }
    // Binary output to a terminal is refused before the input is read, so nothing is taken from
    // standard input in that case. Hex text may go to a terminal.
    if (toStandardOutput(*options) && form != files::FileForm::HexText && ::isatty(STDOUT_FILENO))
        return usageError("pack writes a binary file: give -o OUT or redirect standard output");

    const ProgramInput input = readProgramInput(*options->source, files::HexTextRule::WholeBytes);
    if (!input.ok())
        return static_cast<ExitStatus>(input.exitStatus);
    // The memory limit is checked only for the program file form.
    if (form == files::FileForm::ProgramFile)
        if (const std::string problem = files::memoryLimitProblem(input.program.digits.size() / 2); !problem.empty())
            return failure(input.shownName + ": " + problem);
    const files::WriteResult file = files::writeProgramAs(
        form, input.program.digits, name, options->hex ? files::ProgramKind::Hex : files::ProgramKind::Compiled);
    if (!file.ok())
        return failure(file.problem);
    warnPastExecutionLimit(input.program.digits);

    if (toStandardOutput(*options)) {
        context.out.write(file.bytes);
        return ExitStatus::Ok;
    }
    // writeFileSafely returns a problem, empty on success, and may leave a note that goes to
    // standard error.
    std::string note;
    if (const std::string problem = files::writeFileSafely(*options->output, file.bytes, &note); !problem.empty())
        return failure("cannot write " + printable(*options->output) + ": " + problem);
    if (!note.empty())
        errorLine(note);
    return ExitStatus::Ok;
}

} // namespace quorvel::cli
