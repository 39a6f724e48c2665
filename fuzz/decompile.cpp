// The decompile walk on any program text against the real data files, as the
// program box feeds it (upper-cased there; here also as it stands).

#include "checks.h"
#include "core/text.h"

using namespace quorvel;
using quorvel::fuzzing::asText;
using quorvel::fuzzing::realTables;

namespace {

void walk(std::string_view program)
{
    fuzzing::checkWalk(program, realTables().commands, realTables().entryPoints);
    const DecompileResult result = decompile(program, realTables().commands, realTables().entryPoints);
    const std::vector<std::int64_t> addresses = lineAddresses(result.lines);
    QUORVEL_CHECK(addresses.size() == result.lines.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        QUORVEL_CHECK(addresses[i] >= ProgramOrigin);
        const std::string text = addressText(addresses[i]);
        QUORVEL_CHECK(text.size() >= 2 && text.back() == ':');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view program = asText(data, size);
    walk(program);
    walk(upperCased(program));
    return 0;
}
