/*
 * Reads and writes TI-83 Plus variable files: a fixed header with signature, comment and data
 * length, then a run of variables, then a 16-bit byte-sum checksum of the data section.
 * parseCalculatorFile checks the header, then the checksum, then splits the variables, stopping at
 * the first problem. readDocument then picks one assembly program variable and turns its tokens
 * into hex digits. writeDocument works on a copy of the parsed file, replacing only the chosen
 * variable's data and keeping old line breaks where they still fit. calculatorFileBytes writes
 * fresh length and checksum fields.
 */
#include "files/calculator_file.h"
#include "core/platform.h"

#include "core/text.h"
#include "files/file_text.h"

#include <algorithm>

namespace quorvel::files {

using namespace detail;

namespace {

// These are the first eight signature bytes; the two bytes after them must be 1Ah 0Ah, which
// headerProblem checks and newProgramFile writes.
constexpr std::array<std::uint8_t, 8> Signature = {'*', '*', 'T', 'I', '8', '3', 'F', '*'};

// Offsets of the container header; the variables follow it and the checksum
// (2 bytes) ends the file.
constexpr std::size_t CommentOffset = 0x0B;
constexpr std::size_t DataLengthOffset = 0x35;
constexpr std::size_t DataOffset = 0x37;
constexpr std::size_t ChecksumSize = 2;
// SmallestFile is 57 bytes, the header plus the checksum, so the data length field must equal the
// file size minus 57.
constexpr std::size_t SmallestFile = DataOffset + ChecksumSize;

// Variable header lengths: the current form ends with version and flag bytes,
// the older one stops after the name.
constexpr std::size_t CurrentHeader = 0x0D;
// 0x0B covers the length word, the type byte and the 8-byte name; 0x0D adds the version and flag
// bytes.
constexpr std::size_t OlderHeader = 0x0B;
constexpr std::size_t NameSize = 8;

constexpr std::uint8_t ProgramType = 0x05;
// isProgram counts both types as programs, and newProgramFile gives this one to compiled programs.
constexpr std::uint8_t ProtectedProgramType = 0x06;
using platform::TwoByteToken;
constexpr std::uint8_t AsmCompiled = platform::AsmCompToken; // BB 6D: machine code follows
constexpr std::uint8_t AsmPrgm = 0x6C;     // BB 6C: hex digits follow
constexpr std::uint8_t NewlineToken = 0x3F;
constexpr std::uint8_t ThetaToken = 0x5B;

// The TI-83's closing lines End, 0000, End, which old hex listings carry; the
// leading newline is missing when they were pasted straight after the code.
constexpr std::array<std::uint8_t, 8> OldEndLines = {0xD4, 0x3F, 0x30, 0x30, 0x30, 0x30, 0x3F, 0xD4};

// ---- Reading the container ----

// The signature and the header's length field; empty when they are right.
std::string headerProblem(Bytes bytes)
{
    if (bytes.size() < Signature.size() || !std::equal(Signature.begin(), Signature.end(), bytes.begin())) {
        // A short input that matches the signature as far as it goes is reported as cut short, not
        // as the wrong kind of file.
        if (bytes.size() < Signature.size() && std::equal(bytes.begin(), bytes.end(), Signature.begin()))
            return "is cut short: it ends inside its header (" + countText(bytes.size(), "byte") + ")";
        return "is not a TI-83 Plus file: its signature is " +
               shownBytes(bytes.first(std::min(bytes.size(), Signature.size()))) + ", not **TI83F*";
    }
    // Inputs of 8 or 9 bytes skip this check and fail the size check below.
    if (bytes.size() >= 10 && (bytes[8] != 0x1A || bytes[9] != 0x0A))
        return "is not a TI-83 Plus file: its signature **TI83F* is not followed by 1Ah 0Ah";
    if (bytes.size() < SmallestFile)
        return "is cut short: it ends inside its header (" + countText(bytes.size(), "byte") + " of at least " +
               std::to_string(SmallestFile) + ")";
    const std::size_t dataLength = word(bytes, DataLengthOffset);
    // room is what the size leaves for variables. Example: a 100-byte file has room 43, and only a
    // length field of exactly 43 passes.
    const std::size_t room = bytes.size() - SmallestFile;
    if (room < dataLength)
        return "is cut short: its header announces " + countText(dataLength, "byte") + " of data, but only " +
               std::to_string(room) + " follow";
    if (room > dataLength)
        return "has a length field (" + countText(dataLength, "byte") + " of data) that disagrees with the file size (" +
               countText(bytes.size(), "byte") + ", room for " + std::to_string(room) + ")";
    return {};
}

std::size_t sumOf(Bytes bytes)
{
    std::size_t sum = 0;
    for (std::uint8_t byte : bytes)
        sum += byte;
    // Only the low 16 bits are kept, which is what the stored checksum word holds.
    return sum & 0xFFFF;
}

// The checksum against the data section's bytes; empty when they agree.
std::string checksumProblem(Bytes bytes)
{
    // This runs only after headerProblem, so the file holds at least SmallestFile bytes and end is
    // not below DataOffset.
    const std::size_t end = bytes.size() - ChecksumSize;
    const std::size_t sum = sumOf(bytes.subspan(DataOffset, end - DataOffset));
    const std::size_t stored = word(bytes, end);
    if (sum != stored)
        return "has a checksum that does not match: the file says " + hexWordNotation(static_cast<std::uint16_t>(stored)) + ", its bytes add up to " +
               hexWordNotation(static_cast<std::uint16_t>(sum));
    return {};
}

// The variables of the data section [DataOffset, end), or a problem.
std::string splitVariables(Bytes bytes, std::size_t end, std::vector<VariableEntry>& variables)
{
    std::size_t position = DataOffset;
    while (position < end) {
        const std::string which = "variable " + std::to_string(variables.size() + 1);
        // Every read below is preceded by a bound check against end, so a bad length stops with a
        // message instead of reading past the data.
        if (end - position < 2)
            return "is damaged: " + which + " runs past the end of the data";
        const std::size_t headerLength = word(bytes, position);
        if (headerLength != CurrentHeader && headerLength != OlderHeader)
            return "is damaged: " + which + " has a header of unknown length (" + hexWordNotation(static_cast<std::uint16_t>(headerLength)) + ")";
        // This needs room for the header-length word, the header itself and the repeated length
        // word.
        if (end - position < 2 + headerLength + 2)
            return "is damaged: " + which + " runs past the end of the data";
        const std::size_t length = word(bytes, position + 2);
        const std::size_t lengthAgain = word(bytes, position + 2 + headerLength);
        // The data length is stored twice, inside the header and right after it, and the two
        // copies must agree.
        if (length != lengthAgain)
            return "is damaged: " + which + " gives two different data lengths (" + std::to_string(length) + " and " +
                   std::to_string(lengthAgain) + " bytes)";
        const std::size_t dataStart = position + 2 + headerLength + 2;
        if (end - dataStart < length)
            return "is damaged: " + which + " runs past the end of the data";
        VariableEntry variable;
        variable.headerLength = static_cast<std::uint16_t>(headerLength);
        // Counted from position: header-length word, data-length word, type at +4, name at +5, and
        // for a current header version at +13 and flag at +14. Example: a current header at 0x37
        // puts the data at 0x37 + 17 = 0x48.
        variable.type = bytes[position + 4];
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(position + 5), NameSize, variable.name.begin());
        if (headerLength == CurrentHeader) {
            variable.version = bytes[position + 5 + NameSize];
            variable.flag = bytes[position + 6 + NameSize];
        }
        const Bytes data = bytes.subspan(dataStart, length);
        variable.data.assign(data.begin(), data.end());
        variables.push_back(std::move(variable));
        position = dataStart + length;
    }
    return {};
}

void putWord(std::vector<std::uint8_t>& bytes, std::size_t value)
{
    // The low byte is written first.
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// ---- Programs ----

bool isProgram(const VariableEntry& variable)
{
    return variable.type == ProgramType || variable.type == ProtectedProgramType;
}

// Whether a program's length word agrees with its variable's length.
bool hasWholeTokens(const VariableEntry& variable)
{
    // The data starts with its own length word, which must equal the number of bytes after it.
    // Example: 7 data bytes need a word of 5.
    return variable.data.size() >= 2 && word(variable.data, 0) + 2 == variable.data.size();
}

// This needs at least two data bytes; the callers here only reach it after hasWholeTokens has held
// for the variable.
Bytes tokensOf(const VariableEntry& variable) { return Bytes(variable.data).subspan(2); }

enum class TokenKind { Empty, Compiled, Hex, Basic };

TokenKind tokenKind(Bytes tokens)
{
    if (tokens.empty())
        return TokenKind::Empty;
    // BB 6D marks compiled machine code and BB 6C marks hex digits; any other non-empty tokens are
    // taken as TI-BASIC.
    if (tokens.size() >= 2 && tokens[0] == TwoByteToken && tokens[1] == AsmCompiled)
        return TokenKind::Compiled;
    if (tokens.size() >= 2 && tokens[0] == TwoByteToken && tokens[1] == AsmPrgm)
        return TokenKind::Hex;
    return TokenKind::Basic;
}

// Where an AsmPrgm program's old End, 0000, End lines (and the line break
// before them) begin among its tokens after BB 6C; tokens.size() when it has none.
std::size_t oldEndLinesStart(Bytes tokens)
{
    // The whole eight-token run must end the tokens; a partial match leaves every token as code.
    if (tokens.size() < OldEndLines.size() ||
        !std::equal(OldEndLines.begin(), OldEndLines.end(), tokens.end() - OldEndLines.size()))
        return tokens.size();
    std::size_t start = tokens.size() - OldEndLines.size();
    // Example: tokens 41 42 3F followed by the eight end tokens give 2, so the line break before
    // them is left out too.
    if (start > 0 && tokens[start - 1] == NewlineToken)
        --start;
    return start;
}

// The digits of an AsmPrgm program's tokens (those after BB 6C), into program.digits.
std::string hexTokens(Bytes tokens, const std::string& name, Program& program)
{
    const std::size_t end = oldEndLinesStart(tokens);
    if (end != tokens.size())
        program.notes.push_back("the old End, 0000, End lines at the end of " + name + " were left out: they are not code");
    tokens = tokens.first(end);
    // For the message below, the first token after BB 6C has i = 0 and is reported at position 3.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::uint8_t token = tokens[i];
        if (token == NewlineToken)
            continue;
        // The tokens of the digits are their upper-case ASCII codes.
        if (isUpperHexDigit(static_cast<char>(token))) {
            program.digits.push_back(static_cast<char>(token));
            continue;
        }
        // Positions count the program's tokens from 1, AsmPrgm's two bytes included.
        return name + " has token " + hexByteDigits(token) + "h at position " + std::to_string(i + 3) +
               ", which is not a hex digit or a newline";
    }
    // Only digits count here, so a program of line breaks alone is empty.
    if (program.digits.empty())
        return name + " is an empty program";
    // Each byte needs two digits.
    if (program.digits.size() % 2 != 0)
        return name + " has an odd number of hex digits (" + std::to_string(program.digits.size()) +
               "): the last one, " + program.digits.back() + ", has no partner";
    return {};
}

// The program in an assembly program's variable, or a problem.
std::string readProgramVariable(const VariableEntry& variable, Program& program)
{
    program.name = variable.nameText();
    const Bytes tokens = tokensOf(variable);
    // A compiled program becomes two hex digits per machine-code byte after BB 6D; no line breaks
    // or trailer exist for it.
    if (tokenKind(tokens) == TokenKind::Compiled) {
        program.kind = ProgramKind::Compiled;
        const Bytes code = tokens.subspan(2);
        if (code.empty())
            return program.name + " is an empty program";
        program.digits.reserve(2 * code.size());
        for (std::uint8_t byte : code)
            appendHexByte(program.digits, byte);
        return {};
    }
    // Callers pass only compiled or hex variables, so here the tokens start with BB 6C, and those
    // two tokens are skipped.
    program.kind = ProgramKind::Hex;
    return hexTokens(tokens.subspan(2), program.name, program);
}

// The first assembly program of the file, or why there is none.
std::string firstAssemblyProgram(const CalculatorFile& file, std::size_t& index)
{
    const VariableEntry* firstBasic = nullptr;
    const VariableEntry* firstEmpty = nullptr;
    // Variables are taken in file order; the first well-formed compiled or hex program wins.
    for (std::size_t i = 0; i < file.variables.size(); ++i) {
        const VariableEntry& variable = file.variables[i];
        if (!isProgram(variable))
            continue;
        // A bad program met before any assembly program ends the search, even if a valid assembly
        // program comes later.
        if (!hasWholeTokens(variable))
            return "is damaged: the length of program " + variable.nameText() + " disagrees with its variable's length";
        switch (tokenKind(tokensOf(variable))) {
        case TokenKind::Compiled:
        case TokenKind::Hex:
            index = i;
            return {};
        case TokenKind::Basic:
            firstBasic = firstBasic ? firstBasic : &variable;
            break;
        case TokenKind::Empty:
            firstEmpty = firstEmpty ? firstEmpty : &variable;
            break;
        }
    }
    // With no assembly program, the reason names the first TI-BASIC program, or else the first
    // empty one, or else says what the file holds.
    if (firstBasic)
        return firstBasic->nameText() + " is a TI-BASIC program, not machine code";
    if (firstEmpty)
        return firstEmpty->nameText() + " is an empty program";
    if (file.variables.empty())
        return "holds no program: it holds no variables at all";
    return "holds no program, only " + countText(file.variables.size(), "variable") + " of other kinds";
}

// The assembly program named name (case ignored), or why there is none,
// naming those there are.
std::string namedAssemblyProgram(const CalculatorFile& file, std::string_view name, std::size_t& index)
{
    const std::string wanted = upperCased(name);
    // assemblyPrograms skips programs whose length words disagree, so such programs are neither
    // found nor listed here.
    const std::vector<AssemblyProgram> programs = assemblyPrograms(file);
    for (const AssemblyProgram& program : programs)
        if (program.name == wanted) {
            index = program.variable;
            return {};
        }
    std::string problem = "holds no assembly program named " + std::string(name);
    if (programs.empty())
        return problem + "; it holds no assembly program at all";
    // Example: two programs named A and B give "...; its assembly programs are A, B".
    problem += "; its assembly program" + std::string(programs.size() == 1 ? " is " : "s are ");
    for (std::size_t i = 0; i < programs.size(); ++i)
        problem += (i == 0 ? "" : ", ") + programs[i].name;
    return problem;
}

// ---- Writing programs ----

std::vector<std::uint8_t> compiledTokens(std::string_view digits)
{
    std::vector<std::uint8_t> tokens{TwoByteToken, AsmCompiled};
    // The writer has checked the digits: whole bytes, every one a hex digit.
    const std::vector<std::uint8_t> bytes = readHexBytes(digits).value;
    tokens.insert(tokens.end(), bytes.begin(), bytes.end());
    return tokens;
}

// AsmPrgm tokens for digits (upper case) with the old program's line breaks
// where they still fit (see writeDocument), and its old End lines.
std::vector<std::uint8_t> hexTokensInLayout(Bytes oldTokens, std::string_view digits)
{
    // The layout is read only from the tokens before any old End lines; those lines are copied
    // back unchanged at the end.
    const std::size_t trailer = oldEndLinesStart(oldTokens);
    std::string oldDigits;
    std::vector<std::size_t> breaks; // digits before each line break
    // Every token that is not a newline is taken as a digit, as hexTokens accepted them on
    // reading.
    for (std::size_t i = 0; i < trailer; ++i) {
        if (oldTokens[i] == NewlineToken)
            breaks.push_back(oldDigits.size());
        else
            oldDigits.push_back(static_cast<char>(oldTokens[i]));
    }
    // This finds the head and tail shared by the old and new digits, bounded so they never
    // overlap.
    const std::size_t shorter = std::min(oldDigits.size(), digits.size());
    std::size_t prefix = 0;
    while (prefix < shorter && oldDigits[prefix] == digits[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           oldDigits[oldDigits.size() - 1 - suffix] == digits[digits.size() - 1 - suffix])
        ++suffix;

    std::vector<std::size_t> kept;
    // A break in the common head keeps its digit count, and one in the common tail keeps its
    // distance from the end; breaks in the changed middle are dropped. Example: old AABBCC with
    // breaks at 2 and 4, new AAXXBBCC: the head is 2 and the tail 4, so breaks land at 2 and 6,
    // giving AA, XXBB, CC.
    for (std::size_t at : breaks) {
        if (at <= prefix)
            kept.push_back(at);
        else if (oldDigits.size() - at <= suffix)
            kept.push_back(digits.size() - (oldDigits.size() - at));
    }
    std::vector<std::uint8_t> tokens{TwoByteToken, AsmPrgm};
    auto next = kept.begin();
    // kept is ascending, so one pass merges it with the digits. i runs up to digits.size() so that
    // a break after the last digit is written too.
    for (std::size_t i = 0; i <= digits.size(); ++i) {
        while (next != kept.end() && *next == i) {
            tokens.push_back(NewlineToken);
            ++next;
        }
        if (i < digits.size())
            tokens.push_back(static_cast<std::uint8_t>(digits[i]));
    }
    // The trailer includes the line break that oldEndLinesStart stepped back over.
    tokens.insert(tokens.end(), oldTokens.begin() + static_cast<std::ptrdiff_t>(trailer), oldTokens.end());
    return tokens;
}

std::vector<std::uint8_t> programData(const std::vector<std::uint8_t>& tokens)
{
    std::vector<std::uint8_t> data;
    data.reserve(tokens.size() + 2);
    // The leading word is the token count, which hasWholeTokens checks on reading.
    putWord(data, tokens.size());
    data.insert(data.end(), tokens.begin(), tokens.end());
    return data;
}

} // namespace

std::string VariableEntry::nameText() const
{
    std::string text;
    for (std::uint8_t byte : name) {
        // The name ends at its first zero byte. Example: bytes 'A', 'B', 0 give "AB"; a zero first
        // byte gives "(unnamed)".
        if (byte == 0)
            break;
        if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9'))
            text.push_back(static_cast<char>(byte));
        else if (byte == ThetaToken)
            text += "\u03B8";
        else
            text.push_back('?');
    }
    return text.empty() ? std::string("(unnamed)") : text;
}

ParsedFile parseCalculatorFile(Bytes bytes)
{
    ParsedFile parsed;
    // Each stage runs only when the one before it found no problem. The checksum stage relies on
    // the header stage having proven the minimum size.
    if ((parsed.problem = headerProblem(bytes)).empty() && (parsed.problem = checksumProblem(bytes)).empty())
        parsed.problem = splitVariables(bytes, bytes.size() - ChecksumSize, parsed.file.variables);
    if (parsed.ok()) {
        // The signature and comment are copied only for a file that parsed.
        std::copy_n(bytes.begin(), parsed.file.signature.size(), parsed.file.signature.begin());
        std::copy_n(bytes.begin() + CommentOffset, parsed.file.comment.size(), parsed.file.comment.begin());
    }
    return parsed;
}

WriteResult calculatorFileBytes(const CalculatorFile& file)
{
    // Each variable adds its header-length word, header, repeated length word and data. Example: a
    // current header with 10 data bytes adds 2 + 13 + 2 + 10 = 27.
    std::size_t dataLength = 0;
    for (const VariableEntry& variable : file.variables)
        dataLength += 2 + variable.headerLength + 2 + variable.data.size();
    WriteResult result;
    if (dataLength > 0xFFFF) {
        result.problem = "the variables are too long for a calculator file: " + countText(dataLength, "byte") +
                         " of data, at most 65535";
        return result;
    }
    std::vector<std::uint8_t>& bytes = result.bytes;
    bytes.reserve(SmallestFile + dataLength);
    bytes.insert(bytes.end(), file.signature.begin(), file.signature.end());
    bytes.insert(bytes.end(), file.comment.begin(), file.comment.end());
    putWord(bytes, dataLength);
    for (const VariableEntry& variable : file.variables) {
        putWord(bytes, variable.headerLength);
        putWord(bytes, variable.data.size());
        bytes.push_back(variable.type);
        bytes.insert(bytes.end(), variable.name.begin(), variable.name.end());
        // Version and flag are written only for the 0x0D form, so the bytes written match each
        // variable's header length.
        if (variable.headerLength == CurrentHeader) {
            bytes.push_back(variable.version);
            bytes.push_back(variable.flag);
        }
        putWord(bytes, variable.data.size());
        bytes.insert(bytes.end(), variable.data.begin(), variable.data.end());
    }
    // The checksum covers everything after the header's length field, the same range
    // checksumProblem adds up.
    putWord(bytes, sumOf(Bytes(bytes).subspan(DataOffset)));
    return result;
}

std::vector<AssemblyProgram> assemblyPrograms(const CalculatorFile& file)
{
    std::vector<AssemblyProgram> programs;
    for (std::size_t i = 0; i < file.variables.size(); ++i) {
        const VariableEntry& variable = file.variables[i];
        // Unlike firstAssemblyProgram, this skips programs with bad length words without a
        // message.
        if (!isProgram(variable) || !hasWholeTokens(variable))
            continue;
        const TokenKind kind = tokenKind(tokensOf(variable));
        if (kind == TokenKind::Compiled || kind == TokenKind::Hex)
            programs.push_back({i, variable.nameText(), kind == TokenKind::Compiled ? ProgramKind::Compiled : ProgramKind::Hex});
    }
    return programs;
}

DocumentResult readDocument(Bytes bytes, HexTextRule rule, std::string_view variableName)
{
    DocumentResult result;
    // Input that is not a calculator file is read as program text under rule.
    if (!isCalculatorFile(bytes)) {
        ReadResult text = readProgram(bytes, rule);
        result.document.program = std::move(text.program);
        result.problem = std::move(text.problem);
        return result;
    }
    // An oversized file gets only readProgram's problem, and its document stays empty.
    if (bytes.size() > MaxFileSize) {
        result.problem = readProgram(bytes, rule).problem;
        return result;
    }
    ParsedFile parsed = parseCalculatorFile(bytes);
    if (!parsed.ok()) {
        result.problem = std::move(parsed.problem);
        return result;
    }
    std::size_t index = 0;
    result.problem = variableName.empty() ? firstAssemblyProgram(parsed.file, index)
                                          : namedAssemblyProgram(parsed.file, variableName, index);
    if (!result.ok())
        return result;
    Program& program = result.document.program;
    const std::size_t count = parsed.file.variables.size();
    // When no name was asked for and the file holds several variables, a note says which one was
    // opened, numbered from 1.
    if (count > 1 && variableName.empty())
        program.notes.push_back("the file holds " + std::to_string(count) + " variables; opened the first assembly program, " +
                                parsed.file.variables[index].nameText() + " (variable " + std::to_string(index + 1) + ")");
    // A failed read clears the program, dropping its notes and any digits already gathered.
    if (std::string problem = readProgramVariable(parsed.file.variables[index], program); !problem.empty()) {
        result.problem = std::move(problem);
        result.document.program = {};
        return result;
    }
    // The parsed file and the variable index are kept so that writeDocument can put the program
    // back into the same file.
    result.document.file = std::move(parsed.file);
    result.document.variable = index;
    return result;
}

DocumentResult readDocument(std::string_view bytes, HexTextRule rule, std::string_view variableName)
{
    // Each char is viewed as one unsigned byte.
    return readDocument(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), rule, variableName);
}

