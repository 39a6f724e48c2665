// quorvel-cli source: output, the marks file, input errors and data-file
// errors, run on a copy of quorvel-cli in a folder of its own with copies of
// the data files.

#include "analysis/marks_file.h"
#include "core/executable_folder.h"
#include "data_files/z80_reference.h"
#include "support/cli_folder.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// quorvel-cli with the committed data files that source reads.
struct SourceCli : CliFolder {
    SourceCli() : CliFolder({"z80new2.txt", "entrydb.txt", "ramaddrs.txt", "iyflags.txt"}) {}
};

TEST(CliSource, PrintsTheSourceOfAFileOrStandardInput)
{
    const SourceCli cli;
    writeBinaryFile(cli.path("prog.hex"), "EF4045\r\nC9\r\n");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"source", cli.path("prog.hex").string()}, {"source", "-"}, {"source"}}) {
        const ProcessResult run = cli.run(arguments, "EF4045C9");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("_ClrLCDFull:  equ 4540h\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\tbcall(_ClrLCDFull)\n\tret\n"), std::string::npos);
    }
    // A calculator file, as pack writes it, gives the same source as its hex.
    ASSERT_EQ(cli.run({"pack", "-o", cli.path("HELLO.8xp").string(), cli.path("prog.hex").string()}).exitCode, 0);
    const ProcessResult fromFile = cli.run({"source", cli.path("HELLO.8xp").string()});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, cli.run({"source"}, "EF4045C9").out);

    // A byte that starts no instruction is data, not an error.
    const ProcessResult undefined = cli.run({"source"}, "EDFF");
    EXPECT_EQ(undefined.exitCode, 0) << undefined.err;
    EXPECT_NE(undefined.out.find("\tdb 0EDh,0FFh"), std::string::npos) << undefined.out;
}

