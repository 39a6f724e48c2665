/*
 * Runs quorvel-cli as a child process against small command and entry tables, and checks its exit
 * status, standard output and standard error. Helpers build the input files. calculatorFile packs
 * digits through the library's writer, while variable and container build calculator files byte by
 * byte for kinds the writer does not make. Each TEST makes its own SmallTablesCli folder, writes
 * inputs into it with write, runs the tool with run and reads results back with read or path. Most
 * tests loop over a table of cases. They match expected text as a substring, so only the part a
 * case names is pinned down.
 */
#include "files/program_file.h"
#include "support/cli_folder.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing_support::runProcess;

// Nine CR LF ended records, each with six quoted fields: the text, a byte count and up to four
// bytes, where XX and YY stand for operand bytes. As the encode cases show, ld hl,1234h gives
// 213412: XX takes the low byte 34 and YY the high byte 12. set xx and rlc b both match CB 00,
// which gives the ambiguous case. EXX keeps its upper-case spelling to test that form.
constexpr const char* Commands =
    "\"nop\",\"1\",\"00\",\"\",\"\",\"\"\r\n"
    "\"ret\",\"1\",\"C9\",\"\",\"\",\"\"\r\n"
    "\"ld a,xx\",\"2\",\"3E\",\"XX\",\"\",\"\"\r\n"
    "\"ld hl,yyxx\",\"3\",\"21\",\"XX\",\"YY\",\"\"\r\n"
    "\"ld (ix+xx),0FFH\",\"4\",\"DD\",\"36\",\"XX\",\"FF\"\r\n"
    "\"b_call(yyxx)\",\"3\",\"EF\",\"XX\",\"YY\",\"\"\r\n"
    "\"set xx\",\"2\",\"CB\",\"XX\",\"\",\"\"\r\n"
    "\"rlc b\",\"2\",\"CB\",\"00\",\"\",\"\"\r\n"
    "\"EXX\",\"1\",\"D9\",\"\",\"\",\"\"\r\n";
constexpr const char* Entries = "\"_ClrLCDFull\",\"4540h\"\r\n\"_GetKey\",\"4972h\"\r\n";

// Copies raw bytes into a std::string unchanged, including zero bytes, so they can be written as a
// file's contents.
std::string bytesOf(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// EXPECT_TRUE only records a failure and goes on, so a failed write still returns the result's
// bytes and lets the calling test report its own mismatches too.
std::string calculatorFile(const std::string& digits, const std::string& name, files::ProgramKind kind)
{
    const files::WriteResult file = files::writeProgram(digits, name, kind);
    EXPECT_TRUE(file.ok()) << file.problem;
    return bytesOf(file.bytes);
}

// A program variable of a calculator file as a string of bytes, for files the
// writer does not make (TI-BASIC, groups).
std::string variable(std::uint8_t type, std::string name, const std::string& tokens)
{
    // Pads a shorter name with zero bytes, or cuts a longer one, to exactly 8 bytes.
    name.resize(8, '\0');
    // Two bytes, low byte first: word(6) gives 06 00. Only the low 16 bits survive, because value
    // >> 8 is cast to char.
    const auto word = [](std::size_t value) {
        return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    };
    // Token data of 4 bytes is stored with 6 in each length word and 4 in the count word just
    // before the tokens. The 2 extra bytes are that count word.
    return word(0x0D) + word(tokens.size() + 2) + static_cast<char>(type) + name +
           std::string(2, '\0') + word(tokens.size() + 2) + word(tokens.size()) + tokens;
}

// Wraps the variable bytes in a calculator file: a fixed header, a length word, the variables and
// a 16-bit sum of the variable bytes.
std::string container(const std::string& variables)
{
    // Starts with the same leading bytes that the pack case expects at the start of a packed file.
    std::string file = "**TI83F*\x1A\x0A";
    // Zero padding brings the header to 0x35 bytes, so the length word always starts at that
    // offset.
    file.resize(0x35, '\0');
    file += static_cast<char>(variables.size() & 0xFF);
    file += static_cast<char>(variables.size() >> 8);
    file += variables;
    // The sum covers only the variable bytes, not the header. Only its low 16 bits are stored, low
    // byte first.
    std::size_t sum = 0;
    for (unsigned char c : variables)
        sum += c;
    file += static_cast<char>(sum & 0xFF);
    file += static_cast<char>((sum >> 8) & 0xFF);
    return file;
}

// quorvel-cli with the small tables above (or the ones given; nullptr: none).
struct SmallTablesCli : testing_support::CliFolder {
    // Defaults to both tables above. Passing nullptr for either one makes the folder lack that
    // data file, which the last test relies on.
    explicit SmallTablesCli(const char* commands = Commands, const char* entries = Entries)
        : CliFolder(commands, entries)
    {
    }
};

// Allows only newline and the characters 20h to 7Eh. Tabs and control bytes therefore fail, so
// standard error must show odd input bytes escaped, as in <1Bh>.
bool isPrintableText(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7F); });
}

