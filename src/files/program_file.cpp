#include "files/program_file.h"

#include "core/platform.h"
#include "core/text.h"
#include "core/hex_text.h"
#include "files/program_name.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace quorvel::files {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::array<std::uint8_t, 8> Signature = {'*', '*', 'T', 'I', '8', '3', 'F', '*'};
constexpr std::array<std::uint8_t, 4> TiSignatureStart = {'*', '*', 'T', 'I'};
constexpr std::string_view Comment = "Made by Quorvel";

// Offsets of the container header; the variables follow it and the checksum
// (2 bytes) ends the file.
constexpr std::size_t CommentOffset = 0x0B;
constexpr std::size_t CommentSize = 42;
constexpr std::size_t DataLengthOffset = 0x35;
constexpr std::size_t DataOffset = 0x37;
constexpr std::size_t ChecksumSize = 2;
constexpr std::size_t SmallestFile = DataOffset + ChecksumSize;

// Variable header lengths: the current form ends with version and flag bytes,
// the older one stops after the name.
constexpr std::size_t CurrentHeader = 0x0D;
constexpr std::size_t OlderHeader = 0x0B;
constexpr std::size_t NameSize = 8;

constexpr std::uint8_t ProgramType = 0x05;
constexpr std::uint8_t ProtectedProgramType = 0x06;
constexpr std::uint8_t TwoByteToken = 0xBB;
constexpr std::uint8_t AsmCompiled = 0x6D; // BB 6D: machine code follows
constexpr std::uint8_t AsmPrgm = 0x6C;     // BB 6C: hex digits follow
constexpr std::uint8_t NewlineToken = 0x3F;
constexpr std::uint8_t ThetaToken = 0x5B;

// The TI-83's closing lines End, 0000, End, which old hex listings carry; the
// leading newline is missing when they were pasted straight after the code.
constexpr std::array<std::uint8_t, 8> OldEndLines = {0xD4, 0x3F, 0x30, 0x30, 0x30, 0x30, 0x3F, 0xD4};

constexpr char HexDigits[] = "0123456789ABCDEF";

std::size_t word(Bytes bytes, std::size_t offset)
{
    return static_cast<std::size_t>(bytes[offset]) | (static_cast<std::size_t>(bytes[offset + 1]) << 8);
}

std::string hexByte(std::uint8_t byte)
{
    return {HexDigits[byte >> 4], HexDigits[byte & 0x0F]};
}

std::string hexWord(std::size_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04zXh", value & 0xFFFF);
    return text;
}

bool isPrintableAscii(std::uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

// Bytes shown as text, with each one that is not printable ASCII as <NNh>.
std::string shownBytes(Bytes bytes)
{
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (isPrintableAscii(byte)) {
            text.push_back(static_cast<char>(byte));
        } else {
            text.push_back('<');
            text += hexByte(byte);
            text += "h>";
        }
    }
    return text;
}