WriteResult writeDocument(const ProgramDocument& document, std::string_view digits, std::string_view name,
                          ProgramKind kind)
{
    // Without a parsed file, or when writing hex text, a new file or text is made from the digits
    // alone.
    if (!document.file || kind == ProgramKind::HexText)
        return writeProgram(digits, name, kind);
    // The checks of a new file's digits (hex, even, not empty, not too long).
    WriteResult checked = writeProgram(digits, "A", kind);
    if (!checked.ok())
        return checked;

    // This works on a copy, so the document keeps the file as read. vector::at throws
    // std::out_of_range for an index outside the variables.
    CalculatorFile file = *document.file;
    VariableEntry& variable = file.variables.at(document.variable);
    const std::string upper = upperCased(digits);
    const Bytes oldTokens = tokensOf(variable);
    std::vector<std::uint8_t> tokens;
    // Compiled digits become machine code. Hex digits keep the old layout only when the old
    // program was already hex, and otherwise get no line breaks. The variable's type, name and
    // header stay as they were.
    if (kind == ProgramKind::Compiled)
        tokens = compiledTokens(upper);
    else if (tokenKind(oldTokens) == TokenKind::Hex)
        tokens = hexTokensInLayout(oldTokens.subspan(2), upper);
    else
        tokens = hexTokensInLayout({}, upper);
    variable.data = programData(tokens);
    // Lengths and the checksum are recomputed for the whole file.
    return calculatorFileBytes(file);
}