// Covers every command, the input errors shared by all of them, and usage. The files each case
// needs are written first.
TEST(Cli, Commands)
{
    const SmallTablesCli cli;
    // Hex text that starts with a three-byte mark and uses CR LF line ends must still list as nop
    // and ret.
    cli.write("prog.hex", "\xEF\xBB\xBF" "00\r\nC9\r\n");
    cli.write("odd.hex", "00C");
    cli.write("hello.8xp", calculatorFile("EF4045C9", "HELLO", files::ProgramKind::Compiled));
    cli.write("hex.8xp", container(variable(0x05, "HEX", "\xBB\x6C" "3E0A\x3F" "C9\x3F\xD4\x3F" "0000\x3F\xD4")));
    cli.write("group.8xg", container(variable(0x05, "BASIC", "\xDE\x2A") +
                                     variable(0x06, "ASM", std::string("\xBB\x6D\x00", 3))));
    cli.write("basic.8xp", container(variable(0x05, "BASIC", "\xDE\x2A\x48\x2A")));
    // Flips the lowest bit of the file's last byte, so the file no longer matches its checksum.
    std::string checksum = calculatorFile("C9", "A", files::ProgramKind::Compiled);
    checksum.back() ^= 1;
    cli.write("checksum.8xp", checksum);
    // The comma operator first creates the empty file and then yields its path for resize_file.
    // The file ends one byte over MaxFileSize, which is 8388609 bytes in the expected message.
    fs::resize_file((cli.write("big.hex", ""), cli.path("big.hex")), files::MaxFileSize + 1);
    cli.write("1234.8xp", "");
    cli.write("cut.hex", "00EF72");
    mkfifo(cli.path("pipe.hex").c_str(), 0600); // no writer: reading it would wait for good

    // Each case gives the arguments, the text fed to standard input, the exit status, and a part
    // each of standard output and standard error. An empty part matches anything, because find("")
    // returns 0.
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int exitCode;
        std::string out; // a part of standard output
        std::string err; // a part of standard error
    };
    const Case cases[] = {
        // decompile: hex text from standard input or a file, and .8xp files
        {{"decompile"}, "ef 4045\r\nEF7249 3e0a\nc9\n", 0,
         "1\t9D95:\tb_call(_ClrLCDFull)\tEF4045\n2\t9D98:\tb_call(_GetKey)\tEF7249\n"
         "3\t9D9B:\tld a,0Ah\t3E0A\n4\t9D9D:\tret\tC9\n", ""},
        {{"decompile", "@prog.hex"}, "", 0, "1\t9D95:\tnop\t00\n2\t9D96:\tret\tC9\n", ""},
        {{"decompile", "-"}, "00", 0, "1\t9D95:\tnop\t00\n", ""},
        {{"decompile"}, "00C", 0, "1\t9D95:\tnop\t00\n",
         "quorvel-cli: the last digit, C, has no partner and is ignored\n"},
        {{"decompile", "@odd.hex"}, "", 0, "nop", "odd.hex: the last digit, C, has no partner"},
        {{"decompile"}, std::string(2 * 25194, '0') + "C93E0A00", 0, "25195\tFFFF:\tret\tC9\n25196\t\tld a,0Ah\t3E0A\n25197\t\tnop\t00\n",
         "warning: standard input: from line 25196 on, the program runs past FFFFh"},
        // an input without a whole byte, the same for every command
        {{"decompile"}, " \n", 1, "", "standard input: is empty: it holds no hex digits\n"},
        {{"decompile"}, "0", 1, "", "standard input: has an odd number of hex digits (1)"},
        {{"unpack", "-"}, "", 1, "", "standard input: is empty: it holds no hex digits\n"},
        {{"pack", "--name", "A", "-"}, "", 1, "", "standard input: is empty: it holds no hex digits\n"},
        {{"decompile"}, "00 G0", 1, "", "line 1, column 4: 'G' is not a hex digit"},
        {{"decompile"}, "00\n\x01", 1, "", "line 2, column 1: byte 01h is not a hex digit"},
        {{"decompile", "@hello.8xp"}, "", 0, "1\t9D95:\tb_call(_ClrLCDFull)\tEF4045\n2\t9D98:\tret\tC9\n", ""},
        {{"decompile", "@hex.8xp"}, "", 0, "1\t9D95:\tld a,0Ah\t3E0A\n2\t9D97:\tret\tC9\n",
         "hex.8xp: the old End, 0000, End lines at the end of HEX were left out"},
        {{"decompile", "@group.8xg"}, "", 0, "1\t9D95:\tnop\t00\n",
         "group.8xg: the file holds 2 variables; opened the first assembly program, ASM (variable 2)"},
        {{"decompile", "@basic.8xp"}, "", 1, "", "basic.8xp: BASIC is a TI-BASIC program, not machine code"},
        {{"decompile", "@checksum.8xp"}, "", 1, "", "checksum.8xp: has a checksum that does not match"},
        {{"decompile", "@missing.hex"}, "", 2, "", "missing.hex: no such file"},
        {{"decompile", "@"}, "", 2, "", "it is a folder"},
        {{"decompile", "@big.hex"}, "", 1, "", "big.hex: it is 8388609 bytes, larger than any calculator program"},
        {{"decompile", "/dev/zero"}, "", 2, "", "cannot read /dev/zero: it is a device, not a file; only files are read\n"},
        {{"unpack", "@pipe.hex"}, "", 2, "", "pipe.hex: it is a FIFO (a named pipe), not a file; only files are read\n"},
        {{"pack", "--name", "A", "/dev/urandom"}, "", 2, "", "/dev/urandom: it is a device, not a file"},
        {{"decompile"}, std::string(files::MaxFileSize + 1, '0'), 1, "",
         "standard input: is larger than any calculator program"},
        {{"decompile", "a", "b"}, "", 2, "", "at most one FILE"},
        // unpack
        {{"unpack", "@hello.8xp"}, "", 0, "EF4045C9\n", ""},
        {{"unpack", "@hex.8xp"}, "", 0, "3E0AC9\n", "were left out"},
        {{"unpack", "-"}, "c9 00", 0, "C900\n", ""},
        {{"unpack", "@odd.hex"}, "", 1, "", "odd.hex: has an odd number of hex digits (3)"},
        {{"unpack", "@1234.8xp"}, "", 1, "", "1234.8xp: is empty"},
        {{"unpack"}, "", 2, "", "unpack takes one FILE"},
        {{"unpack", "--var", "asm", "@group.8xg"}, "", 0, "00\n", ""},
        {{"unpack", "@group.8xg", "--var", "GAME"}, "", 1, "",
         "group.8xg: holds no assembly program named GAME; its assembly program is ASM"},
        {{"unpack", "--var", "ASM", "@prog.hex"}, "", 1, "", "--var picks a program of a TI-83 Plus file"},
        {{"unpack", "@group.8xg", "--var"}, "", 2, "", "--var needs a value"},
        {{"unpack", "-"}, std::string(2 * 8813, 'C'), 0, "CCCC",
         "warning: 2 bytes of code run past C000h, where the calculator stops executing"},
        // pack
        {{"pack", "--name", "A", "-"}, "C9", 0, "**TI83F*\x1A\x0A", ""},
        {{"pack", "--name", "9LIVES", "-"}, "C9", 2, "",
         "'9LIVES' is not a program name: use 1 to 8 letters and digits, starting with a letter"},
        {{"pack", "-o", "@1234.8xp", "-"}, "C9", 2, "", "give --name NAME"},
        {{"pack", "-"}, "C9", 2, "", "give --name NAME"},
        {{"pack", "--name", "A", "-"}, "C9C", 1, "", "odd number of hex digits (3)"},
        {{"pack", "--name", "A", "-"}, std::string(2 * 8812, '0'), 0, "**TI83F*",
         "warning: 1 byte of code run past C000h, where the calculator stops executing"},
        {{"pack", "-o", "@no-such-folder/x.8xp", "-"}, "C9", 1, "", "cannot write"},
        {{"pack", "--name", "A", "-"}, std::string(2 * 25196, '0'), 1, "",
         "standard input: the program is 25196 bytes: from 9D95h it runs 1 byte past FFFFh, the end of the "
         "calculator's memory (at most 25195 bytes fit)\n"},
        {{"pack", "-o", "@fits.hex", "-"}, std::string(2 * 25196, '0'), 0, "", ""}, // hex text is no calculator file
        {{"pack", "--fast", "-"}, "C9", 2, "", "pack has no option '--fast'"},
        {{"pack", "-o"}, "", 2, "", "-o needs a value"},
        {{"pack", "a", "b"}, "", 2, "", "pack takes one FILE"},
        {{"pack"}, "", 2, "", "pack needs a FILE"},
        // decode, encode, search
        {{"decode", "3E0A"}, "", 0, "ld a,0Ah\n", ""},
        {{"decode", "3e0a"}, "", 0, "ld a,0Ah\n", ""},
        {{"decode", "EF4045"}, "", 0, "b_call(4540h)\n", ""},
        {{"decode", "CB00"}, "", 1, "", "ambiguous"},
        {{"decode", "FF"}, "", 1, "", "quorvel-cli: FF is not an instruction\n"},
        {{"decode", "3E"}, "", 1, "", "quorvel-cli: ld a,xx is cut short: 1 byte missing\n"},
        {{"decode", "dd36"}, "", 1, "", "quorvel-cli: ld (ix+xx),0FFH is cut short: 2 bytes missing\n"},
        {{"decode", "3E0A00"}, "", 1, "", "quorvel-cli: 3E 0A 00 is not an instruction\n"},
        {{"decode", "3E0"}, "", 1, "", "no command matches 3E0"},
        {{"decode", "\x01\xFF"}, "", 1, "", "no command matches <01h><FFh>"},
        {{"encode", "ld a,3Fh"}, "", 0, "3E3F\n", ""},
        {{"encode", "ld", "hl,1234h"}, "", 0, "213412\n", ""},
        {{"encode", "b_call(4540h)"}, "", 0, "EF4045\n", ""},
        {{"encode", "ld a,zork"}, "", 1, "", "no command of the table and no instruction: 'zork' is not defined"},
        {{"encode", "ld a,xx"}, "", 1, "", "ld a,xx needs its operand in hex digits and h, e.g. ld a,0Ah"},
        {{"encode", "ld (ix+xx),0FFH"}, "", 1, "", "e.g. ld (ix+0Ah),0FFH"},
        {{"encode", "ld hl,yyxx"}, "", 1, "", "e.g. ld hl,1234h"},
        {{"encode", "b_call(yyxx)"}, "", 1, "", "e.g. b_call(1234h)"},
        {{"encode", "EXX"}, "", 0, "D9\n", ""}, // the table's own spelling: no placeholder
        {{"search", "ld"}, "", 0, "ld a,xx\t3EXX\nld hl,yyxx\t21XXYY\nld (ix+xx),0FFH\tDD36XXFF\n", ""},
        {{"search", "LD"}, "", 1, "", ""},
        // usage
        {{"decode"}, "", 2, "", "Try 'quorvel-cli --help'"},
        {{"decode", "00", "00"}, "", 2, "", "one HEX"},
        {{"encode"}, "", 2, "", "COMMAND"},
        {{"frobnicate"}, "", 2, "", "unknown command 'frobnicate'"},
        {{"\x1B[31m"}, "", 2, "", "unknown command '<1Bh>[31m'"},
        {{}, "", 2, "", "no command given"},
        {{"--version"}, "", 0, "quorvel-cli 0.1.1\n", ""},
        {{"--help"}, "", 0, "unpack FILE", ""},
        {{"--help"}, "", 0, "pack [--hex] [--name NAME] [-o OUT] FILE", ""},
        // The synopses the option tables make: alternatives, repeats, an option
        // of use only with another, a second line, and where descriptions start.
        {{"--help"}, "", 0, "  decompile [FILE]   list the hex program in FILE", ""},
        {{"--help"}, "", 0, "  source [--marks MARKS] [FILE]\n                     the program as assembler source", ""},
        {{"--help"}, "", 0,
         "  assemble [--hex|--bin] [--name NAME] [-o OUT] [--listing] [-I DIR]... [-D NAME[=VALUE]]...\n"
         "           [--dialect ti|pasmo] FILE\n                     assemble TI-83 Plus",
         ""},
        {{"--help"}, "", 0,
         "  run [--keys LIST] [--seconds S] [--var NAME=VALUE] [--screen OUT.png [--scale N]]\n"
         "      [--text] [--trace] FILE\n                     run the program",
         ""},
        {{"--help"}, "", 0, "  --help             show this help\n  --version          show the version\n\n", ""},
        {{"--help"}, "", 0, "Exit status: 0 done, 1", ""},
    };
    // The arguments are joined with spaces only to label a failing case. They are passed to the
    // tool as separate arguments.
    for (const Case& c : cases) {
        const auto result = cli.run(c.arguments, c.input);
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        EXPECT_EQ(result.exitCode, c.exitCode) << shown << ": " << result.err;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << shown << ": " << result.out;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << shown << ": " << result.err;
        // A command that fails must print nothing at all on standard output, not a partial
        // listing.
        if (c.exitCode != 0) {
            EXPECT_EQ(result.out, "") << shown; // a failure lists nothing
        }
        // Standard error is checked for printable text in every case, including the ones that feed
        // control bytes or bytes such as 01h and FFh.
        EXPECT_TRUE(isPrintableText(result.err)) << shown << ": " << result.err;
    }
    // search with no pattern lists every command of the table, one per line. That is the 9 records
    // of Commands.
    const std::string all = cli.run({"search"}).out;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 9);
}

