/*
 * Tests reading and writing TI-83 Plus program files and hex text. They cover a byte-exact check
 * of the writer's output, round trips through writer and reader, the writer's refusals, reading
 * hex text, headerless assembled programs and calculator files, a refusal message for each fault,
 * the execution-limit warning and program names. Files to read are built by the test's own
 * calculatorFile from Variable entries. A single byte can be spoiled and the checksum restored
 * with fixChecksum, so each case fails only on the fault it names.
 */
#include "files/program_file.h"
#include "files/calculator_file.h"
#include "files/file_form.h"
#include "files/program_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::files {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One variable of a calculator file, written by the test's own builder so
// that every field can be made wrong on purpose.
struct Variable {
    // The type byte is written as is. The cases below use 05h and 06h for programs and 00h for a
    // variable of another kind.
    std::uint8_t type = 0x06;
    std::string name = "HELLO";
    Bytes tokens;
    // 0Dh writes the two extra header bytes after the name; any other value leaves them out, as
    // 0Bh does for the older header form.
    std::uint8_t headerLength = 0x0D;
};

// Appends the low 16 bits little-endian, so 25 becomes 19h 00h.
void putWord(Bytes& bytes, std::size_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Sums every byte from 37h, the first variable header, up to the two checksum bytes at the end. It
// stores the low 16 bits of that sum little-endian there. For the HELLO file the sum is 0502h.
void fixChecksum(Bytes& file)
{
    std::size_t sum = 0;
    for (std::size_t i = 0x37; i + 2 < file.size(); ++i)
        sum += file[i];
    file[file.size() - 2] = static_cast<std::uint8_t>(sum & 0xFF);
    file[file.size() - 1] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
}

// Lays out the signature, then zero padding up to 35h, then the data length word. Each variable
// follows as: header length, data length (tokens + 2), type, name zero-padded to 8 bytes, two zero
// bytes for a 0Dh header, data length again, token count, then the tokens. Two checksum bytes end
// the file.
Bytes calculatorFile(const std::vector<Variable>& variables)
{
    Bytes file{'*', '*', 'T', 'I', '8', '3', 'F', '*', 0x1A, 0x0A, 0x00};
    file.resize(0x35, 0x00);
    Bytes data;
    for (const Variable& variable : variables) {
        putWord(data, variable.headerLength);
        putWord(data, variable.tokens.size() + 2);
        data.push_back(variable.type);
        Bytes name(variable.name.begin(), variable.name.end());
        name.resize(8, 0x00);
        data.insert(data.end(), name.begin(), name.end());
        if (variable.headerLength == 0x0D)
            data.insert(data.end(), {0x00, 0x00});
        putWord(data, variable.tokens.size() + 2);
        putWord(data, variable.tokens.size());
        data.insert(data.end(), variable.tokens.begin(), variable.tokens.end());
    }
    putWord(file, data.size());
    file.insert(file.end(), data.begin(), data.end());
    // Zero checksum bytes come first, so fixChecksum's range stops before them and then overwrites
    // them.
    file.insert(file.end(), {0x00, 0x00});
    fixChecksum(file);
    return file;
}

Bytes tokensOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes compiled(Bytes code)
{
    // Prefixes the AsmComp token BBh 6Dh that marks compiled code.
    code.insert(code.begin(), {0xBB, 0x6D});
    return code;
}

Bytes asmPrgm(const std::string& digitTokens)
{
    Bytes tokens{0xBB, 0x6C};
    for (char c : digitTokens)
        tokens.push_back(c == '\n' ? std::uint8_t{0x3F} : static_cast<std::uint8_t>(c));
    return tokens;
}

ReadResult read(const Bytes& bytes) { return readProgram(std::span<const std::uint8_t>(bytes)); }

TEST(ProgramFile, WritesTheFormatDocumentsExampleByteForByte)
{
    const WriteResult written = writeProgram("EF4045C9", "HELLO", ProgramKind::Compiled);
    ASSERT_TRUE(written.ok()) << written.problem;
    const Bytes& file = written.bytes;
    // The size is 82 = 35h header bytes + a 2-byte length + 25 bytes of variable data + a 2-byte
    // checksum.
    ASSERT_EQ(file.size(), 82u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 11),
              (Bytes{'*', '*', 'T', 'I', '8', '3', 'F', '*', 0x1A, 0x0A, 0x00}));
    EXPECT_EQ(std::string(file.begin() + 11, file.begin() + 26), "Made by Quorvel");
    EXPECT_EQ(Bytes(file.begin() + 26, file.begin() + 0x35), Bytes(0x35 - 26, 0x00));
    // The bytes read: data length 25, header 0Dh, data length 8, type 06h, HELLO padded to 8, two
    // zero bytes, data length 8 again, then program length 6 for the token plus four code bytes.
    EXPECT_EQ(Bytes(file.begin() + 0x35, file.begin() + 0x4A),
              (Bytes{0x19, 0x00, 0x0D, 0x00, 0x08, 0x00, 0x06, 0x48, 0x45, 0x4C, 0x4C,
                     0x4F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x06, 0x00}));
    // Checksum 0502h is the sum from 37h onward: 0Dh + 08h + 06h + HELLO's 174h + 08h + 06h + 365h
    // for the six program bytes.
    EXPECT_EQ(Bytes(file.begin() + 0x4A, file.end()),
              (Bytes{0xBB, 0x6D, 0xEF, 0x40, 0x45, 0xC9, 0x02, 0x05}));
}

