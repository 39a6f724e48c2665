// ROM-call naming on any decoded text against the real entrydb.txt: the same
// answer as a row-by-row scan, with the two arguments apart and as one string
// (as the decompile walk calls it).

#include "checks.h"

using namespace quorvel;
using quorvel::fuzzing::asText;
using quorvel::fuzzing::realTables;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string decoded(asText(data, size));
    if (fuzzing::checkNaming(realTables().entryPoints, decoded) == 1) {
        std::string named;
        realTables().entryPoints.LookupEntryPoint(decoded, named);
        QUORVEL_CHECK(named.starts_with("b_call(_") && named.ends_with(")"));
    }
    return 0;
}
