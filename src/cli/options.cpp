/*
 * Reads a command's arguments in order against its option table, passing each option and its value
 * to take, and stops at the first problem, which sets status through usageError. The result is
 * empty after an error; otherwise it holds the one FILE, or nothing when none was given and the
 * command allows that.
 */
#include "cli/options.h"

#include "cli/cli_input.h"

#include <algorithm>

namespace quorvel::cli {

std::optional<std::optional<std::string>> readArguments(const CommandLine& line,
                                                         const std::vector<std::string>& arguments,
                                                         const TakeOption& take, ExitStatus& status)
{
    std::optional<std::string> file;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An exact name is tried before a joined one, so "-I" alone takes the next argument while
        // "-IDIR" matches only a joining option and gives it "DIR". The size check keeps a bare
        // name from counting as joined with an empty value.
        const auto named = std::find_if(line.options.begin(), line.options.end(),
                                        [&](const Option& option) { return option.name == argument; });
        const auto joined = std::find_if(line.options.begin(), line.options.end(), [&](const Option& option) {
            return option.joins && argument.size() > option.name.size() && argument.starts_with(option.name);
        });
        std::string problem;
        // A value-taking option given last has nothing after it to consume. Otherwise ++i takes
        // the next argument as its value, so that argument is never read as an option or a FILE.
        if (named != line.options.end() && named->takesValue && i + 1 == arguments.size())
            problem = argument + " needs a value";
        else if (named != line.options.end())
            problem = take(*named, named->takesValue ? arguments[++i] : std::string());
        else if (joined != line.options.end())
            problem = take(*joined, argument.substr(joined->name.size()));
        // A lone "-" is standard input, a FILE.
        else if (argument.size() > 1 && argument.front() == '-')
            problem = std::string(line.command) + " has no option '" + printable(argument) + "'";
        else if (file)
            problem = line.secondFile;
        else
            file = argument;
        if (!problem.empty()) {
            status = usageError(problem);
            return std::nullopt;
        }
    }
    // This is checked only after the loop, because the FILE may stand anywhere among the options.
    if (!file && !line.missingFile.empty()) {
        status = usageError(line.missingFile);
        return std::nullopt;
    }
    return file;
}

} // namespace quorvel::cli