// A program the walk cannot list whole (a string or a sprite after the code)
// is listed all the same: each byte that starts no instruction is a data
// line, and the walk goes on at the next byte.
TEST(Cli, DecompileListsBytesThatStartNoInstructionAsData)
{
    // Every case ends with status 1 but still prints a listing. In that listing, each byte that
    // starts no instruction becomes a db line and the walk resumes at the following byte.
    const SmallTablesCli cli;
    cli.write("cut.hex", "00EF72");
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        std::string out;
        std::string err;
    } cases[] = {
        {{"decompile"}, "00C9FF3E01",
         "1\t9D95:\tnop\t00\n2\t9D96:\tret\tC9\n3\t9D97:\tdb FFh\tFF\n4\t9D98:\tld a,01h\t3E01\n",
         "quorvel-cli: standard input: byte 3 (digits FF3E01): FF is not an instruction; listed as data (db); "
         "'quorvel-cli source' separates code from data\n"},
        {{"decompile", "@cut.hex"}, "", "1\t9D95:\tnop\t00\n2\t9D96:\tdb EFh\tEF\n3\t9D97:\tdb 72h\t72\n",
         "cut.hex: byte 2 (digits EF72): b_call(yyxx) is cut short: 1 byte missing; listed as data (db), with 1 "
         "more byte that starts no instruction; "},
        {{"decompile"}, "00CB", "2\t9D96:\tdb CBh\tCB\n",
         "byte 2 (digits CB): CB starts a command that is cut short: at least 1 byte missing; listed as data"},
        {{"decompile"}, "CB00FFFF", "1\t9D95:\tdb CBh\tCB\n2\t9D96:\tnop\t00\n3\t9D97:\tdb FFh\tFF\n",
         "byte 1 (digits CB00FFFF): CB 00 is more than one command; listed as data (db), with 2 more bytes"},
    };
    for (const auto& c : cases) {
        const auto result = cli.run(c.arguments, c.input);
        EXPECT_EQ(result.exitCode, 1) << c.input;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
}