TEST(CliSource, RefusesBadInputAndUsage)
{
    const SourceCli cli;
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"source"}, "3E0G", 1, "G"},
        {{"source"}, "3E0", 1, ""},
        {{"source", "a", "b"}, "", 2, "at most one FILE"},
        {{"source", "no-such-file.hex"}, "", 2, "no-such-file.hex"},
    };
    for (const auto& c : cases) {
        const ProcessResult run = cli.run(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.input << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// The source assembles, with pasmo or z80asm, to the AsmComp token and the
// program's bytes; every command that reads a program takes that binary.
TEST(CliSource, CommandsReadTheBinaryAnAssemblerMakesOfTheSource)
{
    const SourceCli cli;
    const std::optional<std::string> pasmo = findProgram("pasmo");
    const std::optional<std::string> z80asm = findProgram("z80asm");
    ASSERT_TRUE(pasmo && z80asm) << "scripts/setup-debian.sh test installs pasmo and z80asm";
    const char* const programs[] = {
        "EF4045C9",                                           // bcall and ret
        "EF4045FDCB05DE210000224B8421A99DEF0A45C9486921003C", // code, then a string it prints
        "EDFFC9",                                             // a byte that starts no instruction
        "0A0D20",                                             // bytes that are line breaks and a blank as text
    };
    for (const std::string digits : programs) {
        writeBinaryFile(cli.path("prog.hex"), digits + "\n");
        const ProcessResult source = cli.run({"source", cli.path("prog.hex").string()});
        ASSERT_EQ(source.exitCode, 0) << source.err;
        writeBinaryFile(cli.path("p.asm"), source.out);
        fs::remove(cli.path("p.bin"));
        fs::remove(cli.path("z.bin"));
        const ProcessResult byPasmo = runProcess(*pasmo, {cli.path("p.asm").string(), cli.path("p.bin").string()});
        ASSERT_EQ(byPasmo.exitCode, 0) << byPasmo.out << byPasmo.err;
        const ProcessResult byZ80asm =
            runProcess(*z80asm, {"-o", cli.path("z.bin").string(), cli.path("p.asm").string()});
        ASSERT_EQ(byZ80asm.exitCode, 0) << byZ80asm.out << byZ80asm.err;
        const std::string binary = readBinaryFile(cli.path("p.bin"));
        EXPECT_EQ(readBinaryFile(cli.path("z.bin")), binary) << digits;
        ASSERT_EQ(binary.substr(0, 2), "\xBB\x6D") << digits;

        fs::remove(cli.path("P.8xp"));
        const ProcessResult pack = cli.run({"pack", "-o", cli.path("P.8xp").string(), cli.path("p.bin").string()});
        ASSERT_EQ(pack.exitCode, 0) << digits << ": " << pack.err;
        EXPECT_TRUE(pack.err.empty()) << pack.err;
        const ProcessResult unpack = cli.run({"unpack", cli.path("P.8xp").string()});
        EXPECT_EQ(unpack.exitCode, 0) << unpack.err;
        EXPECT_EQ(unpack.out, digits + "\n");
        // The file pack writes of the binary, from a file or standard input, is the one it writes of the hex.
        const ProcessResult ofHex =
            cli.run({"pack", "--name", "P", "-o", cli.path("H.8xp").string(), cli.path("prog.hex").string()});
        ASSERT_EQ(ofHex.exitCode, 0) << ofHex.err;
        EXPECT_EQ(readBinaryFile(cli.path("P.8xp")), readBinaryFile(cli.path("H.8xp"))) << digits;
        const ProcessResult fromStandardInput = cli.run({"pack", "--name", "P", "-o", "-", "-"}, binary);
        EXPECT_EQ(fromStandardInput.exitCode, 0) << fromStandardInput.err;
        EXPECT_EQ(fromStandardInput.out, readBinaryFile(cli.path("H.8xp"))) << digits;

        // The other readers see the program the hex holds, from a file and from standard input.
        for (const char* command : {"unpack", "decompile", "source"}) {
            const ProcessResult ofHex = cli.run({command, cli.path("prog.hex").string()});
            const ProcessResult ofBinary = cli.run({command, cli.path("p.bin").string()});
            EXPECT_EQ(ofBinary.exitCode, ofHex.exitCode) << command << ": " << ofBinary.err;
            EXPECT_EQ(ofBinary.out, ofHex.out) << command << " " << digits;
            EXPECT_EQ(cli.run({command, "-"}, binary).out, ofHex.out) << command << " " << digits;
        }
    }

    // What holds no program, or no name, is refused with what it is.
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        const char* message;
    } refused[] = {
        {{"pack", "--name", "P", "-o", "-", "-"}, std::string("\xBB\x6D"),
         "standard input: is empty: it holds the AsmComp token (BBh 6Dh) of an assembled program and no bytes"},
        {{"unpack", "-"}, std::string("\x89PNG\r\n\x1A\n", 8),
         "standard input: is neither hex text nor a TI-83 Plus file (those start with **TI) nor an assembled "
         "program (those start with BBh 6Dh): line 1, column 1: byte 89h is not a hex digit\n"},
        {{"decompile", "-"}, std::string("\xBB\x6D", 2), "is empty"},
        {{"unpack", "--var", "P", "-"}, std::string("\xBB\x6D\xC9"),
         "standard input: is an assembled program, one program without a name; --var picks a program of a "
         "TI-83 Plus file\n"},
    };
    for (const auto& c : refused) {
        const ProcessResult run = cli.run(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, 1) << c.arguments[0] << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(CliSource, NamesAMissingOrBrokenDataFile)
{
    {
        const SourceCli cli;
        fs::remove(cli.path("ramaddrs.txt"));
        const ProcessResult run = cli.run({"source"}, "C9");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("ramaddrs.txt is missing"), std::string::npos) << run.err;
        // The other commands do not need it.
        EXPECT_EQ(cli.run({"decompile"}, "C9").exitCode, 0);
    }
    {
        const SourceCli cli;
        writeBinaryFile(cli.path("iyflags.txt"), "\"textFlags\",\"5\",\"textInverse\",\"3\"\r\n\"x\",\"200\",\"\",\"\"\r\n");
        const ProcessResult run = cli.run({"source"}, "C9");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("iyflags.txt"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("2"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

// The window's marks file: beside the program file, or named with --marks;
// one made for other bytes is reported and not used.

// jr to itself, then ret: one label at the first byte.
const std::string Program = "18FEC9";

Marks named()
{
    Marks marks;
    marks.labels = {{0, "Spin"}};
    marks.comments = {{0, "wait here"}};
    return marks;
}

TEST(CliSourceMarks, UsesTheMarksFileBesideTheProgramOrTheOneNamed)
{
    const SourceCli cli;
    writeBinaryFile(cli.file("prog.hex"), Program);
    const std::string plain = cli.run({"source", cli.file("prog.hex")}).out;
    ASSERT_NE(plain.find("\tjr loop_9D95"), std::string::npos) << plain;

    writeBinaryFile(cli.file("prog.hex.quorvel"), marksFileText(Program, named()));
    const ProcessResult beside = cli.run({"source", cli.file("prog.hex")});
    EXPECT_EQ(beside.exitCode, 0) << beside.err;
    EXPECT_EQ(beside.err, "");
    EXPECT_NE(beside.out.find("Spin:\n"), std::string::npos) << beside.out;
    EXPECT_NE(beside.out.find("\tjr Spin\t\t\t; wait here\n"), std::string::npos) << beside.out;
    EXPECT_EQ(beside.out.find("loop_9D95"), std::string::npos) << beside.out;

    // --marks names another file, also for standard input.
    writeBinaryFile(cli.file("other.json"), marksFileText(Program, {{}, {{0, "Again"}}, {}}));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"source", "--marks", cli.file("other.json"), cli.file("prog.hex")},
          {"source", "--marks", cli.file("other.json")}}) {
        const ProcessResult named = cli.run(arguments, Program);
        EXPECT_EQ(named.exitCode, 0) << named.err;
        EXPECT_NE(named.out.find("\tjr Again\n"), std::string::npos) << named.out;
    }
}

TEST(CliSourceMarks, ReportsAndIgnoresAMarksFileThatDoesNotFit)
{
    const SourceCli cli;
    writeBinaryFile(cli.file("prog.hex"), Program);
    const std::string plain = cli.run({"source", cli.file("prog.hex")}).out;
    const struct {
        std::string text;
        std::string err;
    } cases[] = {
        {marksFileText("18FE00", named()), "was made for other bytes (CRC-32 "},
        {marksFileText("18FEC900", named()), "was made for a program of 4 bytes, and this one has 3"},
        {"{\"quorvel-marks\": 1,", "line 1, column 21: expected a name in double quotes"},
        {"not json", "line 1, column 1: not a JSON value"},
    };
    for (const auto& c : cases) {
        writeBinaryFile(cli.file("prog.hex.quorvel"), c.text);
        const ProcessResult run = cli.run({"source", cli.file("prog.hex")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, plain);
        EXPECT_TRUE(run.err.starts_with("quorvel-cli: " + cli.file("prog.hex.quorvel") + ": " + c.err)) << run.err;
        EXPECT_TRUE(run.err.ends_with("; its marks are not used\n")) << run.err;
    }
    const ProcessResult missing = cli.run({"source", "--marks", cli.file("none.json"), cli.file("prog.hex")});
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_EQ(missing.out, plain);
    EXPECT_NE(missing.err.find("none.json: no such file"), std::string::npos) << missing.err;
    EXPECT_EQ(cli.run({"source", "--marks"}).exitCode, 2);
    EXPECT_EQ(cli.run({"source", "--frob", cli.file("prog.hex")}).exitCode, 2);
}

} // namespace
} // namespace quorvel
