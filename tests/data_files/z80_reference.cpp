/*
 * Translates between the decoder's text and three outside tools. findOperand locates the one
 * operand in a decoded text. assemblerText rewrites that text into assembler notation, and
 * meaningOfDecoded into a shared comparison notation that meaningOfObjdump also produces from
 * objdump's text. disassemble writes bytes to a file, runs objdump and keys each output line by
 * its address. assemble builds a source with one 8-byte slot per text, runs pasmo or z80asm, maps
 * error line numbers back to text indices and cuts the binary into slots; both tool runs work
 * inside a TemporaryFolder deleted at scope exit.
 */
#include "data_files/z80_reference.h"

#include "core/text.h"
#include "support/process.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace quorvel::testing_support {

namespace {

// Expects a hex digit in either case; any other character is reckoned as if it were an upper-case
// letter.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

unsigned parseHex(const std::string& digits)
{
    unsigned value = 0;
    for (const char c : digits)
        value = value * 16 + static_cast<unsigned>(hexValue(c));
    return value;
}

std::string lowerCased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Always carries a sign, e.g. -2 gives "-2" and 5 gives "+5", so the result can directly follow
// "$+2" or "(ix".
std::string signedNumber(int value) { return (value < 0 ? "-" : "+") + std::to_string(std::abs(value)); }

// Reads the byte as two's complement: 0xFE gives -2, 0x80 gives -128, 0x7F stays 127.
int signedByte(unsigned value) { return value >= 0x80 ? static_cast<int>(value) - 0x100 : static_cast<int>(value); }

bool isRelativeJump(const std::string& text) { return text.rfind("jr ", 0) == 0 || text.rfind("djnz ", 0) == 0; }

// Whether the operand at position follows "(ix+" or "(iy+": a displacement.
bool isDisplacement(const std::string& text, std::size_t position)
{
    // position >= 4 keeps compare inside the text; in "ld a,(ix+05h)" the operand starts at 9 and
    // the four characters before it are "(ix+".
    return position >= 4 && (text.compare(position - 4, 4, "(ix+") == 0 || text.compare(position - 4, 4, "(iy+") == 0);
}

// objdump names the undocumented shift CB 30-37 "sli"; the table, like most
// assemblers, "sll".
std::string withSll(std::string text)
{
    if (text.rfind("sli ", 0) == 0)
        text.replace(0, 3, "sll");
    return text;
}

} // namespace

// Empty PATH entries stand for the current folder. Only the existence of a regular file is tested,
// and the error_code overload keeps an unreadable folder from throwing.
std::optional<std::string> findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.string();
    }
    return std::nullopt;
}

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-data-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer in place and creates the folder, so
    // pattern then holds the real name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::string readBinaryFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBinaryFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string bytesFromHex(const std::string& hex)
{
    std::string bytes;
    // Takes two digits per byte; an odd last digit is dropped, so "3E0" gives the one byte 3E.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(hexValue(hex[i]) * 16 + hexValue(hex[i + 1])));
    return bytes;
}

std::string hexFromBytes(const std::string& bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char b : bytes) {
        const auto value = static_cast<unsigned char>(b);
        hex.push_back(Digits[value >> 4]);
        hex.push_back(Digits[value & 15]);
    }
    return hex;
}

std::optional<OperandPlace> findOperand(const std::string& text)
{
    // Every four-digit run is tried before any two-digit one, each scan running from the end. So
    // "jp 1234h" gives position 3 with 4 digits, and the two-digit "34h" inside it is never
    // reached.
    for (const std::size_t digits : {std::size_t(4), std::size_t(2)}) {
        for (std::size_t p = text.size(); p-- > 0;) {
            // A run needs an 'h' right after it, which also keeps p + digits inside the text.
            if (p + digits >= text.size() || text[p + digits] != 'h')
                continue;
            bool allDigits = true;
            for (std::size_t i = 0; i < digits; ++i)
                allDigits = allDigits && isUpperHexDigit(text[p + i]);
            if (allDigits)
                return OperandPlace{p, digits};
        }
    }
    return std::nullopt;
}

