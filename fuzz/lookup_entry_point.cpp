// ROM-call naming on any decoded text against the real entrydb.txt, with the
// two arguments apart and as one string (as the decompile walk calls it).

#include "fuzz_support.h"

using namespace quorvel;
using quorvel::fuzzing::asText;
using quorvel::fuzzing::realTables;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string decoded(asText(data, size));
    const EntryPointSet& entryPoints = realTables().entryPoints;

    std::string named = "untouched";
    const std::int32_t found = entryPoints.LookupEntryPoint(decoded, named);
    std::string same = decoded;
    QUORVEL_CHECK(entryPoints.LookupEntryPoint(same, same) == found);
    if (found == 0) {
        QUORVEL_CHECK(named == "untouched");
        QUORVEL_CHECK(same == decoded);
        return 0;
    }
    QUORVEL_CHECK(found == 1);
    QUORVEL_CHECK(named == same);
    QUORVEL_CHECK(named.starts_with("b_call(_") && named.ends_with(")"));
    return 0;
}
