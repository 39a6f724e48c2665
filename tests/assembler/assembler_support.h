#pragma once

#include "data/equates.h"

#include <filesystem>
#include <string>

namespace quorvel::assembler {

// The SDK include's names from equates.txt beside the test program.
const EquateSet& testEquates();

// The bytes pasmo makes of source, its includes found in folder; throws with
// pasmo's messages when it fails.
std::string pasmoBytes(const std::string& source, const std::filesystem::path& folder = {});

} // namespace quorvel::assembler