std::string assemblerText(const std::string& decodedText)
{
    const std::optional<OperandPlace> operand = findOperand(decodedText);
    if (!operand)
        return decodedText;
    const std::string digits = decodedText.substr(operand->position, operand->digits);
    const std::string before = decodedText.substr(0, operand->position);
    const std::string after = decodedText.substr(operand->position + operand->digits + 1);
    const unsigned value = parseHex(digits);
    if (isRelativeJump(decodedText))
        return before + "$+2" + signedNumber(signedByte(value)) + after;
    if (isDisplacement(decodedText, operand->position))
        return before.substr(0, before.size() - 1) + signedNumber(signedByte(value)) + after;
    // The leading 0 turns "FFh" into "0FFh", which assemblers read as a number rather than a name.
    return before + "0" + digits + "h" + after;
}

std::string meaningOfDecoded(const std::string& decodedText, std::uint32_t address)
{
    const std::optional<OperandPlace> operand = findOperand(decodedText);
    std::string meaning;
    for (std::size_t i = 0; i < decodedText.size();) {
        if (operand && i == operand->position) {
            const unsigned value = parseHex(decodedText.substr(i, operand->digits));
            if (isRelativeJump(decodedText)) {
                // The target is kept to 16 bits. At address 0, FEh gives 0 + 2 - 2 = 0; at address
                // 8, 80h gives 8 + 2 - 128, which wraps to 65418.
                meaning += std::to_string((address + 2 + static_cast<unsigned>(signedByte(value))) & 0xFFFF);
            } else if (isDisplacement(decodedText, i)) {
                meaning.pop_back(); // the "+" of "(ix+"
                meaning += signedNumber(signedByte(value));
            } else {
                meaning += std::to_string(value);
            }
            i += operand->digits + 1;
            continue;
        }
        // A fixed number of the command: digits and an upper-case H ("38H", "0FFH").
        const bool startsWord = i == 0 || !std::isalnum(static_cast<unsigned char>(decodedText[i - 1]));
        if (startsWord && std::isdigit(static_cast<unsigned char>(decodedText[i]))) {
            std::size_t end = i;
            while (end < decodedText.size() && isUpperHexDigit(decodedText[end]))
                ++end;
            if (end < decodedText.size() && decodedText[end] == 'H') {
                meaning += std::to_string(parseHex(decodedText.substr(i, end - i)));
                i = end + 1;
                continue;
            }
        }
        meaning += static_cast<char>(std::tolower(static_cast<unsigned char>(decodedText[i])));
        ++i;
    }
    return withSll(meaning);
}

std::string meaningOfObjdump(const std::string& objdumpText)
{
    const std::string text = lowerCased(objdumpText);
    std::string meaning;
    for (std::size_t i = 0; i < text.size();) {
        // Each 0x number becomes decimal, so objdump's "rst 0x38" and the decoder's "rst 38H" both
        // read "rst 56".
        if (text.compare(i, 2, "0x") == 0) {
            std::size_t end = i + 2;
            while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end])))
                ++end;
            meaning += std::to_string(parseHex(text.substr(i + 2, end - i - 2)));
            i = end;
            continue;
        }
        meaning += text[i++];
    }
    return withSll(meaning);
}

