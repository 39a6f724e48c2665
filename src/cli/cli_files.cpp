#include "cli/cli_input.h"
#include "cli/command.h"
#include "files/program_file.h"
#include "files/program_name.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::cli {

namespace {

bool writeAll(int descriptor, const std::vector<std::uint8_t>& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Writes bytes to path through a temporary file in the same folder, renamed
// over path once complete: a reader never sees half a file, and a failure
// leaves whatever path held before. Empty on success, otherwise why not.
std::string writeFileAtomically(const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& bytes)
{
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string hidden = ".";
    hidden += path.filename().string();
    hidden += ".XXXXXX";
    std::string temporary = (folder / hidden).string();
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return std::strerror(errno);
    // mkstemp makes the file private; give it the permissions a new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool done = ::fchmod(descriptor, 0666 & ~mask) == 0 && writeAll(descriptor, bytes) &&
                ::fsync(descriptor) == 0;
    int error = errno;
    if (::close(descriptor) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done && ::rename(temporary.c_str(), path.c_str()) != 0) {
        done = false;
        error = errno;
    }
    if (!done) {
        ::unlink(temporary.c_str());
        return std::strerror(error);
    }
    return {};
}

void warnPastExecutionLimit(const std::string& digits)
{
    if (const std::string warning = files::executionLimitWarning(digits.size() / 2); !warning.empty())
        std::cerr << "quorvel-cli: warning: " << warning << '\n';
}

} // namespace

ExitStatus unpackCommand(const Context& context, const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        return usageError("unpack takes one FILE, e.g. prog.8xp");
    const ProgramInput input = readProgramInput(arguments.front(), files::HexTextRule::WholeBytes);
    if (!input.ok())
        return static_cast<ExitStatus>(input.exitStatus);
    warnPastExecutionLimit(input.program.digits);
    context.out.write(input.program.digits);
    context.out.write("\n");
    return ExitStatus::Ok;
}

ExitStatus packCommand(const Context& context, const std::vector<std::string>& arguments)
{
    files::ProgramKind kind = files::ProgramKind::Compiled;
    std::optional<std::string> name;
    std::optional<std::string> output;
    std::optional<std::string> source;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool takesValue = argument == "--name" || argument == "-o";
        if (takesValue && i + 1 == arguments.size())
            return usageError(argument + " needs a value");
        if (argument == "--hex")
            kind = files::ProgramKind::Hex;
        else if (argument == "--name")
            name = arguments[++i];
        else if (argument == "-o")
            output = arguments[++i];
        else if (argument.size() > 1 && argument.front() == '-')
            return usageError("pack has no option '" + printable(argument) + "'");
        else if (source)
            return usageError("pack takes one FILE");
        else
            source = argument;
    }
    if (!source)
        return usageError("pack needs a FILE (or - for standard input)");

    // The name the calculator shows: given, or made from the file written,
    // or else from the file read.
    if (!name && output)
        name = files::nameFromFileName(*output);
    if (!name && *source != "-")
        name = files::nameFromFileName(*source);
    if (!name || name->empty())
        return usageError("pack cannot make a program name from the file names; give --name NAME (" +
                          std::string(files::NameRule) + ")");
    if (!files::isValidName(*name))
        return usageError("'" + printable(*name) + "' is not a program name: use " +
                          std::string(files::NameRule));
    if (!output && ::isatty(STDOUT_FILENO))
        return usageError("pack writes a binary file: give -o OUT or redirect standard output");

    const ProgramInput input = readProgramInput(*source, files::HexTextRule::WholeBytes);
    if (!input.ok())
        return static_cast<ExitStatus>(input.exitStatus);
    const files::WriteResult file = files::writeProgram(input.program.digits, *name, kind);
    if (!file.ok())
        return failure(file.problem);
    warnPastExecutionLimit(input.program.digits);

    if (!output) {
        context.out.write(file.bytes);
        return ExitStatus::Ok;
    }
    if (const std::string problem = writeFileAtomically(*output, file.bytes); !problem.empty())
        return failure("cannot write " + printable(*output) + ": " + problem);
    return ExitStatus::Ok;
}

} // namespace quorvel::cli
