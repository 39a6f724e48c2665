#pragma once

// The options of quorvel-cli's commands: each command that takes options
// describes them in one table, and one reader goes over the arguments by it,
// so that every command says "needs a value", "has no option" and "takes one
// FILE" alike, and stops at the first problem.

#include "cli/command.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

struct Option {
    std::string_view name; // "--keys", "-o"
    bool takesValue = false;
    // The value may also be written onto the name, as compilers take it: -IDIR, -DNAME=1.
    bool joins = false;
};

struct CommandLine {
    std::string_view command; // as the messages name it: "pack"
    std::span<const Option> options;
    std::string_view secondFile;  // the problem when a second FILE is given
    std::string_view missingFile; // the problem when none is; empty: FILE may be left out
};

// Records one option met on the command line (value empty for an option
// without one); returns the problem with the value, empty when there is none.
using TakeOption = std::function<std::string(const Option& option, const std::string& value)>;

// Goes over arguments by line's table, in order, handing each option to take.
// The FILE, when given; after the first problem, nothing, with the usage
// error already reported and its status in status.
std::optional<std::optional<std::string>> readArguments(const CommandLine& line,
                                                         const std::vector<std::string>& arguments,
                                                         const TakeOption& take, ExitStatus& status);

} // namespace quorvel::cli
