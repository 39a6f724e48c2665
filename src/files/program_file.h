#pragma once

// TI-83 Plus program files (.8xp, and groups in the same container) and plain
// hex text, over byte buffers: no disk access here, so the window, quorvel-cli
// and the tests share one reader and one writer.

#include "core/platform.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::files {

enum class ProgramKind {
    Compiled, // BB 6D and the machine code bytes: Asm(prgmNAME) runs it
    Hex,      // BB 6C (AsmPrgm) and hex-digit tokens, compiled by the calculator
    HexText,  // a text file of hex digits, not a calculator file
};

// A TI-83 Plus file holds at most 65,535 bytes of data (its length field is
// 16 bits), so none is larger than this.
inline constexpr std::size_t MaxCalculatorFileSize = 0x37 + 0xFFFF + 2; // 65,594

// The largest file the reader accepts. Hex text has no length field; the
// largest calculator program is some 64 KiB, 128 KiB of digits, but
// quorvel-cli also lists generated programs of a few MiB (benchmarks, tests
// past FFFFh), so the limit leaves room for those and still refuses the file
// picked by mistake. Callers check a file's size against it before reading
// the file whole.
inline constexpr std::size_t MaxFileSize = std::size_t{8} << 20;

// The largest program a calculator holds: a variable's length field is 16 bits.
inline constexpr std::size_t MaxProgramBytes = 0xFFFF;

// The most the window reads of a file it opens: a program file holds at most
// MaxCalculatorFileSize bytes, and hex text of the largest program, written
// with a blank between bytes and lines as the calculator shows them, stays
// under this. The window refuses larger files before reading them; the
// command line, which also lists generated programs of megabytes, takes up to
// MaxFileSize.
inline constexpr std::size_t MaxWindowFileSize = std::size_t{256} << 10;

// Why a program of byteCount bytes is more than any calculator holds ("it
// holds 70,000 bytes, more than the largest program a calculator holds
// (65,535 bytes)"); empty when it is not.
std::string programSizeProblem(std::size_t byteCount);

// The code is copied to 9D95h and the CPU must never execute at or past C000h:
// longer code locks the calculator up (data past that point can still be read).
using platform::MaxExecutableBytes;

// The warning for a program of byteCount bytes ("12 bytes of code run past
// C000h, where the calculator stops executing"); empty when it fits.
std::string executionLimitWarning(std::size_t byteCount);

// Why a program of byteCount bytes cannot be on the calculator at all: from
// 9D95h its bytes run past FFFFh, the end of memory ("is 25,200 bytes: from
// 9D95h it runs 5 bytes past FFFFh, the end of the calculator's memory (at
// most 25195 bytes fit)"); empty when it fits. Saving it as a program file is refused.
std::string memoryLimitProblem(std::size_t byteCount);

struct Program {
    std::string digits;             // upper-case hex, two per byte
    std::string name;               // the calculator's name; empty for hex text
    ProgramKind kind = ProgramKind::HexText;
    std::vector<std::string> notes; // what the user should know about how it was read
    // Read from an assembler's binary (isAssembledProgram()): kind is
    // Compiled, there is no name, and the file is no calculator file to save back to.
    bool assembled = false;
};

struct ReadResult {
    Program program;
    // Empty when program holds the file's program; otherwise what is wrong,
    // as a sentence the caller puts after the file's name ("FILE: ...").
    std::string problem;

    bool ok() const { return problem.empty(); }
};

// How hex text is taken. A program opened to be kept or converted needs whole
// bytes; a listing, like the window's live one as the user types, shows the
// whole bytes there are: empty text is an empty program, and a last digit
// without partner is left out with a note.
enum class HexTextRule { WholeBytes, AsTyped };

// Reads a file's bytes: a TI-83 Plus file when it starts with the "**TI"
// signature, an assembler's binary when it starts with the AsmComp token
// (isAssembledProgram()), hex text otherwise (blanks and line breaks ignored,
// a UTF-8 byte-order mark skipped). From a file of several variables, the first
// assembly program is taken, with a note saying so.
ReadResult readProgram(std::span<const std::uint8_t> bytes,
                       HexTextRule rule = HexTextRule::WholeBytes);

// Whether a file beginning with these bytes (its first four are enough) is
// one readProgram reads as a TI-83 Plus file rather than as hex text.
bool isCalculatorFile(std::span<const std::uint8_t> start);
ReadResult readProgram(std::string_view bytes, HexTextRule rule = HexTextRule::WholeBytes);

// Whether a file beginning with these bytes (its first two are enough) is an
// assembler's binary of a compiled program: the AsmComp token BBh 6Dh (the
// "db t2ByteTok,tAsmCmp" that quorvel-cli source writes after "org 9D93h"),
// then the program's bytes. BBh is no ASCII character, so hex text never
// starts so; the program is the bytes after the token.
bool isAssembledProgram(std::span<const std::uint8_t> start);

struct WriteResult {
    std::vector<std::uint8_t> bytes;
    std::string problem; // empty when bytes hold the file

    bool ok() const { return problem.empty(); }
};

// The file for a program's hex digits (either case): a .8xp for Compiled
// (protected program, BB 6D and the bytes) and Hex (program, BB 6C and one
// digit token per digit), or the digits and a line break for HexText (name
// unused). name must satisfy isValidName().
WriteResult writeProgram(std::string_view digits, std::string_view name, ProgramKind kind);

} // namespace quorvel::files
