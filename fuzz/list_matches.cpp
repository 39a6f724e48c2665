// The command search on any typed text against the real command table.

#include "fuzz_support.h"
#include "search/matches.h"

using namespace quorvel;
using quorvel::fuzzing::asText;
using quorvel::fuzzing::realTables;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view search = asText(data, size);
    const CommandTable& table = realTables().commands.table();
    const std::vector<SearchMatch> matches = listMatches(table, search);
    // A failed check aborts the run, so a result with more matches than the table has rows stops
    // it and libFuzzer keeps the input.
    QUORVEL_CHECK(matches.size() <= table.rows().size());
    for (const SearchMatch& match : matches) {
        // Compared as typed, without case folding; an empty search passes this check for any
        // match.
        QUORVEL_CHECK(match.command.starts_with(search));
        // An opcode holds two to eight characters: one to four bytes, two digits each.
        QUORVEL_CHECK(match.opCode.size() >= 2 && match.opCode.size() <= 8);
    }
    return 0;
}
