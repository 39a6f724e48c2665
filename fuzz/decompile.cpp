// The decompile walk on any program text against the real data files, as the
// program box feeds it (already upper-cased there; here also as typed).

#include "core/text.h"
#include "decompiler/decompile.h"
#include "fuzz_support.h"

using namespace quorvel;
using quorvel::fuzzing::asText;
using quorvel::fuzzing::realTables;

namespace {

void walk(std::string_view program)
{
    const DecompileResult result = decompile(program, realTables().commands, realTables().entryPoints);
    if (!result.succeeded()) {
        QUORVEL_CHECK(result.failedByte >= 1 &&
                      result.failedByte <= static_cast<std::int64_t>(program.size() / 2));
        QUORVEL_CHECK(result.lines.empty());
        return;
    }
    // The lines hold every whole byte of the text in order, numbered from 1.
    std::string joined;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        const ListingRecord& line = result.lines[i];
        QUORVEL_CHECK(line.LineNumber == static_cast<std::int32_t>(i + 1));
        QUORVEL_CHECK(!line.AsmCommand.empty());
        QUORVEL_CHECK(line.OpCode.size() >= 2 && line.OpCode.size() <= 8 && line.OpCode.size() % 2 == 0);
        joined += line.OpCode;
    }
    QUORVEL_CHECK(joined == program.substr(0, program.size() - program.size() % 2));

    const std::vector<std::int64_t> addresses = lineAddresses(result.lines);
    QUORVEL_CHECK(addresses.size() == result.lines.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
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
