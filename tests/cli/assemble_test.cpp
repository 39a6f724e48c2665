// quorvel-cli assemble: the program file, hex text and raw bytes it writes,
// the listing, its errors and its usage, run on a copy of quorvel-cli in a
// folder of its own with copies of the data files.

#include "core/executable_folder.h"
#include "data_files/z80_reference.h"
#include "support/cli_folder.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// quorvel-cli with every committed data file assemble may read; without
// equates.txt, the SDK's names, when told.
struct AssembleCli : CliFolder {
    // The listed data files are always copied into the folder. equates.txt is copied from the
    // built executable's folder only when withEquates is set; passing false tests how a run
    // behaves without the SDK names.
    explicit AssembleCli(bool withEquates = true)
        : CliFolder({"z80new2.txt", "entrydb.txt", "ramaddrs.txt", "iyflags.txt", "includes.txt"})
    {
        if (withEquates)
            fs::copy_file(executableFolder() / "equates.txt", path("equates.txt"));
    }
};

// Starts at userMem-2 so that the two token bytes sit at 9D93h and the program proper at 9D95h, as
// the listing below shows.
const char* const Hello = "#include \"ti83plus.inc\"\n"
                          ".org userMem-2\n"
                          ".db t2ByteTok,tAsmCmp\n"
                          "\tbcall(_ClrLCDFull)\n"
                          "\tld hl,msg\n"
                          "\tbcall(_PutS)\n"
                          "\tret\n"
                          "msg:\t.db \"Hi\",0\n";
// EF 40 45 is bcall(_ClrLCDFull); 21 9F 9D loads msg, which comes 3+3+3+1 bytes after 9D95h at
// 9D9Fh; EF 0A 45 is bcall(_PutS); C9 is ret; 48 69 00 is "Hi",0.
const char* const HelloDigits = "EF4045219F9DEF0A45C9486900";

