#pragma once

// quorvel-cli's program input: one place that reads FILE or standard input
// and explains what went wrong, shared by every command that takes a program.

#include "files/program_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::cli {

struct ProgramInput {
    files::Program program; // program.digits: upper-case hex, two per byte
    std::string shownName;  // the input as messages name it: the file's name, or "standard input"
    // 0 when program holds the input; otherwise the message is printed and
    // this is the status to exit with: 1 a bad file, 2 a file that cannot be read.
    int exitStatus = 0;

    bool ok() const { return exitStatus == 0; }
};

// Reads source, a file name or "-" for standard input: a TI-83 Plus file
// (recognised by its signature), an assembler's binary (recognised by the
// AsmComp token BBh 6Dh it starts with) or hex text, taken by rule (decompile lists
// hex text as typed, as it always has; commands that keep the program need
// whole bytes). Prints on standard error what is wrong, or the file's notes.
// Files larger than files::MaxFileSize are refused before they are read.
// With variableName (case ignored), the assembly program of that name is taken
// from a TI-83 Plus file (a group); any other input is then refused.
ProgramInput readProgramInput(const std::string& source,
                              files::HexTextRule rule = files::HexTextRule::AsTyped,
                              std::string_view variableName = {});

// A regular file read piece by piece and from its start again, for a listing
// that needs no room for the whole text. Closed when destroyed.
class StreamedFile {
public:
    StreamedFile() = default;
    StreamedFile(int descriptor, std::string shownName);
    StreamedFile(StreamedFile&& other) noexcept;
    StreamedFile& operator=(StreamedFile&& other) noexcept;
    ~StreamedFile();

    bool isOpen() const { return descriptor_ >= 0; }
    // The name as messages show it.
    const std::string& shownName() const { return shownName_; }

    // Reads from the start of the file again; false, after a message, when it cannot.
    bool rewind();
    // The next bytes into buffer: their count, 0 at the end, or -1 after a
    // message saying why the file cannot be read (also when it has grown past
    // files::MaxFileSize while being read, which exitStatus() tells apart).
    std::ptrdiff_t read(std::span<std::uint8_t> buffer);
    // The status to exit with after read() failed: 1 a file grown too large,
    // 2 a file that cannot be read.
    int exitStatus() const { return exitStatus_; }

private:
    int descriptor_ = -1;
    std::string shownName_;
    std::size_t readSoFar_ = 0;
    int exitStatus_ = 0;
};

// decompile's input. A regular file of hex text larger than any calculator
// file (some 64 KiB) is opened to be read in chunks (file.isOpen()); standard
// input, smaller files, TI-83 Plus files, assembled programs and anything
// else are read whole, as readProgramInput() reads them (hex text as typed),
// into whole.
struct ListingInput {
    ProgramInput whole;
    StreamedFile file;

    bool ok() const { return whole.ok(); }
};

ListingInput openListingInput(const std::string& source);

// text as a message may show it: each byte that is not printable ASCII as <NNh>.
std::string printable(std::string_view text);

} // namespace quorvel::cli
