#pragma once

#include "core/file_read.h"
#include "data/equates.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::assembler {

// The SDK include's names from equates.txt beside the test program.
const EquateSet& testEquates();

// The names of the includes known without their files, from includes.txt
// beside the test program: the include's names, or nullptr ("ion", "mirage",
// "dcs"; "ti83plus" for the community's names the SDK list lacks).
const std::vector<Equate>* includeNames(const std::string& include);

// A file's text as the assembler's readFile gives it; nothing: a missing file.
FileRead fileText(std::optional<std::string> text);
// The file on disk as quorvel-cli reads a source.
FileRead fileOnDisk(const std::filesystem::path& path);

// The bytes pasmo makes of source, its includes found in folder; throws with
// pasmo's messages when it fails.
std::string pasmoBytes(const std::string& source, const std::filesystem::path& folder = {});

} // namespace quorvel::assembler
