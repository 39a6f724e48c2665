#pragma once

#include <filesystem>

namespace quorvel {

// The folder that holds the running executable, where the data files lie
// beside it (links resolved, so an installed link in bin/ finds lib/quorvel/).
std::filesystem::path executableFolder();

} // namespace quorvel
