#include "source/assembled_program.h"

#include "core/text.h"
#include "files/program_file.h"

#include <span>

namespace quorvel {

AssembledProgram assembledProgram(const assembler::Result& result, const std::string& mainFile)
{
    AssembledProgram program;
    std::span<const std::uint8_t> bytes = result.bytes;
    program.start = result.origin;
    // Only a token that stands before 9D95h is the file's: at 9D95h the same
    // two bytes are the program's own first instructions (cp e, ld l,l).
    if (result.origin + platform::AsmCompTokenBytes.size() == platform::LoadAddress &&
        files::isAssembledProgram(bytes)) {
        bytes = bytes.subspan(platform::AsmCompTokenBytes.size());
        program.start = platform::LoadAddress;
        program.tokenLeftOut = true;
    }
    program.digits = hexDigitsOf(bytes);
    for (const assembler::ListingLine& line : result.listing) {
        if (line.file != mainFile || line.line == 0 || line.bytes.empty() || line.address < program.start)
            continue;
        program.lines.push_back({line.line - 1, line.address - program.start, static_cast<std::uint32_t>(line.bytes.size())});
    }
    return program;
}

} // namespace quorvel
