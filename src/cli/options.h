#pragma once

// The options of quorvel-cli's commands: each command that takes options
// describes them in one table, a row an option with what it records and how it
// checks its value, and one reader goes over the arguments by it, so that every
// command says "needs a value", "has no option" and "takes one FILE" alike, and
// stops at the first problem.

#include "cli/cli_input.h"
#include "cli/command.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

enum class Takes {
    Nothing,
    Value,
    // A value, also written onto the name as compilers take it: -IDIR, -DNAME=1.
    JoinedValue,
};

template <class Options>
struct Option {
    std::string_view name; // "--keys", "-o"
    Takes takes;
    // Records the option (value empty for one that takes none); the problem with the value, or "".
    std::string (*take)(Options& options, const std::string& value);
};

template <class Options>
struct CommandLine {
    std::string_view command; // as the messages name it: "pack"
    std::span<const Option<Options>> options;
    std::string_view secondFile;  // the problem when a second FILE is given
    std::string_view missingFile; // the problem when none is; empty: FILE may be left out
    std::optional<std::string> Options::*file; // where the FILE goes
};

// The options the arguments give, read by line's table in order; after the
// first problem, nothing, with the usage error reported and its status in status.
template <class Options>
std::optional<Options> readOptions(const CommandLine<Options>& line, const std::vector<std::string>& arguments,
                                   ExitStatus& status)
{
    Options options;
    std::optional<std::string>& file = options.*line.file;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto named = std::find_if(line.options.begin(), line.options.end(),
                                        [&](const Option<Options>& option) { return option.name == argument; });
        const auto joined = std::find_if(line.options.begin(), line.options.end(), [&](const Option<Options>& option) {
            return option.takes == Takes::JoinedValue && argument.size() > option.name.size() &&
                   argument.starts_with(option.name);
        });
        std::string problem;
        if (named != line.options.end() && named->takes != Takes::Nothing && i + 1 == arguments.size())
            problem = argument + " needs a value";
        else if (named != line.options.end())
            problem = named->take(options, named->takes != Takes::Nothing ? arguments[++i] : std::string());
        else if (joined != line.options.end())
            problem = joined->take(options, argument.substr(joined->name.size()));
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
    if (!file && !line.missingFile.empty()) {
        status = usageError(line.missingFile);
        return std::nullopt;
    }
    return options;
}

} // namespace quorvel::cli