template <std::size_t N>
bool startsWith(Bytes bytes, const std::array<std::uint8_t, N>& prefix)
{
    return bytes.size() >= N && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

int hexValue(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string countText(std::size_t count, std::string_view what)
{
    return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

ReadResult failure(std::string problem)
{
    ReadResult result;
    result.problem = std::move(problem);
    return result;
}

// ---- Hex text ----

ReadResult readHexText(Bytes bytes, HexTextRule rule)
{
    ReadResult result;
    std::string& digits = result.program.digits;
    // Room for every digit at once: growing by doubling would keep two copies
    // of a long program alive, and copy it again and again.
    digits.resize(bytes.size());
    HexTextScanner scanner;
    char* const end = scanner.scan(bytes, digits.data());
    if (!end || !scanner.finish())
        return failure(scanner.problem());
    digits.resize(static_cast<std::size_t>(end - digits.data()));
    result.program.kind = ProgramKind::HexText;
    if (rule == HexTextRule::AsTyped) {
        if (digits.size() % 2 != 0) {
            result.program.notes.push_back(unpairedDigitNote(digits.back()));
            digits.pop_back();
        }
        return result;
    }
    if (digits.empty())
        return failure("is empty: it holds no hex digits");
    if (digits.size() % 2 != 0)
        return failure("has an odd number of hex digits (" + std::to_string(digits.size()) +
                       "): the last one, " + digits.back() + ", has no partner");
    return result;
}

// ---- Calculator files ----

struct Variable {
    std::size_t index = 0; // 1-based, in file order
    std::uint8_t type = 0;
    std::string name;
    Bytes data; // the variable's data, for a program its length word and tokens
};

// A name as text: the letters and digits it is made of, theta as θ, and
// anything else (which the calculator would not have written) as '?'.
std::string nameText(Bytes nameBytes)
{
    std::string name;
    for (std::uint8_t byte : nameBytes) {
        if (byte == 0)
            break;
        if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9'))
            name.push_back(static_cast<char>(byte));
        else if (byte == ThetaToken)
            name += "\u03B8";
        else
            name.push_back('?');
    }
    return name.empty() ? std::string("(unnamed)") : name;
}

// The variables of the data section [DataOffset, end), or a problem.
std::string splitVariables(Bytes bytes, std::size_t end, std::vector<Variable>& variables)
{
    std::size_t position = DataOffset;
    while (position < end) {
        const std::size_t index = variables.size() + 1;
        const std::string which = "variable " + std::to_string(index);
        if (end - position < 2)
            return "is damaged: " + which + " runs past the end of the data";
        const std::size_t headerLength = word(bytes, position);
        if (headerLength != CurrentHeader && headerLength != OlderHeader)
            return "is damaged: " + which + " has a header of unknown length (" +
                   hexWord(headerLength) + ")";
        if (end - position < 2 + headerLength + 2)
            return "is damaged: " + which + " runs past the end of the data";
        const std::size_t length = word(bytes, position + 2);
        const std::size_t lengthAgain = word(bytes, position + 2 + headerLength);
        if (length != lengthAgain)
            return "is damaged: " + which + " gives two different data lengths (" +
                   std::to_string(length) + " and " + std::to_string(lengthAgain) + " bytes)";
        const std::size_t dataStart = position + 2 + headerLength + 2;
        if (end - dataStart < length)
            return "is damaged: " + which + " runs past the end of the data";
        Variable variable;
        variable.index = index;
        variable.type = bytes[position + 4];
        variable.name = nameText(bytes.subspan(position + 5, NameSize));
        variable.data = bytes.subspan(dataStart, length);
        variables.push_back(variable);
        position = dataStart + length;
    }
    return {};
}

bool isProgram(const Variable& variable)
{
    return variable.type == ProgramType || variable.type == ProtectedProgramType;
}

enum class TokenKind { Empty, Compiled, Hex, Basic };

TokenKind tokenKind(Bytes tokens)
{
    if (tokens.empty())
        return TokenKind::Empty;
    if (tokens.size() >= 2 && tokens[0] == TwoByteToken && tokens[1] == AsmCompiled)
        return TokenKind::Compiled;
    if (tokens.size() >= 2 && tokens[0] == TwoByteToken && tokens[1] == AsmPrgm)
        return TokenKind::Hex;
    return TokenKind::Basic;
}

// The digits of an AsmPrgm program's tokens (those after BB 6C), into program.digits.
std::string hexTokens(Bytes tokens, const std::string& name, Program& program)
{
    if (tokens.size() >= OldEndLines.size() &&
        std::equal(OldEndLines.begin(), OldEndLines.end(), tokens.end() - OldEndLines.size())) {
        tokens = tokens.first(tokens.size() - OldEndLines.size());
        if (!tokens.empty() && tokens.back() == NewlineToken)
            tokens = tokens.first(tokens.size() - 1);
        program.notes.push_back("the old End, 0000, End lines at the end of " + name +
                                " were left out: they are not code");
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::uint8_t token = tokens[i];
        if (token == NewlineToken)
            continue;
        if ((token >= '0' && token <= '9') || (token >= 'A' && token <= 'F')) {
            program.digits.push_back(static_cast<char>(token));
            continue;
        }
        // Positions count the program's tokens from 1, AsmPrgm's two bytes included.
        return name + " has token " + hexByte(token) + "h at position " + std::to_string(i + 3) +
               ", which is not a hex digit or a newline";
    }
    if (program.digits.empty())
        return name + " is an empty program";
    if (program.digits.size() % 2 != 0)
        return name + " has an odd number of hex digits (" + std::to_string(program.digits.size()) +
               "): the last one, " + program.digits.back() + ", has no partner";
    return {};
}

ReadResult readProgramVariable(const Variable& variable, std::size_t variableCount)
{
    ReadResult result;
    Program& program = result.program;
    program.name = variable.name;
    if (variableCount > 1)
        program.notes.push_back("the file holds " + std::to_string(variableCount) +
                                " variables; opened the first assembly program, " + variable.name +
                                " (variable " + std::to_string(variable.index) + ")");
    const Bytes tokens = variable.data.subspan(2);
    if (tokenKind(tokens) == TokenKind::Compiled) {
        program.kind = ProgramKind::Compiled;
        const Bytes code = tokens.subspan(2);
        if (code.empty())
            return failure(variable.name + " is an empty program");
        program.digits.reserve(2 * code.size());
        for (std::uint8_t byte : code)
            program.digits += hexByte(byte);
        return result;
    }
    program.kind = ProgramKind::Hex;
    if (std::string problem = hexTokens(tokens.subspan(2), variable.name, program); !problem.empty())
        return failure(std::move(problem));
    return result;
}

ReadResult readCalculatorFile(Bytes bytes)
{
    if (bytes.size() < Signature.size() ||
        !std::equal(Signature.begin(), Signature.end(), bytes.begin())) {
        if (bytes.size() < Signature.size() &&
            std::equal(bytes.begin(), bytes.end(), Signature.begin()))
            return failure("is cut short: it ends inside its header (" +
                           countText(bytes.size(), "byte") + ")");
        return failure("is not a TI-83 Plus file: its signature is " +
                       shownBytes(bytes.first(std::min(bytes.size(), Signature.size()))) +
                       ", not **TI83F*");
    }
    if (bytes.size() >= 10 && (bytes[8] != 0x1A || bytes[9] != 0x0A))
        return failure("is not a TI-83 Plus file: its signature **TI83F* is not followed by 1Ah 0Ah");
    if (bytes.size() < SmallestFile)
        return failure("is cut short: it ends inside its header (" +
                       countText(bytes.size(), "byte") + " of at least " +
                       std::to_string(SmallestFile) + ")");

    const std::size_t dataLength = word(bytes, DataLengthOffset);
    const std::size_t room = bytes.size() - SmallestFile;
    if (room < dataLength)
        return failure("is cut short: its header announces " + countText(dataLength, "byte") +
                       " of data, but only " + std::to_string(room) + " follow");
    if (room > dataLength)
        return failure("has a length field (" + countText(dataLength, "byte") +
                       " of data) that disagrees with the file size (" +
                       countText(bytes.size(), "byte") + ", room for " + std::to_string(room) + ")");

    const std::size_t end = bytes.size() - ChecksumSize;
    std::size_t sum = 0;
    for (std::size_t i = DataOffset; i < end; ++i)
        sum += bytes[i];
    const std::size_t stored = word(bytes, end);
    if ((sum & 0xFFFF) != stored)
        return failure("has a checksum that does not match: the file says " + hexWord(stored) +
                       ", its bytes add up to " + hexWord(sum));

    std::vector<Variable> variables;
    if (std::string problem = splitVariables(bytes, end, variables); !problem.empty())
        return failure(std::move(problem));

    const Variable* firstBasic = nullptr;
    const Variable* firstEmpty = nullptr;
    for (const Variable& variable : variables) {
        if (!isProgram(variable))
            continue;
        if (variable.data.size() < 2 || word(variable.data, 0) + 2 != variable.data.size())
            return failure("is damaged: the length of program " + variable.name +
                           " disagrees with its variable's length");
        switch (tokenKind(variable.data.subspan(2))) {
        case TokenKind::Compiled:
        case TokenKind::Hex:
            return readProgramVariable(variable, variables.size());
        case TokenKind::Basic:
            firstBasic = firstBasic ? firstBasic : &variable;
            break;
        case TokenKind::Empty:
            firstEmpty = firstEmpty ? firstEmpty : &variable;
            break;
        }
    }
    if (firstBasic)
        return failure(firstBasic->name + " is a TI-BASIC program, not machine code");
    if (firstEmpty)
        return failure(firstEmpty->name + " is an empty program");
    if (variables.empty())
        return failure("holds no program: it holds no variables at all");
    return failure("holds no program, only " + countText(variables.size(), "variable") +
                   " of other kinds");
}

// ---- Writing ----

void putWord(std::vector<std::uint8_t>& bytes, std::size_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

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
    const std::size_t past = byteCount - MaxExecutableBytes;
    return countText(past, "byte") + " of code run past C000h, where the calculator stops executing";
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

ReadResult readProgram(Bytes bytes, HexTextRule rule)
{
    if (bytes.size() > MaxFileSize)
        return failure("is " + countText(bytes.size(), "byte") +
                       ", larger than any calculator program (at most " +
                       std::to_string(MaxFileSize) + " bytes are read)");
    if (isCalculatorFile(bytes))
        return readCalculatorFile(bytes);
    return readHexText(bytes, rule);
}

ReadResult readProgram(std::string_view bytes, HexTextRule rule)
{
    return readProgram(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                       rule);
}

WriteResult writeProgram(std::string_view digits, std::string_view name, ProgramKind kind)
{
    for (std::size_t i = 0; i < digits.size(); ++i)
        if (hexValue(static_cast<std::uint8_t>(digits[i])) < 0)
            return writeFailure("the program holds " +
                                shownByte(static_cast<std::uint8_t>(digits[i])) + " at position " +
                                std::to_string(i + 1) + ", which is not a hex digit");
    if (digits.empty())
        return writeFailure("the program is empty");
    if (digits.size() % 2 != 0)
        return writeFailure("the program has an odd number of hex digits (" +
                            std::to_string(digits.size()) + ")");

    WriteResult result;
    std::vector<std::uint8_t>& bytes = result.bytes;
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

    std::vector<std::uint8_t> tokens{TwoByteToken};
    if (kind == ProgramKind::Compiled) {
        tokens.push_back(AsmCompiled);
        for (std::size_t i = 0; i < digits.size(); i += 2)
            tokens.push_back(static_cast<std::uint8_t>(
                16 * hexValue(static_cast<std::uint8_t>(digits[i])) +
                hexValue(static_cast<std::uint8_t>(digits[i + 1]))));
    } else {
        tokens.push_back(AsmPrgm);
        for (char digit : digits)
            tokens.push_back(static_cast<std::uint8_t>(upperAscii(digit)));
    }

    // The container's data length (a 16-bit field) covers the variable's
    // header, its two length words and its data.
    const std::size_t variableLength = tokens.size() + 2;
    const std::size_t dataLength = 2 + CurrentHeader + 2 + variableLength;
    if (dataLength > 0xFFFF)
        return writeFailure("the program is too long for a calculator file: " +
                            countText(tokens.size(), "token byte") + ", at most " +
                            std::to_string(0xFFFF - (dataLength - tokens.size())));

    bytes.reserve(SmallestFile + dataLength);
    bytes.insert(bytes.end(), Signature.begin(), Signature.end());
    bytes.insert(bytes.end(), {0x1A, 0x0A, 0x00});
    bytes.insert(bytes.end(), Comment.begin(), Comment.end());
    bytes.resize(CommentOffset + CommentSize, 0x00);
    putWord(bytes, dataLength);
    putWord(bytes, CurrentHeader);
    putWord(bytes, variableLength);
    bytes.push_back(kind == ProgramKind::Compiled ? ProtectedProgramType : ProgramType);
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.resize(bytes.size() + NameSize - name.size(), 0x00);
    bytes.push_back(0x00); // version
    bytes.push_back(0x00); // flag: in RAM, not archived
    putWord(bytes, variableLength);
    putWord(bytes, tokens.size());
    bytes.insert(bytes.end(), tokens.begin(), tokens.end());
    std::size_t sum = 0;
    for (std::size_t i = DataOffset; i < bytes.size(); ++i)
        sum += bytes[i];
    putWord(bytes, sum);
    return result;
}

} // namespace quorvel::files
