#pragma once

#include "core/command_set.h"
#include "data/equates.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::assembler {

// One error in a source: where it is (line and column from 1, in the file that
// holds it), what is wrong, and the line as written.
struct Error {
    std::string file;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::string message;
    std::string lineText;
};

// One line of the side-by-side listing: the address and the bytes a source
// line gave.
struct ListingLine {
    std::string file;
    std::uint32_t line = 0;
    std::uint32_t address = 0;
    std::vector<std::uint8_t> bytes;
    std::string sourceText;
};

struct Options {
    std::string fileName = "source.z80";  // used in errors for the main text
    // Reads an #include'd file; the path is already made relative to the
    // including file. Returns nothing when it cannot be read. Unset: includes
    // other than the SDK include are errors.
    std::function<std::optional<std::string>(const std::filesystem::path&)> readFile;
    bool wantListing = false;
};

struct Result {
    std::uint32_t origin = 0;              // the address of the first byte
    std::vector<std::uint8_t> bytes;       // from origin on, gaps filled with 00h
    std::vector<Error> errors;             // every error, in source order; bytes are meaningless if any
    std::vector<ListingLine> listing;      // when Options::wantListing
    bool ok() const { return errors.empty(); }
};

// Assembles a TI-dialect source with the command table as the definition of
// every instruction and the SDK's names known without their include file.
Result assemble(std::string_view source, const CommandSet& commands, const EquateSet& names,
                const Options& options = {});

// The same with the SDK's names asked for only when the source uses a name it
// does not define itself (the sources Quorvel writes define all of theirs), so
// that a run that needs no names never reads them. names() returns nullptr
// when they cannot be had; such a name is then undefined.
using NamesOnDemand = std::function<const EquateSet*()>;
Result assemble(std::string_view source, const CommandSet& commands, const NamesOnDemand& names,
                const Options& options = {});

// Compiler mode's "a typed line that is a complete instruction": the bytes of
// one statement assembled at `address`, or nothing when the line is not one
// complete instruction (or data statement) this assembler reads.
std::optional<std::vector<std::uint8_t>> assembleLine(std::string_view line, std::uint32_t address,
                                                      const CommandSet& commands, const EquateSet& names);

} // namespace quorvel::assembler
