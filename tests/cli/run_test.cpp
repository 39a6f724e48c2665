// quorvel-cli run: exit statuses, the one line, --text, --keys, --var,
// --trace, --screen's PNG, and what it says about bad input.

#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvel::simulator {
namespace {

using testing_support::runProcess;

// ClrLCDFull, HomeUp, PutS "Hello", NewLine, ret.
constexpr const char* Hello = "EF4045EF584521A59DEF0A45EF2E45C948656C6C6F00";
// GetKey, A into L, DispHL, ret.
constexpr const char* ShowKey = "EF724926006FEF0745C9";

// Each case runs the CLI once; out must start standard output and err must occur in standard
// error, and an empty string matches anything.
TEST(CliRun, ExitStatusesAndTheLineThatSaysWhatHappened)
{
    const struct {
        std::vector<std::string> arguments;
        const char* input;
        int status;
        const char* out; // the start of standard output
        const char* err; // found in standard error
    } cases[] = {
        {{"run", "-"}, Hello, 0, "returned to the OS after ", ""},
        {{"run", "--text", "-"}, Hello, 0, "", ""},
        {{"run", "-"}, ShowKey, 3, "waiting for a key at 9D95h (b_call(_GetKey)), after ", ""},
        {{"run", "--keys", "enter", "-"}, ShowKey, 0, "returned", ""},
        {{"run", "--keys", "Enter,Clear", "-"}, ShowKey, 0, "returned", "1 of the keys given to --keys was not read"},
        {{"run", "--seconds", "0.25", "-"}, "18FE", 3, "still running after 0.2500 seconds", ""},
        {{"run", "-"}, "C300C0", 1, "crash at C000h: the program runs code at C000h or above", ""},
        {{"run", "-"}, "EF3412C9", 1, "stopped at 9D95h (b_call(1234h)): the ROM call at 1234h is not provided", ""},
        {{"run", "-"}, "3EC9329A9D00C9", 0, "returned", "note at 9D97h (ld (9D9Ah),a): the program writes into its own code"},
        {{"run", "--keys", "Banana", "-"}, Hello, 2, "", "--keys: 'Banana' is no key"},
        {{"run", "--keys", "Enter,,Clear", "-"}, Hello, 2, "", "--keys has an empty key name"},
        {{"run", "--seconds", "0", "-"}, Hello, 2, "", "--seconds takes calculator seconds above 0"},
        {{"run", "--seconds"}, Hello, 2, "", "--seconds needs a value"},
        {{"run", "--scale", "17", "-"}, Hello, 2, "", "--scale takes a whole number from 1 to 16"},
        {{"run", "--var", "Q1=1", "-"}, Hello, 2, "", "--var: 'Q1' is no variable"},
        {{"run", "--var", "=1", "-"}, Hello, 2, "", "--var takes NAME=VALUE"},
        {{"run", "--fast", "-"}, Hello, 2, "", "run has no option '--fast'"},
        {{"run"}, Hello, 2, "", "run needs a FILE"},
        {{"run", "-"}, "", 2, "", ""},
        {{"run", "-"}, "EF40G5", 2, "", ""},
        {{"run", "/nonexistent/program.8xp"}, "", 2, "", "program.8xp"},
    };
    for (const auto& c : cases) {
        const auto result = runProcess(QUORVEL_CLI, c.arguments, c.input);
        // SCOPED_TRACE adds the arguments and input to every failure reported in this pass of the
        // loop.
        SCOPED_TRACE(testing::PrintToString(c.arguments) + " < " + c.input);
        EXPECT_EQ(result.exitCode, c.status) << result.out << result.err;
        // rfind with position 0 only tries a match at the start, so this is a starts-with test.
        EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << result.out;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        // Status 2 answers bad arguments or input, and then nothing may reach standard output, not
        // even a partial result.
        if (c.status == 2) {
            EXPECT_EQ(result.out, "");
        }
    }
}

TEST(CliRun, TextVarsKeysAndTrace)
{
    const auto text = runProcess(QUORVEL_CLI, {"run", "--text", "-"}, Hello);
    // The first line is skipped; the eight lines after it are the text screen, row by row, with
    // empty rows printed as empty lines.
    std::istringstream lines(text.out);
    std::string line;
    std::getline(lines, line);
    std::vector<std::string> screen;
    while (std::getline(lines, line))
        screen.push_back(line);
    EXPECT_EQ(screen, (std::vector<std::string>{"Hello", "", "", "", "", "", "", ""}));

    // RclX, Times2, ConvOP1, DE to HL, DispHL: X=21 shows 42.
    const auto var = runProcess(QUORVEL_CLI, {"run", "--var", "X=21", "--text", "-"}, "EFE04AEF6640EFEF4AEBEF0745C9");
    EXPECT_EQ(var.exitCode, 0) << var.err;
    // The leading spaces are part of the match, so the number's padding on its line is pinned too.
    EXPECT_NE(var.out.find("\n   42\n"), std::string::npos) << var.out;

    const auto keys = runProcess(QUORVEL_CLI, {"run", "--keys", "2nd,Mode", "--text", "-"}, ShowKey);
    EXPECT_NE(keys.out.find("\n   64\n"), std::string::npos) << keys.out;

    const auto trace = runProcess(QUORVEL_CLI, {"run", "--trace", "-"}, "3E05C9");
    // Each trace line is address, bytes and instruction, separated by tabs: ld a,05h is 2 bytes,
    // so ret is at 9D97, and a last line at 0EF0 with no bytes marks the return to the OS.
    EXPECT_EQ(trace.out.rfind("9D95\t3E05\tld a,05h\n9D97\tC9\tret\n0EF0\t\t(the OS: the program has returned)\n"
                              "returned to the OS after ",
                              0),
              0u)
        << trace.out;
}

TEST(CliRun, ReadsCalculatorFilesAndAssembledBinaries)
{
    testing_support::TempFolder folder;
    const std::string source = (std::filesystem::path(QUORVEL_SOURCE_DIR) / "tools" / "corpus" / "run" / "hello.z80").string();
    // Only the output file's name differs between the two runs, so the form written follows from
    // its extension; the same program must then run from either.
    for (const std::string form : {"hello.8xp", "hello.bin"}) {
        const std::string file = (folder.path() / form).string();
        const auto made = runProcess(QUORVEL_CLI, {"assemble", "-o", file, source});
        // ASSERT ends the test here, since running a file that was not made would tell nothing.
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const auto ran = runProcess(QUORVEL_CLI, {"run", "--text", file});
        EXPECT_EQ(ran.exitCode, 0) << form << ran.err;
        EXPECT_NE(ran.out.find("\nHELLO, WORLD\nLine 2\n"), std::string::npos) << form << ran.out;
    }
}

TEST(CliRun, ScreenIsAPngOfTheDisplay)
{
    testing_support::TempFolder folder;
    const std::filesystem::path out = folder.path() / "screen.png";
    const auto result = runProcess(QUORVEL_CLI, {"run", "--screen", out.string(), "--scale", "2", "-"}, Hello);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, out.c_str())) << image.message;
    // With --scale 2 the 192 by 128 image shows a 96 by 64 display, each display pixel a 2 by 2
    // block.
    EXPECT_EQ(image.width, 192u);
    EXPECT_EQ(image.height, 128u);
    // Asking for gray makes libpng return one byte per pixel, so pixel (x, y) sits at y * 192 + x.
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 192 + x)]; };
    // The H of Hello: its left stroke in column 0, nothing in column 1 of the top row, blank below the text.
    EXPECT_LT(at(0, 0), 100);
    // At scale 2, image pixel (1,1) lies in the same block as (0,0), and (2,0) is display column
    // 1; below 100 is dark, above is light.
    EXPECT_LT(at(1, 1), 100);
    EXPECT_GT(at(2, 0), 100);
    EXPECT_GT(at(100, 100), 100);

    // The folder no does not exist, so the PNG cannot be written, and the run exits with 2.
    const auto unwritable = runProcess(QUORVEL_CLI, {"run", "--screen", (folder.path() / "no" / "s.png").string(), "-"}, Hello);
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
}

} // namespace
} // namespace quorvel::simulator