std::map<std::uint32_t, Disassembly> disassemble(const std::string& objdump, const std::string& bytes)
{
    TemporaryFolder folder;
    const std::filesystem::path binary = folder.path() / "program.bin";
    writeBinaryFile(binary, bytes);
    // -D disassembles the whole raw file as z80 code, and -z keeps blocks of zero bytes that
    // objdump would otherwise skip, so padding still yields lines.
    const ProcessResult result = runProcess(objdump, {"-D", "-z", "-b", "binary", "-m", "z80", binary.string()});
    if (result.exitCode != 0)
        throw std::runtime_error("objdump failed: " + result.err);

    // Lines look like "  1f:\tdd cb 05 46 \tbit 0,(ix+5)".
    std::map<std::uint32_t, Disassembly> lines;
    std::stringstream out(result.out);
    std::string line;
    while (std::getline(out, line)) {
        // Only lines with a lower-case hex address before ":\t" and a second tab are instruction
        // lines; headers and blank lines are passed over.
        const std::size_t colon = line.find(":\t");
        if (colon == std::string::npos)
            continue;
        std::string address = line.substr(0, colon);
        address.erase(0, address.find_first_not_of(' '));
        if (address.empty() || address.find_first_not_of("0123456789abcdef") != std::string::npos)
            continue;
        const std::size_t textTab = line.find('\t', colon + 2);
        if (textTab == std::string::npos)
            continue;
        std::stringstream byteList(line.substr(colon + 2, textTab - colon - 2));
        std::string byte;
        Disassembly disassembly;
        // length counts the space-separated byte pairs between the two tabs; the example above
        // gives address 31, length 4, text "bit 0,(ix+5)".
        while (byteList >> byte)
            ++disassembly.length;
        disassembly.text = line.substr(textTab + 1);
        while (!disassembly.text.empty() && std::isspace(static_cast<unsigned char>(disassembly.text.back())))
            disassembly.text.pop_back();
        lines[parseHex(address)] = disassembly;
    }
    return lines;
}

AssemblyResult assemble(Assembler kind, const std::string& program, const std::vector<std::string>& texts)
{
    // Every instruction starts its own 8-byte slot, so that one wrong length
    // cannot shift the instructions after it.
    std::string source;
    // The ROM-call macro is written in each assembler's own syntax; both expand to rst 28h and the
    // address word.
    if (kind == Assembler::Pasmo)
        source += "b_call MACRO address\n rst 28h\n dw address\n ENDM\n";
    else
        source += "b_call: macro address\n rst 28h\n dw address\n endm\n";
    source += " org " + std::to_string(SlotOrigin) + "\n";
    const std::size_t firstLine = 6; // the first text's line; each text takes two
    for (const std::string& text : texts)
        source += " " + text + "\n ds ($+7)/8*8-$\n";

    TemporaryFolder folder;
    const std::filesystem::path input = folder.path() / "program.asm";
    const std::filesystem::path output = folder.path() / "program.bin";
    writeBinaryFile(input, source);
    const ProcessResult result =
        kind == Assembler::Pasmo ? runProcess(program, {input.string(), output.string()})
                                 : runProcess(program, {"-o", output.string(), input.string()});

    AssemblyResult assembled;
    assembled.messages = result.out + result.err;
    // pasmo: "ERROR on line 12 of file ..."; z80asm: "program.asm:12: error: ...".
    const std::regex lineNumber(R"re((?:line |\.asm:)([0-9]+))re");
    for (std::sregex_iterator i(assembled.messages.begin(), assembled.messages.end(), lineNumber), end; i != end; ++i) {
        const std::size_t line = std::stoul((*i)[1]);
        // A line number from 6 on maps back to text (line - 6) / 2, so an error on a text's line
        // or on its padding line names that text; macro and org lines name none.
        if (line >= firstLine && (line - firstLine) / 2 < texts.size())
            assembled.rejected.push_back((line - firstLine) / 2);
    }
    if (result.exitCode != 0 || !std::filesystem::exists(output))
        return assembled;
    const std::string bytes = readBinaryFile(output);
    // Only the total is checked, texts.size() slots of 8 bytes; on any other size no slot is cut
    // out and ok stays false.
    if (bytes.size() != texts.size() * SlotSize) {
        assembled.messages += "\nassembled " + std::to_string(bytes.size()) + " bytes for " +
                              std::to_string(texts.size()) + " slots";
        return assembled;
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        assembled.slots.push_back(bytes.substr(i * SlotSize, SlotSize));
    assembled.ok = true;
    return assembled;
}

} // namespace quorvel::testing_support