TEST(ProgramFile, RoundTripsThroughTheWriter)
{
    struct Case {
        std::string digits;
        std::string name;
        ProgramKind kind;
    };
    // Lower-case digits come back upper-case, and an empty name is used only with HexText. The two
    // large programs need lengths far past one byte.
    const Case cases[] = {
        {"EF4045C9", "HELLO", ProgramKind::Compiled},
        {"ef4045c9", "A", ProgramKind::Hex},
        {"00", "ABCDEFGH", ProgramKind::Compiled},
        {"3E0AC9", "", ProgramKind::HexText},
        {std::string(2 * 20000, 'F'), "BIG1", ProgramKind::Compiled},
        {std::string(2 * 16000, '7'), "BIG2", ProgramKind::Hex},
    };
    for (const Case& c : cases) {
        const WriteResult written = writeProgram(c.digits, c.name, c.kind);
        ASSERT_TRUE(written.ok()) << c.name << ": " << written.problem;
        const ReadResult back = read(written.bytes);
        ASSERT_TRUE(back.ok()) << c.name << ": " << back.problem;
        std::string upper = c.digits;
        for (char& d : upper)
            d = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
        EXPECT_EQ(back.program.digits, upper) << c.name;
        EXPECT_EQ(back.program.name, c.name);
        EXPECT_EQ(back.program.kind, c.kind) << c.name;
        // A clean round trip leaves no notes, unlike the old End lines and the group file below.
        EXPECT_TRUE(back.program.notes.empty()) << c.name;
    }
}

