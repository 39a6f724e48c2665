/*
 * Reads a program from a byte buffer, choosing by its first bytes between a calculator file
 * (handed to readDocument), an assembler's binary and hex text, and writes a program as hex text
 * or as a new single-program file. readProgram checks the size first, then tries the forms in that
 * order; writeProgram checks the digits before any name or length check. The limit texts turn a
 * byte count into the sentence shown to the user, and are empty within the limit.
 */
#include "files/program_file.h"

#include "core/platform.h"
#include "core/text.h"
#include "core/hex_text.h"
#include "files/calculator_file.h"
#include "files/file_text.h"
#include "files/program_name.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace quorvel::files {

namespace {

using namespace detail;

constexpr std::array<std::uint8_t, 4> TiSignatureStart = {'*', '*', 'T', 'I'};

// The size is checked before std::equal, so input shorter than the prefix is rejected without
// reading past its end.
template <std::size_t N>
bool startsWith(Bytes bytes, const std::array<std::uint8_t, N>& prefix)
{
    return bytes.size() >= N && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

ReadResult failure(std::string problem)
{
    ReadResult result;
    result.problem = std::move(problem);
    return result;
}

// ---- Hex text ----

// Whether bytes hold a control character that no text file has (NUL and the
// like, not blanks and line breaks): a file that is no text at all, rather
// than hex text with a wrong character in it.
bool holdsBinaryData(Bytes bytes)
{
    // Tab, line feed, vertical tab, form feed and carriage return are allowed; every other byte
    // below 20h, and 7Fh, counts as binary. It is consulted only after the scanner fails, to pick
    // the wording.
    return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) {
        return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\v' && byte != '\f' && byte != '\r') ||
               byte == 0x7F;
    });
}

ReadResult readHexText(Bytes bytes, HexTextRule rule)
{
    ReadResult result;
    std::string& digits = result.program.digits;
    // Room for every digit at once: growing by doubling would keep two copies
    // of a long program alive, and copy it again and again.
    digits.resize(bytes.size());
    HexTextScanner scanner;
    char* const end = scanner.scan(bytes, digits.data());
    if (!end || !scanner.finish()) {
        if (holdsBinaryData(bytes))
            return failure("is neither hex text nor a TI-83 Plus file (those start with **TI) nor an assembled "
                           "program (those start with BBh 6Dh): " + scanner.problem());
        return failure(scanner.problem());
    }
    // end points one past the last digit the scanner wrote, so this trims the buffer to exactly
    // the digits found.
    digits.resize(static_cast<std::size_t>(end - digits.data()));
    result.program.kind = ProgramKind::HexText;
    // As typed, "ABC" becomes "AB" with a note about C, and empty text is an empty program rather
    // than a problem.
    if (rule == HexTextRule::AsTyped) {
        if (digits.size() % 2 != 0) {
            result.program.notes.push_back(unpairedDigitNote(digits.back()));
            digits.pop_back();
        }
        return result;
    }
    if (digits.empty())
        return failure("is empty: it holds no hex digits");
    // Whole bytes refuse instead: "ABC" gives "has an odd number of hex digits (3): the last one,
    // C, has no partner".
    if (digits.size() % 2 != 0)
        return failure("has an odd number of hex digits (" + std::to_string(digits.size()) +
                       "): the last one, " + digits.back() + ", has no partner");
    return result;
}

// ---- An assembler's binary ----

ReadResult readAssembled(Bytes bytes)
{
    // The program is everything after the AsmComp token: BBh 6Dh C9h gives the digits "C9", and
    // the token alone is refused.
    const Bytes program = bytes.subspan(platform::AsmCompTokenBytes.size());
    if (program.empty())
        return failure("is empty: it holds the AsmComp token (BBh 6Dh) of an assembled program and no bytes after it");
    ReadResult result;
    result.program.digits = hexDigitsOf(program);
    result.program.kind = ProgramKind::Compiled;
    result.program.assembled = true;
    return result;
}

// ---- Writing ----

WriteResult writeFailure(std::string problem)
{
    WriteResult result;
    result.problem = std::move(problem);
    return result;
}

} // namespace

