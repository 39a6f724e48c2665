#pragma once

// The options of quorvel-cli's commands: each command that takes options
// describes them in one table, a row an option with what it records and how it
// checks its value, and one reader goes over the arguments by it, so that every
// command says "needs a value", "has no option" and "takes one FILE" alike, and
// stops at the first problem. The same table writes the command's synopsis
// line in --help, so that an option added is an option shown.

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

// How an option stands in its command's synopsis line.
enum class Shown {
    Alone,          // [--hex], [--name NAME]
    OrPrevious,     // one or the other with the option before it: [--hex|--bin]
    WithPrevious,   // of use only beside the option before it: [--screen OUT.png [--scale N]]
    Repeated,       // may be given again: [-I DIR]...
    OnNextLine,     // begins the synopsis' second line, below the command's first option
    InDescription,  // left to the command's description, to keep the synopsis short
};

template <class Options>
struct Option {
    std::string_view name; // "--keys", "-o"
    Takes takes;
    std::string_view value; // the value's name in the synopsis: "NAME", "ti|pasmo"; empty for Nothing
    // Records the option (value empty for one that takes none); the problem with the value, or "".
    std::string (*take)(Options& options, const std::string& value);
    Shown shown = Shown::Alone;
};

template <class Options>
struct CommandLine {
    std::string_view command; // as the messages name it: "pack"
    std::span<const Option<Options>> options;
    std::string_view secondFile;  // the problem when a second FILE is given
    std::string_view missingFile; // the problem when none is; empty: FILE may be left out
    std::optional<std::string> Options::*file; // where the FILE goes
};

// " FILE", or " [FILE]" for one that may be left out.
inline std::string shownOperand(std::string_view operand, bool optional)
{
    return optional ? " [" + std::string(operand) + "]" : " " + std::string(operand);
}

// The synopsis line of a command that takes no options: "  decode HEX".
inline std::string operandSynopsis(std::string_view command, std::string_view operand, bool optional)
{
    return "  " + std::string(command) + shownOperand(operand, optional);
}

// The synopsis of line's command as --help shows it, every option optional and
// FILE in brackets when it may be left out: "  pack [--hex] [--name NAME] [-o OUT] FILE".
template <class Options>
std::string synopsis(const CommandLine<Options>& line)
{
    std::string text = "  " + std::string(line.command);
    for (const Option<Options>& option : line.options) {
        std::string shown(option.name);
        if (!option.value.empty())
            shown += " " + std::string(option.value);
        switch (option.shown) {
        case Shown::Alone: text += " [" + shown + "]"; break;
        case Shown::Repeated: text += " [" + shown + "]..."; break;
        case Shown::OrPrevious: text.insert(text.size() - 1, "|" + shown); break;
        case Shown::WithPrevious: text.insert(text.size() - 1, " [" + shown + "]"); break;
        case Shown::OnNextLine:
            text += "\n" + std::string(line.command.size() + 2, ' ') + " [" + shown + "]";
            break;
        case Shown::InDescription: break;
        }
    }
    return text + shownOperand("FILE", line.missingFile.empty());
}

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