TEST(Cli, PackThenUnpackAndDecompileGiveTheProgramBack)
{
    const SmallTablesCli cli;
    // The spacing and case of prog.hex differ from this string. The digits read back must still
    // equal it exactly, as upper-case hex with no gaps.
    const std::string digits = "EF4045EF72493E0A21341200C9";
    cli.write("prog.hex", "ef4045 EF7249\n3E0A 213412\n00\nc9\n");
    const std::string listing = cli.run({"decompile", "@prog.hex"}).out;
    ASSERT_NE(listing, "");

    struct Case {
        std::vector<std::string> arguments;
        std::string file;
        std::string name;
        files::ProgramKind kind;
    };
    // Without --name, the program name comes from the output file's name in upper case: game2.8xp
    // gives GAME2 and again.8xp gives AGAIN. An explicit --name wins over the file name.
    const Case cases[] = {
        {{"pack", "-o", "@game2.8xp", "@prog.hex"}, "game2.8xp", "GAME2", files::ProgramKind::Compiled},
        {{"pack", "--hex", "-o", "@hexprog.8xp", "@prog.hex"}, "hexprog.8xp", "HEXPROG",
         files::ProgramKind::Hex},
        {{"pack", "--name", "OTHER", "-o", "@named.8xp", "@prog.hex"}, "named.8xp", "OTHER",
         files::ProgramKind::Compiled},
        // from a .8xp: repacked as the other kind
        {{"pack", "--hex", "-o", "@again.8xp", "@game2.8xp"}, "again.8xp", "AGAIN", files::ProgramKind::Hex},
    };
    for (const Case& c : cases) {
        const auto packed = cli.run(c.arguments);
        ASSERT_EQ(packed.exitCode, 0) << c.file << ": " << packed.err;
        EXPECT_EQ(packed.out, "");
        // The packed file is checked through the library's own reader, not only through the tool,
        // so the file's format is tested directly.
        const files::ReadResult read = files::readProgram(cli.read(c.file));
        ASSERT_TRUE(read.ok()) << read.problem;
        EXPECT_EQ(read.program.digits, digits) << c.file;
        EXPECT_EQ(read.program.name, c.name) << c.file;
        EXPECT_EQ(read.program.kind, c.kind) << c.file;
        EXPECT_EQ(cli.run({"unpack", "@" + c.file}).out, digits + "\n") << c.file;
        EXPECT_EQ(cli.run({"decompile", "@" + c.file}).out, listing) << c.file;
    }

    // Standard output holds the same file; an existing file is replaced whole,
    // and no temporary file is left beside it.
    EXPECT_EQ(cli.run({"pack", "--name", "GAME2", "@prog.hex"}).out, cli.read("game2.8xp"));
    // A 5000-byte file is overwritten by a much shorter program. It must then read back as only
    // C9, with no old bytes left past the new end.
    cli.write("old.8xp", std::string(5000, 'x'));
    ASSERT_EQ(cli.run({"pack", "-o", "@old.8xp", "-"}, "C9").exitCode, 0);
    EXPECT_EQ(files::readProgram(cli.read("old.8xp")).program.digits, "C9");
    // After the packs, no file whose name starts with a dot may remain in the folder.
    for (const auto& entry : fs::directory_iterator(cli.path("")))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

// A file of hex text is read in chunks (of 64 KiB), twice; standard input is
// read whole. Both must give the same listing and messages, with instructions,
// CR LF pairs and failures falling on the chunks' edges.
TEST(Cli, DecompilesAFileInChunksAsItDoesStandardInput)
{
    const SmallTablesCli cli;
    // Seven instructions of 1 to 4 bytes in mixed case. They are joined with gaps chosen by (i / 7
    // + i) % 8, so that the gaps shift against the instructions on each round.
    static const char* const Instructions[] = {"00", "c9", "3E0A", "213412", "DD3605ff", "EF4045", "ef7249"};
    static const char* const Gaps[] = {"", " ", "\r\n", "", "\n", "\r", "\t", ""};
    const std::string mark = "\xEF\xBB\xBF";
    std::string program;
    // The text grows past 300000 characters, so it spans several 64 KiB chunks and many
    // instruction boundaries fall on chunk edges.
    for (std::size_t i = 0; program.size() < 300000; ++i)
        program += std::string(Instructions[i % 7]) + Gaps[(i / 7 + i) % 8];

    struct Case {
        const char* what;
        std::string text;
        int exitCode;
        std::string err; // a part of standard error
        bool listed;     // whether a listing is printed
    };
    // In the chunk-edge case, 65534 zeros are 32767 bytes, so the first ED is byte 32768. Its
    // digits sit at characters 65534 to 65537 and straddle the 65536 boundary.
    const Case cases[] = {
        {"decodes", mark + program, 0, "", true},
        {"unpaired last digit", mark + program + "\r\n3", 0, "the last digit, 3, has no partner", true},
        {"data at the end", program + "DD", 1, "(digits DD): ld (ix+xx),0FFH is cut short: 3 bytes missing", true},
        {"data, then an unpaired digit", program + "FF12345678912", 1,
         "(digits FF123456...): FF is not an instruction; listed as data (db)", true},
        {"data on a chunk's edge", std::string(65534, '0') + "EDED" + program, 1,
         "byte 32768 (digits EDED00C9...): ED is not an instruction; listed as data (db), with 1 more byte", true},
        {"nothing but blanks", std::string(70000, ' ') + "\r\n", 1, "is empty: it holds no hex digits", false},
        {"bad character after a data byte", "00FF" + program + "\nG", 1, "'G' is not a hex digit", false},
        {"bad character past the first chunk", program.substr(0, 70000) + "\xC3" + program, 1,
         "byte C3h is not a hex digit", false},
    };
    for (const Case& c : cases) {
        // The same text is written to a file and also fed through standard input. Only the naming
        // in the messages may differ between the two runs.
        cli.write("prog.hex", c.text);
        const auto file = cli.run({"decompile", "@prog.hex"});
        const auto whole = cli.run({"decompile"}, c.text);
        EXPECT_EQ(file.exitCode, c.exitCode) << c.what << ": " << file.err;
        EXPECT_EQ(file.exitCode, whole.exitCode) << c.what;
        EXPECT_NE(file.err.find(c.err), std::string::npos) << c.what << ": " << file.err;
        // The same messages, the file's own naming the file.
        std::string named = whole.err;
        // Rewrites the messages from standard input as the file's run would word them. The run's
        // own path takes the place of standard input, and a bare last-digit message gains the
        // path.
        const std::string name = "quorvel-cli: " + cli.path("prog.hex").string() + ": ";
        const std::string warning = "quorvel-cli: warning: " + cli.path("prog.hex").string() + ": ";
        const std::pair<std::string, std::string> renamed[] = {{"quorvel-cli: standard input: ", name},
                                                               {"quorvel-cli: the last digit", name + "the last digit"},
                                                               {"quorvel-cli: warning: standard input: ", warning}};
        // The search resumes past the inserted text, so a replacement that contains the searched
        // text can never be matched again and loop forever.
        for (const auto& [from, to] : renamed)
            for (std::size_t at = named.find(from); at != std::string::npos; at = named.find(from, at + to.size()))
                named.replace(at, from.size(), to);
        EXPECT_EQ(file.err, named) << c.what;
        // Compared with EXPECT_TRUE so a mismatch does not print both outputs, which run to
        // megabytes.
        EXPECT_TRUE(file.out == whole.out) << c.what; // not printed: some are 2 MB
        EXPECT_EQ(file.out.empty(), !c.listed) << c.what;
    }
}

// Every command writes through one output that checks each write: a full
// device ends any of them with the system's reason and status 1.
TEST(Cli, EveryCommandReportsStandardOutputThatCannotBeWritten)
{
    // The two extra data files are written for the commands that may read them, such as source, so
    // each command reaches its output stage.
    const SmallTablesCli cli;
    cli.write("prog.hex", "00C9");
    cli.write("ramaddrs.txt", "\"plotSScreen\",\"9340h\"\r\n");
    cli.write("iyflags.txt", "\"textFlags\",\"5\",\"textInverse\",\"3\"\r\n");
    const std::vector<std::string> cases[] = {
        {"decompile", "@prog.hex"}, {"decode", "00"}, {"encode", "nop"},       {"search", "n"},
        {"unpack", "@prog.hex"},    {"pack", "--name", "A", "@prog.hex"},      {"source", "@prog.hex"},
        {"--help"},                 {"--version"},
    };
    // The arguments are taken by copy so each case's @ names can be turned into full paths. The
    // shell below runs the tool directly and does no @ rewriting.
    for (std::vector<std::string> arguments : cases) {
        const std::string shown = arguments.front();
        for (std::string& argument : arguments)
            if (argument.starts_with("@"))
                argument = cli.path(argument.substr(1)).string();
        // sh -c runs the command given right after it, with the tool's path as $0 and the case's
        // arguments as $@. The redirect sends the tool's standard output into /dev/full, so every
        // write fails with no space left.
        arguments.insert(arguments.begin(), {"-c", "\"$0\" \"$@\" >/dev/full", cli.path("quorvel-cli").string()});
        const auto result = runProcess("/bin/sh", arguments);
        EXPECT_EQ(result.exitCode, 1) << shown;
        // Demands the exact message, which must appear once with the system's reason, for help and
        // version as well as for the data commands.
        EXPECT_EQ(result.err, "quorvel-cli: cannot write standard output: No space left on device\n") << shown;
    }
}

// Gathers names that start with .qv-. After each case the list must be empty, even when pack
// fails.
std::vector<std::string> temporaryFiles(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".qv-"))
            found.push_back(entry.path().filename().string());
    return found;
}

