#pragma once

// A TI-83 Plus file (.8xp, a group .8xg) kept whole, so that a program opened
// from it is saved back into it: the header's signature and comment and every
// variable entry byte for byte (type, name, version, archived flag, data),
// with only the edited program's data replaced and the lengths and checksum
// worked out again.

#include "files/program_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::files {

// One variable of the file, as stored.
struct VariableEntry {
    // 0Dh, the current header with version and flag bytes, or 0Bh, the older
    // one that stops after the name.
    std::uint16_t headerLength = 0x0D;
    std::uint8_t type = 0;
    std::array<std::uint8_t, 8> name{}; // zero-padded
    std::uint8_t version = 0;           // 0Dh headers only
    std::uint8_t flag = 0;              // 80h: archived; 0Dh headers only
    std::vector<std::uint8_t> data;     // for a program: its length word, then its tokens

    // The name as text: letters and digits, theta as θ, "(unnamed)" for none.
    std::string nameText() const;
    bool archived() const { return (flag & 0x80) != 0; }
};

struct CalculatorFile {
    // "**TI83F*", 1Ah 0Ah and the byte after them, as the file had them.
    std::array<std::uint8_t, 11> signature{};
    std::array<std::uint8_t, 42> comment{}; // zero-padded text
    std::vector<VariableEntry> variables;
};

struct ParsedFile {
    CalculatorFile file;
    std::string problem; // as ReadResult::problem: empty when file holds the file

    bool ok() const { return problem.empty(); }
};

// Checks the header, verifies the checksum and splits the variables. bytes
// must start with the "**TI" of a calculator file (isCalculatorFile()).
ParsedFile parseCalculatorFile(std::span<const std::uint8_t> bytes);

// The file's bytes: header, each variable with its length words taken from
// its data, checksum. A parsed file comes back byte for byte. A problem when
// the variables hold more than the 16-bit length field can say.
WriteResult calculatorFileBytes(const CalculatorFile& file);

// An assembly program of a file, for a short list to pick one from.
struct AssemblyProgram {
    std::size_t variable = 0; // index in CalculatorFile::variables
    std::string name;
    ProgramKind kind = ProgramKind::Compiled; // Compiled or Hex
};

// Every assembly program (compiled, or AsmPrgm hex) of the file, in file order.
std::vector<AssemblyProgram> assemblyPrograms(const CalculatorFile& file);

// A program opened to be edited and saved back where it came from.
struct ProgramDocument {
    Program program; // the digits, name, kind and notes, as readProgram gives them
    // The whole file when the program came from a calculator file; nothing for hex text.
    std::optional<CalculatorFile> file;
    std::size_t variable = 0; // the program's index in file->variables
};

struct DocumentResult {
    ProgramDocument document;
    std::string problem; // as ReadResult::problem

    bool ok() const { return problem.empty(); }
};

// Reads a file's bytes as readProgram() does (the first assembly program of a
// calculator file), keeping the whole file. With variableName (case ignored)
// the assembly program of that name is taken instead; when there is none, the
// problem names the file's assembly programs.
DocumentResult readDocument(std::span<const std::uint8_t> bytes, HexTextRule rule = HexTextRule::WholeBytes,
                            std::string_view variableName = {});
DocumentResult readDocument(std::string_view bytes, HexTextRule rule = HexTextRule::WholeBytes,
                            std::string_view variableName = {});

// The file for document's program with digits as its new contents, saved as
// kind (Compiled or Hex):
// - from a calculator file: that file with only the program's data replaced;
//   its type (05h or 06h), name, version, archived flag, every other variable
//   and the comment stay as they were. An AsmPrgm program saved as Hex keeps
//   its line layout: all of it when the digits are unchanged; otherwise the
//   line breaks before the first changed digit stay where they were, those
//   after the last changed digit stay as far from the end, and those in the
//   changed stretch go (it joins one line). Old End, 0000, End lines at its
//   end stay.
// - from hex text: a new file, as writeProgram(digits, name, kind) makes it.
WriteResult writeDocument(const ProgramDocument& document, std::string_view digits, std::string_view name,
                          ProgramKind kind);

} // namespace quorvel::files
