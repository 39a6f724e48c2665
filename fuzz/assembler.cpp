// The assembler on any text, as the Source window and quorvel-cli assemble
// feed it, with the first twenty #includes answered by the text itself (so
// includes nest until the depth limit stops them): no crash, no hang, memory bounded by the
// limits on includes, expansions, fills and the 64 KiB address space, and
// every error placed on a line of its file.

#include "assembler/assembler.h"
#include "checks.h"
#include "data/equates.h"

using namespace quorvel;
using quorvel::fuzzing::asText;
using quorvel::fuzzing::realTables;

namespace {

const EquateSet& realEquates()
{
    static const EquateSet names = [] {
        try {
            return EquateSet(readEquates(executableFolder() / EquatesFileName));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "cannot read equates.txt beside the fuzz target: %s\n", error.what());
            std::exit(2);
        }
    }();
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view source = asText(data, size);
    const CommandSet& commands = realTables().commands;

    assembler::Options options;
    options.wantListing = true;
    // Twenty reads reach the depth limit through a file that includes itself,
    // and keep a file that includes itself twice a level from doubling for long.
    int reads = 0;
    options.readFile = [source, &reads](const std::filesystem::path&) -> std::optional<std::string> {
        if (++reads > 20)
            return std::nullopt;
        return std::string(source);
    };
    const assembler::Result result = assembler::assemble(source, commands, realEquates(), options);
    QUORVEL_CHECK(result.origin + result.bytes.size() <= 0x10000);
    QUORVEL_CHECK(result.errors.size() <= 501);
    for (const assembler::Error& error : result.errors) {
        QUORVEL_CHECK(!error.message.empty());
        QUORVEL_CHECK(error.line > 0 || error.lineText.empty());
        QUORVEL_CHECK(error.column >= 1 || error.line == 0);
    }
    for (const assembler::ListingLine& line : result.listing)
        QUORVEL_CHECK(line.bytes.size() <= 0x10000);

    // The first line alone, as Compiler mode reads a typed line.
    const std::string_view first = source.substr(0, source.find('\n'));
    if (const auto bytes = assembler::assembleLine(first, 0x9D95, commands, realEquates()))
        QUORVEL_CHECK(!bytes->empty() && bytes->size() <= 0x10000);
    return 0;
}
