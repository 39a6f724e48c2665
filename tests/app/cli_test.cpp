/*
 * Runs a copy of the built quorvel-cli executable in a fresh temporary folder beside its two CSV
 * data files, and checks its standard output, standard error and exit code. CliFolder sets the
 * folder up for one test and removes it afterwards; run feeds arguments and standard input to the
 * copy through runProcess. The tests cover turning hex into numbered listing lines, decoding and
 * encoding one instruction, search, argument errors, and missing or malformed data files. Exit
 * code 0 means success, 1 means bad input, and 2 means a usage or data-file problem.
 */
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing_support::runProcess;

// A small command table in the six-column quoted CSV the tool reads, with CRLF line ends: the
// instruction text, its size in bytes, then byte columns in which XX and YY stand for operand
// bytes. Two rows share CB, so decoding CB00 is ambiguous.
constexpr const char* Commands =
    "\"nop\",\"1\",\"00\",\"\",\"\",\"\"\r\n"
    "\"ret\",\"1\",\"C9\",\"\",\"\",\"\"\r\n"
    "\"ld a,xx\",\"2\",\"3E\",\"XX\",\"\",\"\"\r\n"
    "\"ld hl,yyxx\",\"3\",\"21\",\"XX\",\"YY\",\"\"\r\n"
    "\"b_call(yyxx)\",\"3\",\"EF\",\"XX\",\"YY\",\"\"\r\n"
    "\"set xx\",\"2\",\"CB\",\"XX\",\"\",\"\"\r\n"
    "\"rlc b\",\"2\",\"CB\",\"00\",\"\",\"\"\r\n";
// Maps entry point names to addresses. Listing lines show b_call operands by these names, while
// decode shows the raw address.
constexpr const char* Entries = "\"_ClrLCDFull\",\"4540h\"\r\n\"_GetKey\",\"4972h\"\r\n";

// A folder holding a copy of quorvel-cli and, unless told otherwise, its data files.
class CliFolder {
public:
    // The folder name holds the process id and the test's own name, so concurrent runs don't
    // collide. A null table pointer leaves that data file out.
    explicit CliFolder(const std::string& name, const char* commands = Commands,
                       const char* entries = Entries)
        : folder_(fs::temp_directory_path() / ("quorvel-cli-" + std::to_string(getpid()) + "-" + name))
    {
        // Clears whatever an earlier run left in the folder.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The tool reports a data file missing when it is not in this folder, so the executable is
        // copied in beside them.
        fs::copy_file(QUORVEL_CLI, folder_ / "quorvel-cli");
        if (commands)
            std::ofstream(folder_ / "z80new2.txt", std::ios::binary) << commands;
        if (entries)
            std::ofstream(folder_ / "entrydb.txt", std::ios::binary) << entries;
    }
    ~CliFolder() { fs::remove_all(folder_); }

    testing_support::ProcessResult run(const std::vector<std::string>& arguments,
                                       const std::string& input = {}) const
    {
        return runProcess((folder_ / "quorvel-cli").string(), arguments, input);
    }
    fs::path path(const std::string& name) const { return folder_ / name; }

private:
    fs::path folder_;
};

TEST(Cli, DecompilesStandardInputIgnoringBlanksAndLineBreaks)
{
    const CliFolder cli("decompile");
    // Spaces and mixed line breaks are skipped and hex case does not matter. Lines are numbered
    // from 1, addresses start at 9D95, and each address advances by the instruction's size.
    const auto result = cli.run({"decompile"}, "ef 4045\r\nEF7249 3e0a\nc9\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "1\t9D95:\tb_call(_ClrLCDFull)\tEF4045\n"
                          "2\t9D98:\tb_call(_GetKey)\tEF7249\n"
                          "3\t9D9B:\tld a,0Ah\t3E0A\n"
                          "4\t9D9D:\tret\tC9\n");
    EXPECT_EQ(result.err, "");

    std::ofstream(cli.path("prog.hex")) << "00C9";
    EXPECT_EQ(cli.run({"decompile", cli.path("prog.hex").string()}).out,
              "1\t9D95:\tnop\t00\n2\t9D96:\tret\tC9\n");
    // A dash reads standard input, the same as giving no file.
    EXPECT_EQ(cli.run({"decompile", "-"}, "00").out, "1\t9D95:\tnop\t00\n");
}