TEST(ProgramFile, WriterRefusesWhatNoFileCanHold)
{
    struct Case {
        std::string digits;
        std::string name;
        std::string problem;
    };
    // Messages are matched by substring. Positions count from 1, as 'G' at position 2 shows.
    const Case cases[] = {
        {"", "A", "is empty"},
        {"ABC", "A", "odd number of hex digits (3)"},
        {"AG", "A", "'G' at position 2, which is not a hex digit"},
        {"A\x01", "A", "byte 01h at position 2"},
        {"C9", "9LIVES", "not a program name: use 1 to 8 letters and digits, starting with a letter"},
        {"C9", "hello", "not a program name"},
        {"C9", "", "not a program name"},
        {"C9", "ABCDEFGHI", "not a program name"},
        {"C9", "A\x7F", "the name A<7Fh> is not"},
        {std::string(2 * 65515, '0'), "BIG", "too long for a calculator file"},
    };
    for (const Case& c : cases) {
        const WriteResult written = writeProgram(c.digits, c.name, ProgramKind::Compiled);
        EXPECT_FALSE(written.ok());
        EXPECT_TRUE(written.bytes.empty());
        EXPECT_NE(written.problem.find(c.problem), std::string::npos) << written.problem;
    }
    // 65514 bytes is accepted, one byte below the 65515 refused above.
    EXPECT_TRUE(writeProgram(std::string(2 * 65514, '0'), "BIG", ProgramKind::Compiled).ok());
}

TEST(ProgramFile, ReadsHexText)
{
    struct Case {
        std::string text;
        std::string digits;
    };
    // A UTF-8 byte order mark, blanks, tabs, \v, \f and both line endings are all skipped.
    const Case cases[] = {
        {"ef 4045\r\nEF7249 3e0a\nc9\n", "EF4045EF72493E0AC9"},
        {"\xEF\xBB\xBF" "C9\r\n", "C9"},
        {"\t00\v\f00\r", "0000"},
    };
    for (const Case& c : cases) {
        const ReadResult result = readProgram(c.text);
        ASSERT_TRUE(result.ok()) << result.problem;
        EXPECT_EQ(result.program.digits, c.digits);
        EXPECT_EQ(result.program.kind, ProgramKind::HexText);
        EXPECT_EQ(result.program.name, "");
    }
}

// What an assembler makes of quorvel-cli source's output starts with the
// AsmComp token BBh 6Dh: the program is the bytes after it. Hex text that
// spells those digits stays hex text, and a binary of any other kind is
// refused as neither form.
TEST(ProgramFile, ReadsAssembledProgramsByTheirToken)
{
    struct Case {
        const char* what;
        Bytes file;
        std::string digits;  // empty: refused
        std::string problem; // part of the message when refused
        ProgramKind kind = ProgramKind::Compiled;
    };
    // Leading BBh 6Dh bytes mark an assembled program, and everything after them is code, even
    // bytes that look like text or another token. The same digits spelled as text stay HexText.
    // BBh 6Ch without a calculator header is read as text and fails on its first byte.
    const Case cases[] = {
        {"token and bytes", {0xBB, 0x6D, 0xEF, 0x40, 0x45, 0xC9}, "EF4045C9", ""},
        {"bytes that are text's line breaks and blanks", {0xBB, 0x6D, 0x0A, 0x0D, 0x20, 0x00, 0xFF}, "0A0D2000FF",
         ""},
        {"a token after the token", {0xBB, 0x6D, 0xBB, 0x6D}, "BB6D", ""},
        {"token alone", {0xBB, 0x6D}, "", "is empty: it holds the AsmComp token (BBh 6Dh)"},
        {"hex text spelling the token", tokensOf("BB6D"), "BB6D", "", ProgramKind::HexText},
        {"hex text starting with it", tokensOf("bb 6d C9\n"), "BB6DC9", "", ProgramKind::HexText},
        {"the AsmPrgm token", {0xBB, 0x6C, 'C', '9'}, "", "line 1, column 1: byte BBh is not a hex digit",
         ProgramKind::HexText},
        {"half a token", {0xBB}, "", "byte BBh is not a hex digit"},
        {"a picture", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A},
         "", "is neither hex text nor a TI-83 Plus file (those start with **TI) nor an assembled program (those "
             "start with BBh 6Dh): line 1, column 1: byte 89h is not a hex digit"},
        {"text then a NUL", {'C', '9', 0x00}, "", "neither hex text nor a TI-83 Plus file"},
    };
    for (const Case& c : cases) {
        const ReadResult result = read(c.file);
        const DocumentResult document = readDocument(std::span<const std::uint8_t>(c.file));
        EXPECT_EQ(document.problem, result.problem) << c.what;
        if (c.digits.empty()) {
            EXPECT_FALSE(result.ok()) << c.what;
            EXPECT_NE(result.problem.find(c.problem), std::string::npos) << c.what << ": " << result.problem;
            continue;
        }
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.problem;
        EXPECT_EQ(result.program.digits, c.digits) << c.what;
        EXPECT_EQ(result.program.kind, c.kind) << c.what;
        EXPECT_EQ(result.program.assembled, c.kind == ProgramKind::Compiled) << c.what;
        EXPECT_EQ(result.program.name, "") << c.what;
        EXPECT_EQ(document.document.program.digits, c.digits) << c.what;
        EXPECT_FALSE(document.document.file.has_value()) << c.what;
        // isAssembledProgram agrees with the reader on every case that opens.
        EXPECT_EQ(isAssembledProgram(c.file), c.kind == ProgramKind::Compiled) << c.what;
        // The file saved as raw bytes, behind the token again, reads back as the same program.
        const WriteResult raw = writeProgramAs(FileForm::RawBytes, result.program.digits, "", ProgramKind::Compiled);
        ASSERT_TRUE(raw.ok()) << c.what;
        Bytes assembled = {0xBB, 0x6D};
        assembled.insert(assembled.end(), raw.bytes.begin(), raw.bytes.end());
        EXPECT_EQ(read(assembled).program.digits, c.digits) << c.what;
    }
}

