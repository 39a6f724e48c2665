#pragma once

#include <string>
#include <vector>

namespace quorvel::testing_support {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs program with arguments, feeding input to its standard input, and waits for it.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input = {});

} // namespace quorvel::testing_support