TEST(CliAssemble, WritesACompiledProgramFileBesideTheSource)
{
    const AssembleCli cli;
    writeBinaryFile(cli.file("hello.z80"), Hello);
    // With no -o, the program file is written beside the source with the .8xp extension, and
    // standard output stays empty.
    const ProcessResult run = cli.run({"assemble", cli.file("hello.z80")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    ASSERT_TRUE(fs::exists(cli.file("hello.8xp")));
    // The token is the file's own: unpack gives the program after it, and pack
    // of those digits writes the same file.
    const ProcessResult unpacked = cli.run({"unpack", cli.file("hello.8xp")});
    EXPECT_EQ(unpacked.out, std::string(HelloDigits) + "\n");
    writeBinaryFile(cli.file("hello.hex"), HelloDigits);
    // The pack command's --name is HELLO, matching the file assemble wrote, so the two files can
    // be compared byte for byte.
    ASSERT_EQ(cli.run({"pack", "-o", cli.file("packed.8xp"), "--name", "HELLO", cli.file("hello.hex")}).exitCode, 0);
    EXPECT_EQ(readBinaryFile(cli.file("hello.8xp")), readBinaryFile(cli.file("packed.8xp")));

    // A source without the token gets it added: the same file.
    writeBinaryFile(cli.file("bare.z80"), "\torg 9D95h\n\trst 28h \\ .dw _ClrLCDFull\n\tld hl,9D9Fh\n"
                                          "\tb_call _PutS\n\tret\n\t.db \"Hi\",0\n");
    ASSERT_EQ(cli.run({"assemble", "--name", "HELLO", "-o", cli.file("bare.8xp"), cli.file("bare.z80")}).exitCode, 0);
    EXPECT_EQ(readBinaryFile(cli.file("bare.8xp")), readBinaryFile(cli.file("hello.8xp")));
}

// BB 6D at 9D95h are the program's own first instructions (cp e, ld l,l),
// not the token the file holds before it: they stay in the program.
TEST(CliAssemble, KeepsAProgramsOwnFirstBytesThatSpellTheToken)
{
    const AssembleCli cli;
    // The org already sets 9D95h, so cp e (BB) and ld l,l (6D) are program code and all three
    // bytes are printed. The org also means no note appears on standard error.
    const ProcessResult hex = cli.run({"assemble", "--hex", "-"}, "\torg 9D95h\n\tcp e\n\tld l,l\n\tret\n");
    EXPECT_EQ(hex.exitCode, 0) << hex.err;
    EXPECT_EQ(hex.out, "BB6DC9\n");
    EXPECT_EQ(hex.err, "");
}

TEST(CliAssemble, WritesHexTextRawBytesAndAListing)
{
    const AssembleCli cli;
    writeBinaryFile(cli.file("hello.z80"), Hello);
    const ProcessResult hex = cli.run({"assemble", "--hex", "-o", "-", cli.file("hello.z80")});
    EXPECT_EQ(hex.exitCode, 0) << hex.err;
    EXPECT_EQ(hex.out, std::string(HelloDigits) + "\n");
    // Raw bytes are what the source assembles to, token and all.
    const ProcessResult raw = cli.run({"assemble", "--bin", "-o", "-", cli.file("hello.z80")});
    // --bin keeps the token bytes BB 6D ahead of the digits that --hex prints.
    EXPECT_EQ(hexFromBytes(raw.out), "BB6D" + std::string(HelloDigits));
    // No form flag and an out.bin output give the same raw bytes, token included.
    ASSERT_EQ(cli.run({"assemble", cli.file("hello.z80"), "-o", cli.file("out.bin")}).exitCode, 0);
    EXPECT_EQ(hexFromBytes(readBinaryFile(cli.file("out.bin"))), "BB6D" + std::string(HelloDigits));
    // Standard input in, hex out.
    const ProcessResult piped = cli.run({"assemble", "--hex", "-"}, "\tld a,1\n\tret\n");
    EXPECT_EQ(piped.out, "3E01C9\n");

    const ProcessResult listing = cli.run({"assemble", "--listing", cli.file("hello.z80")});
    EXPECT_EQ(listing.exitCode, 0) << listing.err;
    // Each listing line has a four-digit address, the bytes padded to a fixed width, then the
    // source line as written.
    EXPECT_NE(listing.out.find("9D93  BB 6D                   .db t2ByteTok,tAsmCmp\n"), std::string::npos)
        << listing.out;
    EXPECT_NE(listing.out.find("9D95  EF 40 45                \tbcall(_ClrLCDFull)\n"), std::string::npos);
    EXPECT_NE(listing.out.find("9D9F  48 69 00                msg:\t.db \"Hi\",0\n"), std::string::npos);
}

TEST(CliAssemble, ShowsEveryErrorAndWritesNothing)
{
    const AssembleCli cli;
    // ld a,300 is out of range, nowhere is undefined, and the include holds a relative jump that
    // is too far. The existing bad.8xp must survive the failed run.
    writeBinaryFile(cli.file("bad.z80"), "\tld a,300\n\tjp nowhere\n#include \"part.inc\"\n");
    writeBinaryFile(cli.file("part.inc"), "\n  jr $+200\n");
    writeBinaryFile(cli.file("bad.8xp"), "old contents");
    const ProcessResult run = cli.run({"assemble", cli.file("bad.z80")});
    EXPECT_EQ(run.exitCode, 1);
    const std::string bad = cli.file("bad.z80");
    const std::string part = (fs::path(cli.file("bad.z80")).parent_path() / "part.inc").generic_string();
    // Errors appear in source order, across the include, each followed by its line and a caret
    // line that keeps the tab so the caret lines up. The no-org note comes first but is not
    // counted among the 3. The jump's target: ld a (2 bytes) and jp (3 bytes) put jr at 9D9Ah, so
    // $+200 is 9E62h, which is C6h = 198 beyond the next instruction at 9D9Ch.
    EXPECT_EQ(run.err, bad + ":1:2: note: the source has no org: the program is placed at 9D95h, where the "
                             "calculator runs it\n"
                             "\tld a,300\n"
                             "\t^\n" +
                       bad + ":1:7: the value 300 (12Ch) does not fit in a byte (-128 to 255)\n"
                             "\tld a,300\n"
                             "\t     ^\n" +
                           bad + ":2:5: 'nowhere' is not defined\n"
                                 "\tjp nowhere\n"
                                 "\t   ^\n" +
                           part + ":2:6: the target 9E62h is 198 bytes from the next instruction; a relative "
                                  "jump reaches -128 to 127\n"
                                  "  jr $+200\n"
                                  "     ^\n"
                                  "quorvel-cli: 3 errors; nothing written\n");
    EXPECT_EQ(readBinaryFile(cli.file("bad.8xp")), "old contents");
}

TEST(CliAssemble, RefusesBadUsage)
{
    const AssembleCli cli;
    writeBinaryFile(cli.file("ok.z80"), "\tnop\n");
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    } cases[] = {
        {{"assemble"}, 2, "assemble needs a FILE"},
        {{"assemble", "--hex", "--bin", cli.file("ok.z80")}, 2, "one of --hex and --bin"},
        {{"assemble", "--frob", cli.file("ok.z80")}, 2, "no option '--frob'"},
        {{"assemble", cli.file("ok.z80"), cli.file("ok.z80")}, 2, "takes one FILE"},
        {{"assemble", "--name", "9BAD", cli.file("ok.z80")}, 2, "is not a program name"},
        {{"assemble", cli.file("missing.z80")}, 2, "missing.z80: no such file"},
        {{"assemble", "--dialect", "tasm", cli.file("ok.z80")}, 2, "--dialect takes ti"},
        {{"assemble", "-D", "9x=1", cli.file("ok.z80")}, 2, "-D takes NAME or NAME=VALUE"},
        {{"assemble", "--listing", "-o", "-", cli.file("ok.z80")}, 2, "--listing uses standard output"},
        {{"assemble", "-o"}, 2, "-o needs a value"},
    };
    for (const auto& entry : cases) {
        const ProcessResult run = cli.run(entry.arguments);
        EXPECT_EQ(run.exitCode, entry.status) << entry.message << ": " << run.err;
        EXPECT_NE(run.err.find(entry.message), std::string::npos) << run.err;
    }
    // equates.txt is read only for a source that uses an SDK name.
    const AssembleCli withoutNames(false);
    writeBinaryFile(withoutNames.file("ok.z80"), "\tnop\n");
    EXPECT_EQ(withoutNames.run({"assemble", withoutNames.file("ok.z80")}).exitCode, 0);
    // bcall(_PutS) uses an SDK name, so equates.txt is needed. Without it the run exits 2 and
    // writes nothing.
    writeBinaryFile(withoutNames.file("sdk.z80"), "\tbcall(_PutS)\n");
    const ProcessResult missing = withoutNames.run({"assemble", withoutNames.file("sdk.z80")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_FALSE(fs::exists(withoutNames.file("sdk.8xp")));
    EXPECT_NE(missing.err.find("equates.txt is missing"), std::string::npos) << missing.err;
}

TEST(CliAssemble, IncludeFoldersAndDefinesFromTheCommandLine)
{
    const AssembleCli cli;
    fs::create_directories(cli.file("lib"));
    writeBinaryFile(cli.file("lib/keys.inc"), "KEY .equ 7\n");
    writeBinaryFile(cli.file("game.z80"), "#include \"keys.inc\"\n\t.org 9D95h\n\t.db KEY,LEVEL\n#ifdef DEBUG\n\t.db 0\n#endif\n");
    // Without -I, only the source's own folder is searched, so keys.inc in lib is not found.
    const ProcessResult without = cli.run({"assemble", "--hex", "-o", "-", cli.file("game.z80")});
    EXPECT_EQ(without.exitCode, 1);
    // cli.file("") ends in a separator; dropping its last character gives the folder as the
    // message prints it.
    EXPECT_NE(without.err.find("cannot find the file 'keys.inc': looked in '" + cli.file("") .substr(0, cli.file("").size() - 1) + "'; give the folder that holds it with -I DIR"),
              std::string::npos)
        << without.err;
    // Both -D forms are covered: -DLEVEL=3 joined and valued, and -D DEBUG separate with no value,
    // which is enough for #ifdef. The output is KEY 07, LEVEL 03 and the 00 under DEBUG.
    const ProcessResult with = cli.run({"assemble", "--hex", "-o", "-", "-I", cli.file("lib"), "-DLEVEL=3", "-D", "DEBUG",
                                        cli.file("game.z80")});
    EXPECT_EQ(with.exitCode, 0) << with.err;
    EXPECT_EQ(with.out, "070300\n");
}

TEST(CliAssemble, NeverReplacesItsInputAndReadsOnlySources)
{
    const AssembleCli cli;
    const std::string source = "\t.org 9D95h\n\tret\n";
    writeBinaryFile(cli.file("game.z80"), source);
    fs::create_symlink(cli.file("game.z80"), cli.file("link.z80"));
    // The hard link has a different name, so refusing it below shows the check looks at the file
    // itself, not its name or extension.
    fs::create_hard_link(cli.file("game.z80"), cli.file("hard.bin"));
    writeBinaryFile(cli.file("prog.hex"), "3E05C9\n");
    ASSERT_EQ(cli.run({"assemble", "-o", cli.file("prog.8xp"), cli.file("game.z80")}).exitCode, 0);
    const std::string program = readBinaryFile(cli.file("prog.8xp"));
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"assemble", "--bin", "-o", cli.file("game.z80"), cli.file("game.z80")}, "is the source itself"},
        {{"assemble", "--bin", "-o", cli.file("link.z80"), cli.file("game.z80")}, "is the source itself"},
        {{"assemble", "-o", cli.file("hard.bin"), cli.file("game.z80")}, "is the source itself"},
        {{"assemble", "--hex", cli.file("prog.hex")}, "is hex text of a program, not assembler source: quorvel-cli decompile"},
        {{"assemble", cli.file("prog.8xp")}, "is a TI-83 Plus file, not assembler source: quorvel-cli unpack"},
        {{"assemble", "-o", cli.file("x.8xp"), "-"}, "standard input is hex text of a program"},
    };
    for (const auto& entry : cases) {
        // Every run is given "3E05C9" on standard input; only the case reading "-" uses it, and it
        // is refused as hex text.
        const ProcessResult run = cli.run(entry.arguments, "3E05C9");
        EXPECT_EQ(run.exitCode, 2) << entry.message;
        EXPECT_NE(run.err.find(entry.message), std::string::npos) << run.err;
    }
    // After all the refusals, every input and the earlier output are unchanged, and x.8xp was
    // never created.
    EXPECT_EQ(readBinaryFile(cli.file("game.z80")), source);
    EXPECT_EQ(readBinaryFile(cli.file("prog.hex")), "3E05C9\n");
    EXPECT_EQ(readBinaryFile(cli.file("prog.8xp")), program);
    EXPECT_FALSE(fs::exists(cli.file("x.8xp")));
}