// pack -o writes through links and into devices, keeps a file's mode and its
// other names, refuses what it must not replace, and leaves nothing behind.
TEST(Cli, PackWritesWithoutLosingAnything)
{
    // Every case packs C9 under the name GAME, so packed is what a successful write must leave in
    // the file.
    const SmallTablesCli cli;
    const std::string packed = calculatorFile("C9", "GAME", files::ProgramKind::Compiled);
    const std::string old = "old contents";
    // Masks the status down to the permission bits, so the mode can be compared with owner_read |
    // owner_write exactly.
    const auto mode = [&](const std::string& name) { return fs::status(cli.path(name)).permissions() & fs::perms::mask; };
    const auto sameFile = [&](const std::string& a, const std::string& b) { return fs::equivalent(cli.path(a), cli.path(b)); };

    // Each case states what to prepare, the -o value, the status and message to expect, and what
    // to check afterwards.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string output; // -o's value; @ names a file in the folder
        int exitCode;
        std::string err; // a part of standard error
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a full device", [] {}, "/dev/full", 1,
         "cannot write /dev/full: No space left on device\n",
         [] { EXPECT_TRUE(fs::is_character_file("/dev/full")); }},
        {"the null device", [] {}, "/dev/null", 0, "", [] { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
        {"a symbolic link, written through",
         [&] { cli.write("real.8xp", old); fs::create_symlink("real.8xp", cli.path("game.8xp")); }, "@game.8xp", 0,
         "game.8xp is a link: written to " + cli.path("real.8xp").string() + ", where it leads\n",
         [&] {
             EXPECT_TRUE(fs::is_symlink(cli.path("game.8xp")));
             EXPECT_EQ(cli.read("real.8xp"), packed);
         }},
        {"a dangling symbolic link makes its target",
         [&] { fs::create_directory(cli.path("sub")); fs::create_symlink("sub/made.8xp", cli.path("game.8xp")); },
         "@game.8xp", 0, "",
         [&] {
             EXPECT_TRUE(fs::is_symlink(cli.path("game.8xp")));
             EXPECT_EQ(cli.read("sub/made.8xp"), packed);
         }},
        {"a read-only file, refused even for root",
         [&] { cli.write("game.8xp", old); fs::permissions(cli.path("game.8xp"), fs::perms::owner_read); },
         "@game.8xp", 1, "game.8xp: is read-only\n", [&] { EXPECT_EQ(cli.read("game.8xp"), old); }},
        {"a private file stays private",
         [&] { cli.write("game.8xp", old); fs::permissions(cli.path("game.8xp"), fs::perms::owner_read | fs::perms::owner_write); },
         "@game.8xp", 0, "",
         [&] {
             EXPECT_EQ(mode("game.8xp"), fs::perms::owner_read | fs::perms::owner_write);
             EXPECT_EQ(cli.read("game.8xp"), packed);
         }},
        {"a hard link is replaced, its other name keeps the old contents",
         [&] { cli.write("game.8xp", std::string(5000, 'x')); fs::create_hard_link(cli.path("game.8xp"), cli.path("other.8xp")); },
         "@game.8xp", 0, "game.8xp had 2 names: this one now holds the new contents, the others keep the old\n",
         [&] {
             EXPECT_FALSE(sameFile("game.8xp", "other.8xp"));
             EXPECT_EQ(cli.read("game.8xp"), packed);
             EXPECT_EQ(cli.read("other.8xp"), std::string(5000, 'x'));
         }},
        {"a FIFO that nothing reads, refused rather than waited on",
         [&] { ASSERT_EQ(mkfifo(cli.path("game.8xp").c_str(), 0644), 0); }, "@game.8xp", 1,
         "game.8xp: it is a FIFO (a named pipe) that nothing reads from\n",
         [&] { EXPECT_TRUE(fs::is_fifo(cli.path("game.8xp"))); }},
        {"a folder", [&] { fs::create_directory(cli.path("game.8xp")); }, "@game.8xp", 1, "game.8xp: it is a folder\n",
         [&] { EXPECT_TRUE(fs::is_directory(cli.path("game.8xp"))); }},
        {"a missing folder", [] {}, "@missing/game.8xp", 1, "missing/game.8xp: no such folder: ", [] {}},
    };
    // Each case starts from a folder without the names the cases use. owner_all comes first so a
    // file left read-only by an earlier case can still be removed. Errors are ignored because most
    // names are absent.
    for (const Case& c : cases) {
        std::error_code ignored;
        for (const char* name : {"game.8xp", "real.8xp", "other.8xp", "sub"}) {
            fs::permissions(cli.path(name), fs::perms::owner_all, ignored);
            fs::remove_all(cli.path(name), ignored);
        }
        c.prepare();
        const auto result = cli.run({"pack", "--name", "GAME", "-o", c.output, "-"}, "C9");
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << c.what << ": " << result.err;
        EXPECT_EQ(result.out, "") << c.what;
        c.check();
        // Checked after every case, including refused ones, so no .qv- temporary file is left in
        // the folder.
        EXPECT_EQ(temporaryFiles(cli.path("")), std::vector<std::string>()) << c.what;
    }

    // -o - is standard output.
    EXPECT_EQ(cli.run({"pack", "--name", "GAME", "-o", "-", "-"}, "C9").out, packed);
}

