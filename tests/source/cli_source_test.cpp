// quorvel-cli source: output, input errors and data-file errors, run on a copy
// of quorvel-cli in a folder of its own with copies of the data files.

#include "core/executable_folder.h"
#include "data_files/z80_reference.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// SourceCli gives each test a folder of its own holding a copy of the built quorvel-cli and its
// four data files, so a test can delete or overwrite one data file without touching the build
// folder or other tests.
class SourceCli {
public:
    SourceCli()
    {
        fs::copy_file(QUORVEL_CLI, folder_.path() / "quorvel-cli");
        // The data files come from the folder the test executable runs in; the copied program
        // reads them from its own folder, which the data-file test below relies on when it removes
        // or rewrites one there.
        for (const char* name : {"z80new2.txt", "entrydb.txt", "ramaddrs.txt", "iyflags.txt"})
            fs::copy_file(executableFolder() / name, folder_.path() / name);
    }
    // Runs the copy in the test's folder, not QUORVEL_CLI itself; input is given on standard
    // input, and the default gives the process nothing to read.
    ProcessResult run(const std::vector<std::string>& arguments, const std::string& input = {}) const
    {
        return runProcess((folder_.path() / "quorvel-cli").string(), arguments, input);
    }
    fs::path path(const std::string& name) const { return folder_.path() / name; }

private:
    TemporaryFolder folder_;
};

TEST(CliSource, PrintsTheSourceOfAFileOrStandardInput)
{
    const SourceCli cli;
    writeBinaryFile(cli.path("prog.hex"), "EF4045\r\nC9\r\n");
    // The same program is read three ways: from a hex file with CRLF line ends, from standard
    // input named by "-", and from standard input by default. The file case ignores the piped
    // input, so one expected output for all three shows that line breaks between digits change
    // nothing.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"source", cli.path("prog.hex").string()}, {"source", "-"}, {"source"}}) {
        const ProcessResult run = cli.run(arguments, "EF4045C9");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // EF 40 45 is rst 28h with the little-endian address 4540h, so the source defines the ROM
        // call's equate and writes the call as bcall.
        EXPECT_NE(run.out.find("_ClrLCDFull:\tequ 4540h\n"), std::string::npos) << run.out;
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
    // Bad program text (a non-hex digit, or an odd number of digits) exits 1, while usage and file
    // errors exit 2. Nothing may reach standard output. The empty message matches any error text,
    // so the odd-digit case checks only the exit code and the output.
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

TEST(CliSource, NamesAMissingOrBrokenDataFile)
{
    {
        const SourceCli cli;
        // The file is removed from the copy's folder only; the source command must then fail with
        // 2 and name it.
        fs::remove(cli.path("ramaddrs.txt"));
        const ProcessResult run = cli.run({"source"}, "C9");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("ramaddrs.txt is missing"), std::string::npos) << run.err;
        // The other commands do not need it.
        EXPECT_EQ(cli.run({"decompile"}, "C9").exitCode, 0);
    }
    {
        const SourceCli cli;
        // The second record gives offset 200. The run must exit 2, name iyflags.txt in its error
        // and print nothing on standard output.
        writeBinaryFile(cli.path("iyflags.txt"), "\"textFlags\",\"5\",\"textInverse\",\"3\"\r\n\"x\",\"200\",\"\",\"\"\r\n");
        const ProcessResult run = cli.run({"source"}, "C9");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("iyflags.txt"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("2"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

} // namespace
} // namespace quorvel
