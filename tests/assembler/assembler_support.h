#pragma once

#include "data/equates.h"

#include <filesystem>
#include <string>

namespace quorvel::assembler {

// The SDK include's names from equates.txt beside the test program.
const EquateSet& testEquates();

// The bytes pasmo makes of source (a file in folder, so that its includes are
// found beside it); throws with pasmo's messages when it fails.
std::string pasmoBytes(const std::string& source, const std::filesystem::path& folder = {});

} // namespace quorvel::assembler