// The output file's extension decides its form, and says so when that
// overrides an option.
TEST(Cli, PackWritesTheFormTheExtensionNames)
{
    // Every case packs "3e0a c9". An extension of .hex or .TXT gives hex text, and .bin gives the
    // raw bytes with --hex and --name ignored. Any other extension gives a calculator file, as
    // .8xp and .dat show.
    const SmallTablesCli cli;
    struct Case {
        std::vector<std::string> arguments;
        std::string file;
        std::string contents;
        std::string err;
    };
    const Case cases[] = {
        {{"pack", "-o", "@game.hex", "-"}, "game.hex", "3E0AC9\n", ""},
        {{"pack", "--hex", "-o", "@GAME.TXT", "-"}, "GAME.TXT", "3E0AC9\n",
         "writing hex text, as the extension of "},
        {{"pack", "--hex", "--name", "X", "-o", "@game.bin", "-"}, "game.bin", "\x3E\x0A\xC9",
         "; --hex and --name are ignored\n"},
        {{"pack", "--hex", "-o", "@game.8xp", "-"}, "game.8xp", calculatorFile("3E0AC9", "GAME", files::ProgramKind::Hex), ""},
        {{"pack", "-o", "@game.dat", "-"}, "game.dat", calculatorFile("3E0AC9", "GAME", files::ProgramKind::Compiled), ""},
    };
    for (const Case& c : cases) {
        // With no --name, the calculator files get the name GAME from game.8xp and game.dat, which
        // matches what calculatorFile builds for comparison.
        const auto result = cli.run(c.arguments, "3e0a c9");
        EXPECT_EQ(result.exitCode, 0) << c.file << ": " << result.err;
        EXPECT_EQ(cli.read(c.file), c.contents) << c.file;
        // Cases with no expected message must write nothing to standard error. Overriding an
        // option must say so.
        if (c.err.empty())
            EXPECT_EQ(result.err, "") << c.file;
        else
            EXPECT_NE(result.err.find(c.err), std::string::npos) << c.file << ": " << result.err;
    }
}