TEST(CliAssemble, IncludesThatAreNoFilesOrTooLargeAreRefusedWithoutWaiting)
{
    const AssembleCli cli;
    // Opening a FIFO for reading waits until a writer appears. The test requires a refusal instead
    // of a hang.
    ASSERT_EQ(::mkfifo(cli.file("pipe.inc").c_str(), 0600), 0);
    {
        std::ofstream large(cli.file("large.inc"), std::ios::binary);
        // Seeking 9 MiB and writing one byte gives a file just over 9 MiB without writing its
        // contents.
        large.seekp(9 * 1024 * 1024);
        large.put('\n');
    }
    const struct {
        const char* include;
        const char* message;
    } cases[] = {
        {"pipe.inc", "it is a FIFO (a named pipe), not a file"},
        {"/dev/zero", "not a file"},
        {"large.inc", "larger than any source"},
        {".", "a folder"},
    };
    for (const auto& entry : cases) {
        writeBinaryFile(cli.file("main.z80"), std::string("#include \"") + entry.include + "\"\n");
        const ProcessResult run = cli.run({"assemble", "--hex", "-o", "-", cli.file("main.z80")});
        EXPECT_EQ(run.exitCode, 1) << entry.include;
        EXPECT_NE(run.err.find(entry.message), std::string::npos) << run.err;
    }
    // The same oversized file given as the source is refused before assembly, so it exits 2, not
    // 1.
    const ProcessResult source = cli.run({"assemble", "--hex", "-o", "-", cli.file("large.inc")});
    EXPECT_EQ(source.exitCode, 2);
    EXPECT_NE(source.err.find("larger than any source"), std::string::npos) << source.err;
}