namespace detail {

// A new file of one program: the header and variable Quorvel has always written.
WriteResult newProgramFile(std::string_view name, ProgramKind kind, const std::vector<std::uint8_t>& tokens)
{
    static constexpr std::string_view Comment = "Made by Quorvel";
    CalculatorFile file;
    std::copy(Signature.begin(), Signature.end(), file.signature.begin());
    // These are the two bytes after the eight-byte signature that headerProblem requires.
    file.signature[8] = 0x1A;
    file.signature[9] = 0x0A;
    std::copy(Comment.begin(), Comment.end(), file.comment.begin());
    VariableEntry variable;
    // Compiled programs are written as protected programs, and hex ones as plain programs.
    variable.type = kind == ProgramKind::Compiled ? ProtectedProgramType : ProgramType;
    // Names longer than eight bytes are cut to eight.
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(std::min(name.size(), NameSize)), variable.name.begin());
    variable.data = programData(tokens);
    file.variables.push_back(std::move(variable));
    return calculatorFileBytes(file);
}

std::vector<std::uint8_t> programTokens(std::string_view upperDigits, ProgramKind kind)
{
    // A new hex program has no old layout, so it gets no line breaks and no End lines.
    return kind == ProgramKind::Compiled ? compiledTokens(upperDigits) : hexTokensInLayout({}, upperDigits);
}

} // namespace detail

} // namespace quorvel::files