std::string executionLimitWarning(std::size_t byteCount)
{
    if (byteCount <= MaxExecutableBytes)
        return {};
    // Only the bytes beyond the limit are counted: a program 12 bytes over it gives "12 bytes of
    // code run past C000h...".
    const std::size_t past = byteCount - MaxExecutableBytes;
    return countText(past, "byte") + " of code run past C000h, where the calculator stops executing";
}

std::string programSizeProblem(std::size_t byteCount)
{
    // 65,535 bytes is still accepted; 65,536 is the first size refused.
    if (byteCount <= MaxProgramBytes)
        return {};
    return "it holds " + countText(byteCount, "byte") + ", more than the largest program a calculator holds (" +
           countText(MaxProgramBytes, "byte") + ")";
}

std::string memoryLimitProblem(std::size_t byteCount)
{
    if (byteCount <= platform::MaxLoadableBytes)
        return {};
    return "the program is " + countText(byteCount, "byte") + ": from 9D95h it runs " +
           countText(byteCount - platform::MaxLoadableBytes, "byte") +
           " past FFFFh, the end of the calculator's memory (at most " + std::to_string(platform::MaxLoadableBytes) +
           " bytes fit)";
}

bool isCalculatorFile(Bytes start)
{
    return startsWith(start, TiSignatureStart);
}

bool isAssembledProgram(Bytes start)
{
    return startsWith(start, platform::AsmCompTokenBytes);
}

ReadResult readProgram(Bytes bytes, HexTextRule rule)
{
    // The size check comes first, so an oversized buffer is never scanned or parsed.
    if (bytes.size() > MaxFileSize)
        return failure("is " + countText(bytes.size(), "byte") +
                       ", larger than any calculator program (at most " +
                       std::to_string(MaxFileSize) + " bytes are read)");
    if (isCalculatorFile(bytes)) {
        // Only the program is kept; the calculator file that readDocument holds alongside it is
        // dropped here.
        DocumentResult document = readDocument(bytes, rule);
        ReadResult result;
        result.program = std::move(document.document.program);
        result.problem = std::move(document.problem);
        return result;
    }
    // Checked after the calculator signature and before hex text, so a buffer starting BBh 6Dh is
    // read as a binary, never as hex text.
    if (isAssembledProgram(bytes))
        return readAssembled(bytes);
    return readHexText(bytes, rule);
}

ReadResult readProgram(std::string_view bytes, HexTextRule rule)
{
    return readProgram(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                       rule);
}

WriteResult writeProgram(std::string_view digits, std::string_view name, ProgramKind kind)
{
    // A bad character is reported before the length checks; its position is given 1-based, so
    // index 0 is shown as position 1.
    if (const std::optional<BadDigit> bad = findBadDigit(digits))
        return writeFailure("the program holds " + shownByte(static_cast<std::uint8_t>(bad->character)) +
                            " at position " + std::to_string(bad->position + 1) + ", which is not a hex digit");
    if (digits.empty())
        return writeFailure("the program is empty");
    if (digits.size() % 2 != 0)
        return writeFailure("the program has an odd number of hex digits (" +
                            std::to_string(digits.size()) + ")");

    WriteResult result;
    std::vector<std::uint8_t>& bytes = result.bytes;
    // Hex text returns before the name check, so any name, even an empty one, is accepted for it.
    if (kind == ProgramKind::HexText) {
        const std::string text = upperCased(digits) + "\n";
        bytes.assign(text.begin(), text.end());
        return result;
    }
    if (!isValidName(name))
        return writeFailure("the name " +
                            shownBytes(Bytes(reinterpret_cast<const std::uint8_t*>(name.data()),
                                             name.size())) +
                            " is not a program name: use " + std::string(NameRule));

    const std::vector<std::uint8_t> tokens = programTokens(upperCased(digits), kind);
    // The container's data length (a 16-bit field) covers the variable's
    // header, its two length words and its data.
    const std::size_t overhead = 2 + 0x0D + 2 + 2;
    // 2 + 13 + 2 + 2 = 19 bytes of overhead, so at most 65,516 token bytes fit; 65,517 would make
    // the length 65,536 and is refused.
    if (tokens.size() + overhead > 0xFFFF)
        return writeFailure("the program is too long for a calculator file: " +
                            countText(tokens.size(), "token byte") + ", at most " +
                            std::to_string(0xFFFF - overhead));
    return newProgramFile(name, kind, tokens);
}

} // namespace quorvel::files