TEST(CliAssemble, AnEightMebibyteLineOfErrorsGivesABoundedReport)
{
    const AssembleCli cli;
    std::string line = "\tld a,\x1B[31m\x07";
    // Each " frob \\" is a separate statement after the backslash, so the line yields a huge
    // number of errors. The report must stay under 64 KiB, escape ESC and BEL, and end with the
    // "more like this" summary and the count.
    while (line.size() < 8 * 1024 * 1024 - 16)
        line += " frob \\";
    writeBinaryFile(cli.file("huge.z80"), line + "\n");
    const ProcessResult run = cli.run({"assemble", "--hex", "-o", "-", cli.file("huge.z80")});
    EXPECT_EQ(run.exitCode, 1);
    // At most 500 errors of about a kilobyte each, and the count.
    EXPECT_LT(run.err.size(), 64u * 1024) << run.err.substr(0, 2000);
    EXPECT_EQ(run.err.find('\x1B'), std::string::npos);
    EXPECT_EQ(run.err.find('\x07'), std::string::npos);
    EXPECT_NE(run.err.find("\\x1B[31m\\x07"), std::string::npos) << run.err.substr(0, 2000);
    EXPECT_NE(run.err.find("more like this"), std::string::npos);
    EXPECT_NE(run.err.find("errors; nothing written"), std::string::npos);
}