// One file per fault, each refused with a message that names the problem.
TEST(ProgramFile, RefusesBadFilesNamingTheProblem)
{
    // This known-good file is what the cases below change. Its header is at 35h and variable data
    // starts at 37h. The code EF 40 45 C9 sits at 4Ch, and checksum 0502h is in the last two
    // bytes.
    const Bytes good = calculatorFile({{0x06, "HELLO", compiled({0xEF, 0x40, 0x45, 0xC9})}});
    auto changed = [&](auto change) {
        Bytes file = good;
        change(file);
        return file;
    };
    struct Case {
        const char* what;
        Bytes file;
        std::string problem;
    };
    // Offsets into good: 37h is the header length, 46h the second data length, 48h the program
    // length, 4Ch the first code byte. fixChecksum after each header change keeps the checksum
    // from being the fault reported. Cutting 3 bytes leaves 24 after the length word, 22 once two
    // are kept for the checksum. One extra byte makes 83, room for 26.
    const Case cases[] = {
        {"another calculator", changed([](Bytes& f) { f[5] = '2'; f[6] = '*'; f[7] = 0x01; }),
         "is not a TI-83 Plus file: its signature is **TI82*<01h>, not **TI83F*"},
        {"damaged signature", changed([](Bytes& f) { f[8] = 0x00; }), "not followed by 1Ah 0Ah"},
        {"only a signature", tokensOf("**TI83"), "cut short: it ends inside its header (6 bytes)"},
        {"header cut", Bytes(good.begin(), good.begin() + 40), "cut short: it ends inside its header"},
        {"data cut", Bytes(good.begin(), good.end() - 3),
         "cut short: its header announces 25 bytes of data, but only 22 follow"},
        {"extra bytes", changed([](Bytes& f) { f.push_back(0x00); }),
         "length field (25 bytes of data) that disagrees with the file size (83 bytes, room for 26)"},
        {"checksum", changed([](Bytes& f) { f[0x4C] = 0xEE; }),
         "checksum that does not match: the file says 0502h, its bytes add up to 0501h"},
        {"header length", changed([](Bytes& f) { f[0x37] = 0x0C; fixChecksum(f); }),
         "variable 1 has a header of unknown length (000Ch)"},
        {"two lengths", changed([](Bytes& f) { f[0x46] = 0x07; fixChecksum(f); }),
         "variable 1 gives two different data lengths (8 and 7 bytes)"},
        {"program length word", changed([](Bytes& f) { f[0x48] = 0x05; fixChecksum(f); }),
         "length of program HELLO disagrees"},
        {"TI-BASIC", calculatorFile({{0x05, "BASIC", {0xDE, 0x2A, 0x48, 0x2A}}}),
         "BASIC is a TI-BASIC program, not machine code"},
        {"bad token", calculatorFile({{0x05, "HEX", asmPrgm("C9\n3E0\x01")}}),
         "HEX has token 01h at position 9, which is not a hex digit or a newline"},
        {"lower-case token", calculatorFile({{0x05, "HEX", asmPrgm("c9")}}),
         "token 63h at position 3"},
        {"odd hex", calculatorFile({{0x05, "HEX", asmPrgm("C9\n3")}}),
         "HEX has an odd number of hex digits (3): the last one, 3, has no partner"},
        {"empty compiled", calculatorFile({{0x06, "NONE", compiled({})}}), "NONE is an empty program"},
        {"empty hex", calculatorFile({{0x05, "NONE", asmPrgm("\n\n")}}), "NONE is an empty program"},
        {"no tokens", calculatorFile({{0x05, "NONE", {}}}), "NONE is an empty program"},
        {"no program", calculatorFile({{0x00, "A", Bytes(9, 0x00)}}),
         "holds no program, only 1 variable of other kinds"},
        {"no variables", calculatorFile({}), "holds no program: it holds no variables at all"},
        {"too large", Bytes(MaxFileSize + 1, '0'), "larger than any calculator program"},
        {"not hex", tokensOf("C9\n3E 0G"), "line 2, column 5: 'G' is not a hex digit"},
        {"not ASCII", tokensOf("C9\r\n\xC3\xA9"), "line 2, column 1: byte C3h is not a hex digit"},
        {"odd text", tokensOf("C9 3"), "odd number of hex digits (3): the last one, 3, has no partner"},
        {"empty text", tokensOf("\xEF\xBB\xBF \r\n"), "is empty: it holds no hex digits"},
        {"empty file", Bytes{}, "is empty"},
    };
    // Token positions count from 1 across the whole token list, the BBh 6Ch pair included. In
    // C9\n3E0\x01 the 01h is the ninth token.
    for (const Case& c : cases) {
        const ReadResult result = read(c.file);
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_NE(result.problem.find(c.problem), std::string::npos)
            << c.what << ": " << result.problem;
        // Every message must be printable, with no control bytes and no DEL. File bytes are
        // therefore shown in hex, as <01h> is in the signature message.
        for (char ch : result.problem)
            EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F) << c.what;
    }
}

