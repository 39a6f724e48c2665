#pragma once

#include "core/command_set.h"
#include "core/platform.h"
#include "core/file_read.h"
#include "data/equates.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::assembler {

// One error (or warning, or note) in a source: where it is (line and column
// from 1, in the file that holds it), what is wrong, and the line around the
// column. The message and the line are bounded and hold no control
// characters: those are written as escapes (\x1B), so that printing them
// cannot drive a terminal.
struct Error {
    enum class Severity : std::uint8_t { Error, Warning, Note };
    std::string file;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::string message;
    std::string lineText;     // at most about 120 characters of the line, around the column
    std::uint32_t caret = 0;  // where the column falls in lineText (0 = its first character)
    Severity severity = Severity::Error;
};

// The two ways sources read an expression: TASM and spasm left to right with
// no precedence (4+5*5 is 45), pasmo, z80asm and C with precedence (29).
enum class Dialect : std::uint8_t {
    Detect, // TI when the main source writes .org/.db/.dw/.equ or #include/#define, else pasmo
    Ti,
    Pasmo,
};

// Where the calculator runs an assembly program, and where a source without org is placed.
inline constexpr std::uint32_t ProgramStart = platform::LoadAddress;

// What a word is to the assembler where an instruction may stand, spelt as
// the source writes it with its leading '.' or '#' (case ignored): a
// directive that lays down bytes or gives a name its value ("db", ".dw",
// "equ", "org", ".fill"), another directive ("#define", ".if", "bcall",
// ".list"), or neither. The assembler's own table answers, so that a reader
// of sources (the Source window's colours) never disagrees with it.
enum class DirectiveUse : std::uint8_t { None, Data, Control };
DirectiveUse directiveUse(std::string_view word);

// One line of the side-by-side listing: the address and the bytes a source
// line gave.
struct ListingLine {
    std::string file;
    std::uint32_t line = 0;
    std::uint32_t address = 0;
    std::vector<std::uint8_t> bytes;
    std::string sourceText;
};

// The most errors a run keeps; each is at most about 1 KiB (the message and
// 120 characters of its line, escaped), so a report stays under a megabyte.
inline constexpr std::size_t MaxReportedErrors = 500;

// The largest source or include read, and the most text all includes may add.
inline constexpr std::size_t MaxSourceSize = 8 * 1024 * 1024;

// The shells' includes known without their files: "ion.inc" gives "ion",
// "mirage.inc" and "mirageos.inc" "mirage", "dcs7.inc" and "dcs.inc" "dcs"
// (the names of shell-equates.csv); any other name gives nothing.
std::string builtInShell(std::string_view includeName);

struct Options {
    std::string fileName = "source.z80";  // used in errors for the main text
    // Reads an #include'd file. The assembler asks for the name beside the
    // including file, then in each of includeFolders; the first file that is
    // not Missing is taken (another refusal is an error naming the file).
    // Unset: includes other than the built-in ones are errors.
    std::function<FileRead(const std::filesystem::path&)> readFile;
    std::vector<std::filesystem::path> includeFolders; // -I DIR, in order
    // The names of a shell's include ("ion", "mirage", "dcs") for an
    // #include of it that no folder holds; nullptr when there are none.
    std::function<const std::vector<Equate>*(const std::string& shell)> shellNames;
    std::vector<std::pair<std::string, std::string>> defines; // -D NAME[=VALUE], VALUE "1" when not given
    Dialect dialect = Dialect::Detect;
    bool wantListing = false;
};

struct Result {
    std::uint32_t origin = 0;              // the address of the first byte
    std::vector<std::uint8_t> bytes;       // from origin on, gaps filled with 00h
    // Every error, in source order, of each kind the first few and then a count
    // ("... and 493 more like this"); bytes are meaningless if any.
    std::vector<Error> errors;
    std::size_t errorCount = 0;            // all errors found (the first MaxReportedErrors are kept)
    std::vector<Error> warnings;           // warnings and notes, in source order
    std::vector<ListingLine> listing;      // when Options::wantListing
    Dialect dialect = Dialect::Pasmo;      // the rule expressions were read by
    std::string outputForm;                // Brass's .binarymode: "8xp", "bin", "hex"; empty when not given
    std::string variableName;              // Brass's .variablename; empty when not given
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
// one statement assembled at `address`, or why the line is not one complete
// instruction (or data statement) this assembler reads.
struct LineResult {
    std::vector<std::uint8_t> bytes; // empty when problem says why
    std::string problem;
    bool ok() const { return problem.empty(); }
};
LineResult assembleLine(std::string_view line, std::uint32_t address, const CommandSet& commands,
                        const EquateSet& names);

} // namespace quorvel::assembler
