// quorvel-cli source with the window's marks file: beside the program file,
// or named with --marks; one made for other bytes is reported and not used.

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
struct MarksCli : CliFolder {
    MarksCli() : CliFolder({"z80new2.txt", "entrydb.txt", "ramaddrs.txt", "iyflags.txt"}) {}
};

// jr to itself, then ret: one label at the first byte.
const std::string Program = "18FEC9";

// A label and a comment, both at offset 0, the jr that jumps to itself.
Marks named()
{
    Marks marks;
    marks.labels = {{0, "Spin"}};
    marks.comments = {{0, "wait here"}};
    return marks;
}

TEST(CliSourceMarks, UsesTheMarksFileBesideTheProgramOrTheOneNamed)
{
    const MarksCli cli;
    writeBinaryFile(cli.file("prog.hex"), Program);
    // Without a marks file the jump target gets the generated name loop_9D95, from the address
    // 9D95 where the program starts.
    const std::string plain = cli.run({"source", cli.file("prog.hex")}).out;
    ASSERT_NE(plain.find("\tjr loop_9D95"), std::string::npos) << plain;

    // A marks file named as the program file plus .quorvel is read with no option, and its label
    // replaces the generated name everywhere.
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
        // Both runs get the program on standard input; the second has no FILE and so reads it from
        // there.
        const ProcessResult named = cli.run(arguments, Program);
        EXPECT_EQ(named.exitCode, 0) << named.err;
        EXPECT_NE(named.out.find("\tjr Again\n"), std::string::npos) << named.out;
    }
}

TEST(CliSourceMarks, ReportsAndIgnoresAMarksFileThatDoesNotFit)
{
    const MarksCli cli;
    writeBinaryFile(cli.file("prog.hex"), Program);
    const std::string plain = cli.run({"source", cli.file("prog.hex")}).out;
    // The first two cases are made for different bytes or a different length; the last two are not
    // valid JSON, and the cut-off text is 20 characters, so the error lands at column 21, just
    // past its end.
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
        // A marks file that does not fit is warned about and ignored: the exit stays 0 and the
        // output equals the run without it.
        EXPECT_EQ(run.out, plain);
        EXPECT_TRUE(run.err.starts_with("quorvel-cli: " + cli.file("prog.hex.quorvel") + ": " + c.err)) << run.err;
        EXPECT_TRUE(run.err.ends_with("; its marks are not used\n")) << run.err;
    }
    // A --marks file that does not exist is likewise only a warning.
    const ProcessResult missing = cli.run({"source", "--marks", cli.file("none.json"), cli.file("prog.hex")});
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_EQ(missing.out, plain);
    EXPECT_NE(missing.err.find("none.json: no such file"), std::string::npos) << missing.err;
    // --marks with no value and an unknown option are usage errors and exit 2.
    EXPECT_EQ(cli.run({"source", "--marks"}).exitCode, 2);
    EXPECT_EQ(cli.run({"source", "--frob", cli.file("prog.hex")}).exitCode, 2);
}

} // namespace
} // namespace quorvel