TEST(ProgramFile, ReadsProgramsFromCalculatorFiles)
{
    struct Case {
        const char* what;
        Bytes file;
        std::string digits;
        std::string name;
        ProgramKind kind;
        std::vector<std::string> notes;
    };
    // A type 05h variable holding BBh 6Dh still reads as Compiled, so the token, not the type,
    // decides the kind. The name byte [ reads as θ. Trailing End, 0000, End lines are dropped with
    // a note. In a group, the first assembly program, variable 3 counting from 1, is the one
    // opened.
    const Case cases[] = {
        {"compiled", calculatorFile({{0x06, "HELLO", compiled({0xEF, 0x40, 0x45, 0xC9})}}),
         "EF4045C9", "HELLO", ProgramKind::Compiled, {}},
        {"AsmPrgm with newlines", calculatorFile({{0x05, "HEX", asmPrgm("EF4045\nC9\n")}}),
         "EF4045C9", "HEX", ProgramKind::Hex, {}},
        {"older header form", calculatorFile({{0x05, "OLD", compiled({0xC9}), 0x0B}}), "C9", "OLD",
         ProgramKind::Compiled, {}},
        {"theta in the name", calculatorFile({{0x06, "A[1", compiled({0xC9})}}), "C9",
         "A\u03B81", ProgramKind::Compiled, {}},
        {"old End lines", calculatorFile({{0x05, "OLD", asmPrgm("C9\n\xD4\n0000\n\xD4")}}), "C9",
         "OLD", ProgramKind::Hex,
         {"the old End, 0000, End lines at the end of OLD were left out: they are not code"}},
        {"old End lines, no first newline", calculatorFile({{0x05, "OLD", asmPrgm("C9\xD4\n0000\n\xD4")}}),
         "C9", "OLD", ProgramKind::Hex,
         {"the old End, 0000, End lines at the end of OLD were left out: they are not code"}},
        {"group", calculatorFile({{0x00, "X", Bytes(9, 0x00)},
                                  {0x05, "BASIC", {0xDE, 0x2A}},
                                  {0x05, "FIRST", asmPrgm("C9")},
                                  {0x06, "SECOND", compiled({0x00})}}),
         "C9", "FIRST", ProgramKind::Hex,
         {"the file holds 4 variables; opened the first assembly program, FIRST (variable 3)"}},
    };
    for (const Case& c : cases) {
        const ReadResult result = read(c.file);
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.problem;
        EXPECT_EQ(result.program.digits, c.digits) << c.what;
        EXPECT_EQ(result.program.name, c.name) << c.what;
        EXPECT_EQ(result.program.kind, c.kind) << c.what;
        EXPECT_EQ(result.program.notes, c.notes) << c.what;
    }
}

