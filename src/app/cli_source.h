#pragma once

#include <string>
#include <vector>

namespace quorvel::cli {

// `quorvel-cli source [FILE]`: prints the assembler source of the hex program
// in FILE (standard input when absent or "-"). Loads its own data files from
// the executable's folder: z80new2.txt, entrydb.txt, ramaddrs.txt, iyflags.txt.
// Returns the exit status: 0 done, 1 bad input, 2 usage error or a data file
// missing or unreadable.
int sourceCommand(const std::vector<std::string>& arguments);

} // namespace quorvel::cli
