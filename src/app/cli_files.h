#pragma once

// quorvel-cli's file commands: unpack a .8xp to its hex digits, pack hex text
// into a .8xp.

#include <string>
#include <vector>

namespace quorvel::cli {

// unpack FILE: prints the program's hex digits on one line.
int unpackCommand(const std::vector<std::string>& arguments);

// pack [--hex] [--name NAME] [-o OUT] FILE: writes the program in FILE (or
// standard input, "-") as a .8xp to OUT or standard output.
int packCommand(const std::vector<std::string>& arguments);

} // namespace quorvel::cli