TEST(Cli, DecompileFailureNamesTheByteAndPrintsNothing)
{
    const CliFolder cli("decompile-fail");
    // The byte FF at zero-based index 3 matches no command, so nothing is printed, and the error
    // names that index and the bytes from there on.
    auto result = cli.run({"decompile"}, "00C9FF3E01");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("byte 3"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("FF3E01"), std::string::npos) << result.err;

    result = cli.run({"decompile"}, "00 G0");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("'G' is not a hex digit"), std::string::npos) << result.err;

    // A trailing unpaired digit is dropped with a warning on standard error, and the run still
    // succeeds.
    result = cli.run({"decompile"}, "00C");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "1\t9D95:\tnop\t00\n");
    EXPECT_NE(result.err.find("ignored"), std::string::npos);
}

TEST(Cli, DecodesAndEncodesOneInstruction)
{
    const CliFolder cli("lookups");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string out;
        std::string errPart;
    };
    // encode joins its words into one instruction and needs upper-case hex in the operand. search
    // is case-sensitive. decode takes exactly one hex argument. Usage errors exit with 2.
    const Case cases[] = {
        {{"decode", "3E0A"}, 0, "ld a,0Ah\n", ""},
        {{"decode", "EF4045"}, 0, "b_call(4540h)\n", ""},
        {{"decode", "CB00"}, 1, "", "ambiguous"},
        {{"decode", "FF"}, 1, "", "no command matches FF"},
        {{"encode", "ld a,3Fh"}, 0, "3E3F\n", ""},
        {{"encode", "ld", "hl,1234h"}, 0, "213412\n", ""},
        {{"encode", "b_call(4540h)"}, 0, "EF4045\n", ""},
        {{"encode", "ld a,3fh"}, 1, "", "Sorry! OP Code Not Found!"},
        {{"search", "ld"}, 0, "ld a,xx\t3EXX\nld hl,yyxx\t21XXYY\n", ""},
        {{"search", "LD"}, 0, "", ""},
        {{"decode"}, 2, "", "Try 'quorvel-cli --help'"},
        {{"decode", "00", "00"}, 2, "", "one HEX"},
        {{"encode"}, 2, "", "COMMAND"},
        {{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
        {{}, 2, "", "no command given"},
        {{"--version"}, 0, "quorvel-cli 0.1.1\n", ""},
    };
    for (const Case& c : cases) {
        const auto result = cli.run(c.arguments);
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(result.exitCode, c.exitCode) << shown << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << shown;
        EXPECT_NE(result.err.find(c.errPart), std::string::npos) << shown << ": " << result.err;
    }
    // search with no term lists all seven table rows.
    const auto all = cli.run({"search"});
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 7);
    EXPECT_NE(cli.run({"--help"}).out.find("decompile [FILE]"), std::string::npos);
}

TEST(Cli, MissingOrBrokenDataFilesAreNamed)
{
    // Without entrydb.txt, turning hex into listing lines fails with exit code 2.
    const CliFolder noEntries("no-entries", Commands, nullptr);
    auto result = noEntries.run({"decompile"}, "00");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("entrydb.txt is missing"), std::string::npos) << result.err;
    EXPECT_EQ(noEntries.run({"decode", "00"}).exitCode, 0); // decoding needs only the commands

    const CliFolder noCommands("no-commands", nullptr);
    result = noCommands.run({"encode", "nop"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("z80new2.txt is missing"), std::string::npos) << result.err;

    const CliFolder broken("broken", "\"nop\",\"1\",\"00\"\r\n");
    result = broken.run({"search"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("z80new2.txt, line 2: the file ends inside a record"),
              std::string::npos)
        << result.err;

    // A size that is not a number is reported by its row.
    const CliFolder badSize("bad-size", "\"nop\",\"one\",\"00\",\"\",\"\",\"\"\r\n");
    result = badSize.run({"decode", "00"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("row 1"), std::string::npos) << result.err;
}

} // namespace
} // namespace quorvel
