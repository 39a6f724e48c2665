/*
 * Reads /proc/self/exe for the executable's folder; if that link cannot be read, returns the
 * working directory.
 */
#include "core/executable_folder.h"

namespace quorvel {

std::filesystem::path executableFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : self.parent_path();
}

} // namespace quorvel
