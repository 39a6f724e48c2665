// The assembler on any text, as the Source window and quorvel-cli assemble
// feed it, with the first twenty #includes answered by the text itself (so
// includes nest until the depth limit stops them), an include folder and a
// define from the command line, the shells' built-in includes, and the
// dialect the text's first byte picks: no crash, no hang, memory bounded by
// the limits on includes, expansions, fills and the 64 KiB address space,
// every error placed on a line of its file, bounded and free of control characters.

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
    options.readFile = [source, &reads](const std::filesystem::path&) {
        FileRead read;
        read.outcome = ++reads > 20 ? FileRead::Outcome::Missing : FileRead::Outcome::Read;
        if (read.ok())
            read.bytes = std::string(source);
        return read;
    };
    options.includeFolders = {"inc"};
    options.defines = {{"TI83P", "1"}};
    static const std::vector<Equate> shell = {{"progstart", 0x9D95}, {"ionFastCopy", 0x96CD}};
    options.shellNames = [](const std::string&) { return &shell; };
    options.dialect = size == 0 ? assembler::Dialect::Detect
                      : data[0] % 3 == 0 ? assembler::Dialect::Ti
                      : data[0] % 3 == 1 ? assembler::Dialect::Pasmo
                                          : assembler::Dialect::Detect;
    const assembler::Result result = assembler::assemble(source, commands, realEquates(), options);
    QUORVEL_CHECK(result.origin + result.bytes.size() <= 0x10000);
    // Each kind's first few, a count after them, and the one for too many.
    QUORVEL_CHECK(result.errors.size() <= 2 * assembler::MaxReportedErrors + 1);
    for (const std::vector<assembler::Error>* list : {&result.errors, &result.warnings})
        for (const assembler::Error& error : *list) {
            QUORVEL_CHECK(!error.message.empty());
            QUORVEL_CHECK(error.line > 0 || error.lineText.empty());
            QUORVEL_CHECK(error.column >= 1 || error.line == 0);
            QUORVEL_CHECK(error.lineText.size() <= 4 * 130 && error.message.size() <= 4 * 440);
            QUORVEL_CHECK(error.caret <= error.lineText.size());
            for (const std::string* text : {&error.message, &error.lineText})
                for (const char c : *text)
                    QUORVEL_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\t');
        }
    for (const assembler::ListingLine& line : result.listing)
        QUORVEL_CHECK(line.bytes.size() <= 0x10000);

    // The first line alone, as Compiler mode reads a typed line.
    const std::string_view first = source.substr(0, source.find('\n'));
    const assembler::LineResult line = assembler::assembleLine(first, 0x9D95, commands, realEquates());
    QUORVEL_CHECK(line.ok() ? !line.bytes.empty() && line.bytes.size() <= 0x10000 : line.bytes.empty());
    return 0;
}