TEST(ProgramFile, ExecutionLimitWarning)
{
    // The warning counts bytes beyond 8811: 9000 gives 189, and exactly 8811 gives an empty
    // string.
    EXPECT_EQ(MaxExecutableBytes, 8811u);
    EXPECT_EQ(executionLimitWarning(8811), "");
    EXPECT_EQ(executionLimitWarning(8812),
              "1 byte of code run past C000h, where the calculator stops executing");
    EXPECT_EQ(executionLimitWarning(9000),
              "189 bytes of code run past C000h, where the calculator stops executing");
}

TEST(ProgramName, ValidityAndNamesFromFileNames)
{
    for (const char* name : {"A", "HELLO", "A1234567", "Z9"})
        EXPECT_TRUE(isValidName(name)) << name;
    // Valid names are 1 to 8 ASCII upper-case letters or digits, starting with a letter. The UTF-8
    // bytes of θ fail.
    for (const char* name : {"", "1A", "hello", "ABCDEFGHI", "A B", "A-B", "A\xCE\xB8"})
        EXPECT_FALSE(isValidName(name)) << name;

    struct Case {
        const char* fileName;
        const char* name;
    };
    // A name drops the directory (after / or \) and the part after the last dot, though a leading
    // dot is not taken as an extension. It keeps only ASCII letters and digits, skips leading
    // digits, upper-cases and cuts to 8. So archive.tar.gz gives ARCHIVET, 2048game gives GAME,
    // and no letter left gives an empty string.
    const Case cases[] = {
        {"hello.8xp", "HELLO"},
        {"/home/me/games/my-prog2.8xp", "MYPROG2"},
        {"C:\\calc\\tetris.hex", "TETRIS"},
        {"2048game.8xp", "GAME"},
        {"averyverylongname.8xp", "AVERYVER"},
        {"archive.tar.gz", "ARCHIVET"},
        {".hidden", "HIDDEN"},
        {"1234.8xp", ""},
        {"\xC3\xA9t\xC3\xA9.8xp", "T"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nameFromFileName(c.fileName), c.name) << c.fileName;
        const std::string made = nameFromFileName(c.fileName);
        // Any non-empty name made from a file name must itself pass isValidName.
        EXPECT_TRUE(made.empty() || isValidName(made)) << c.fileName;
    }
}

} // namespace
} // namespace quorvel::files