TEST(CliAssemble, TheListingShowsWarningsAndEscapesControlCharacters)
{
    const AssembleCli cli;
    // The ESC is in a comment; the warning points at column 6, where 1+2*3 begins, read left to
    // right as 9.
    writeBinaryFile(cli.file("w.z80"), "\t.org 9D95h\n\t.db 1+2*3\t; \x1B[2J\n");
    const ProcessResult run = cli.run({"assemble", "--listing", "-o", cli.file("w.8xp"), cli.file("w.z80")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The warning follows its line in the listing as a comment line, and the ESC is shown as \x1B.
    EXPECT_NE(run.out.find("9D95  09                      \t.db 1+2*3\t; \\x1B[2J\n"
                           "                              ; warning: read left to right"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
    EXPECT_NE(run.err.find("w.z80:2:6: warning: read left to right"), std::string::npos) << run.err;
}

TEST(CliEncode, TakesWhatCompilerModeTakes)
{
    const AssembleCli cli;
    const struct {
        const char* command;
        const char* digits; // nullptr: refused
    } cases[] = {
        {"ld a,0FFh", "3EFF"},     {"LD A,3Fh", "3E3F"},         {"ld a, 3Fh", "3E3F"},
        {"ld a,3Fh", "3E3F"},      {"bcall(_PutS)", "EF0A45"},   {"B_CALL(_puts)", "EF0A45"},
        {"jr $-4", "18FA"},        {"ld (ix-4),-1", "DD36FCFF"}, {"out (LCDinstPort),a", "D310"},
        {"EXX", "D9"},             {"b_call(4540h)", "EF4045"},  {"ld a,300", nullptr},
        {"ld a,nowhere", nullptr}, {"frob", nullptr},
    };
    for (const auto& entry : cases) {
        const ProcessResult run = cli.run({"encode", entry.command});
        if (!entry.digits) {
            // Every refusal exits 1 with the same message, whether the value is out of range, the
            // name undefined or the word unknown.
            EXPECT_EQ(run.exitCode, 1) << entry.command;
            EXPECT_NE(run.err.find("no command of the table and no instruction"), std::string::npos) << run.err;
            continue;
        }
        EXPECT_EQ(run.exitCode, 0) << entry.command << ": " << run.err;
        EXPECT_EQ(run.out, std::string(entry.digits) + "\n") << entry.command;
    }
}

} // namespace
} // namespace quorvel