TEST(Cli, MissingOrBrokenDataFilesAreNamed)
{
    const SmallTablesCli noEntries(Commands, nullptr);
    auto result = noEntries.run({"decompile"}, "00");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("entrydb.txt is missing"), std::string::npos) << result.err;
    EXPECT_EQ(noEntries.run({"decode", "00"}).exitCode, 0); // decoding needs only the commands
    EXPECT_EQ(noEntries.run({"unpack", "-"}, "00").exitCode, 0); // nor do the file commands

    // Without the command table, even encode fails with status 2 and names z80new2.txt.
    const SmallTablesCli noCommands(nullptr);
    result = noCommands.run({"encode", "nop"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("z80new2.txt is missing"), std::string::npos) << result.err;

    const SmallTablesCli broken("\"nop\",\"1\",\"00\"\r\n");
    result = broken.run({"search"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("z80new2.txt, line 2: the file ends inside a record"),
              std::string::npos)
        << result.err;

    // The size field must be a number. The non-numeric "one" makes the tool fail and point at row
    // 1.
    const SmallTablesCli badSize("\"nop\",\"one\",\"00\",\"\",\"\",\"\"\r\n");
    result = badSize.run({"decode", "00"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("row 1"), std::string::npos) << result.err;
}

} // namespace
} // namespace quorvel
