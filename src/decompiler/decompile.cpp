#include "decompiler/decompile.h"

namespace quorvel {

DecompileResult decompile(std::string_view programText, const CommandSet& commands,
                          const EntryPointSet& entryPoints)
{
    DecompileResult result;
    const std::size_t digits = programText.size();
    std::size_t offset = 0; // first digit of the current byte
    std::string command;
    // At most one line a byte; pages of the reserve that stay unused cost nothing.
    result.lines.reserve(digits / 2);
    while (offset + 2 <= digits) {
        const std::size_t bytesLeft = (digits - offset) / 2;
        bool accepted = false;
        for (std::size_t length = 4; length >= 1; --length) {
            if (bytesLeft < length)
                continue;
            const std::string_view window = programText.substr(offset, 2 * length);
            if (commands.FindCmd(window, command) <= 0)
                continue;
            if (length == 3 && command.starts_with("b_call"))
                entryPoints.LookupEntryPoint(command, command);
            result.lines.push_back({static_cast<std::int32_t>(result.lines.size() + 1),
                                    std::move(command), std::string(window)});
            offset += 2 * length;
            accepted = true;
            break;
        }
        if (!accepted) {
            result.failedByte = static_cast<std::int64_t>(offset / 2 + 1);
            result.lines.clear();
            return result;
        }
    }
    return result;
}

} // namespace quorvel
