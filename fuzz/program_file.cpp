// The program-file reader on arbitrary bytes, under both hex-text rules, and
// the writer on what it reads: a program read comes back whole, in either kind.

#include "files/program_file.h"
#include "files/program_name.h"
#include "fuzz_support.h"

#include <algorithm>

using namespace quorvel;
using namespace quorvel::files;

namespace {

// Printable ASCII, apart from the theta of a program's name (shown as θ).
bool printable(std::string text)
{
    for (std::size_t theta; (theta = text.find("\u03B8")) != std::string::npos;)
        text.erase(theta, 2);
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    for (HexTextRule rule : {HexTextRule::WholeBytes, HexTextRule::AsTyped}) {
        const ReadResult read = readProgram(bytes, rule);
        if (!read.ok()) {
            // A message never carries the file's raw bytes.
            QUORVEL_CHECK(printable(read.problem));
            QUORVEL_CHECK(read.program.digits.empty());
            continue;
        }
        const Program& program = read.program;
        QUORVEL_CHECK(fuzzing::isUpperHex(program.digits));
        QUORVEL_CHECK(program.digits.size() % 2 == 0);
        QUORVEL_CHECK(program.digits.size() <= 2 * size);
        QUORVEL_CHECK(!program.digits.empty() || rule == HexTextRule::AsTyped);
        for (const std::string& note : program.notes)
            QUORVEL_CHECK(printable(note));
        if (program.digits.empty())
            continue;

        // The writer gives back what the reader took, in every kind it can hold.
        const std::string name = isValidName(program.name) ? program.name : "FUZZ";
        for (ProgramKind kind : {ProgramKind::Compiled, ProgramKind::Hex, ProgramKind::HexText}) {
            const WriteResult written = writeProgram(program.digits, name, kind);
            if (!written.ok()) {
                // Only a program too long for a calculator file is refused: its
                // tokens and the variable's 19 bytes of header and lengths
                // must fit the container's 16-bit length field.
                const std::size_t tokens =
                    2 + (kind == ProgramKind::Compiled ? program.digits.size() / 2 : program.digits.size());
                QUORVEL_CHECK(kind != ProgramKind::HexText && tokens + 19 > 0xFFFF);
                continue;
            }
            const ReadResult back = readProgram(std::span<const std::uint8_t>(written.bytes));
            QUORVEL_CHECK(back.ok());
            QUORVEL_CHECK(back.program.digits == program.digits);
            QUORVEL_CHECK(back.program.kind == kind);
            QUORVEL_CHECK(back.program.name == (kind == ProgramKind::HexText ? "" : name));
        }
    }
    return 0;
}
