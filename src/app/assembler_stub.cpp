// Stand-in for the assembler until it is built: every source is refused with
// one error saying so, so that the window's wiring can be used and tested.

#include "assembler/assembler.h"

namespace quorvel::assembler {

Result assemble(std::string_view, const CommandSet&, const EquateSet&, const Options& options)
{
    Result result;
    result.errors.push_back({options.fileName, 1, 1, "this build of Quorvel has no assembler yet", {}});
    return result;
}

std::optional<std::vector<std::uint8_t>> assembleLine(std::string_view, std::uint32_t, const CommandSet&,
                                                      const EquateSet&)
{
    return std::nullopt;
}

} // namespace quorvel::assembler
