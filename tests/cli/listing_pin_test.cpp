// quorvel-cli's decompile listing, byte for byte, with the committed data
// files: a few programs written out in full and a large generated one held by
// its length and checksum. Any change to the listing's text shows here.

#include "data_files/committed_tables.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace quorvel {
namespace {

using namespace testing_support;

ProcessResult decompileText(const std::string& input)
{
    return runProcess(QUORVEL_CLI, {"decompile"}, input);
}

// One case: the name labels the test, input is piped in as hex text, and the other three fields
// must equal the result's whole strings.
struct Pinned {
    const char* name;
    const char* input;
    int exitCode;
    const char* out;
    const char* err;
};

// Googletest calls this to print a parameter in failure messages, so a failure shows the case's
// name rather than the listing text.
void PrintTo(const Pinned& pinned, std::ostream* out) { *out << pinned.name; }

class PinnedListing : public testing::TestWithParam<Pinned> {};

TEST_P(PinnedListing, IsPrintedExactly)
{
    const ProcessResult result = decompileText(GetParam().input);
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, GetParam().err);
}

// Listing lines are number, address and colon, instruction and bytes, separated by tabs; addresses
// start at 9D95 and grow by each instruction's length, so EF4045 at 9D95 puts the next line at
// 9D98. The lambda names each test after its case, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cli, PinnedListing,
    testing::Values(
        Pinned{"RomCallsOperandsAndIndexedBits",
               "EF4045 EF5845 FDCB05DE 21B09D EF0A45 FDCB059E EF2E45 EF7249 C9 48454C4C4F00", 0,
               "1\t9D95:\tb_call(_ClrLCDFull)\tEF4045\n"
               "2\t9D98:\tb_call(_HomeUp)\tEF5845\n"
               "3\t9D9B:\tset 3,(iy+05h)\tFDCB05DE\n"
               "4\t9D9F:\tld hl,9DB0h\t21B09D\n"
               "5\t9DA2:\tb_call(_PutS)\tEF0A45\n"
               "6\t9DA5:\tres 3,(iy+05h)\tFDCB059E\n"
               "7\t9DA9:\tb_call(_NewLine)\tEF2E45\n"
               "8\t9DAC:\tb_call(_GetKey)\tEF7249\n"
               "9\t9DAF:\tret\tC9\n"
               "10\t9DB0:\tld c,b\t48\n"
               "11\t9DB1:\tld b,l\t45\n"
               "12\t9DB2:\tld c,h\t4C\n"
               "13\t9DB3:\tld c,h\t4C\n"
               "14\t9DB4:\tld c,a\t4F\n"
               "15\t9DB5:\tnop\t00\n",
               ""},
        Pinned{"UnknownRomCallLowerCaseAndAnUnpairedDigit", "ef3412dd21ffee3e0a7", 0,
               "1\t9D95:\tb_call(1234h)\tEF3412\n"
               "2\t9D98:\tld ix,EEFFh\tDD21FFEE\n"
               "3\t9D9C:\tld a,0Ah\t3E0A\n",
               "quorvel-cli: the last digit, 7, has no partner and is ignored\n"},
        Pinned{"EmptyProgramIsRefusedAsByEveryCommand", "\n", 1, "",
               "quorvel-cli: standard input: is empty: it holds no hex digits\n"},
        Pinned{"UndecodableByteIsListedAsData", "00C9DDFF00112233", 1,
               "1\t9D95:\tnop\t00\n"
               "2\t9D96:\tret\tC9\n"
               "3\t9D97:\tdb DDh\tDD\n"
               "4\t9D98:\trst 38H\tFF\n"
               "5\t9D99:\tnop\t00\n"
               "6\t9D9A:\tld de,3322h\t112233\n",
               "quorvel-cli: standard input: byte 3 (digits DDFF0011...): DD FF is not an instruction; listed as "
               "data (db); 'quorvel-cli source' separates code from data\n"},
        Pinned{"CutShortAtTheEndIsListedAsData", "00C9FD21", 1,
               "1\t9D95:\tnop\t00\n"
               "2\t9D96:\tret\tC9\n"
               "3\t9D97:\tdb FDh\tFD\n"
               "4\t9D98:\tdb 21h\t21\n",
               "quorvel-cli: standard input: byte 3 (digits FD21): ld iy,yyxx is cut short: 2 bytes missing; listed "
               "as data (db), with 1 more byte that starts no instruction; 'quorvel-cli source' separates code from "
               "data\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A fixed pseudo-random sequence (splitmix64), the same on every platform.
class Sequence {
public:
    explicit Sequence(std::uint64_t seed) : state_(seed) {}
    // Adds the fixed increment to the state, then mixes the sum; each call advances the state, so
    // every value depends on how many calls came before.
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

// Folds each byte into the hash by xor then multiply, wrapping modulo 2^64; iterating as unsigned
// char keeps bytes above 7Fh from sign-extending.
std::uint64_t fnv1a(const std::string& text)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : text)
        hash = (hash ^ c) * 0x100000001B3ull;
    return hash;
}

TEST(CliPinnedListing, LargeGeneratedProgram)
{
    // 200,000 bytes of whole instructions of every kind, ROM calls among them,
    // so the program runs past FFFFh: the lines from there on have no address.
    static constexpr char Hex[] = "0123456789ABCDEF";
    const CommandSet& commands = committedCommands();
    const CommandTable& table = commands.table();
    // The seed fixes the program; changing it, the count or order of next() calls, or the
    // committed table changes the program and every number pinned below.
    Sequence random(20261213);
    std::string program;
    std::string scratch;
    // Size counts hex digits, two per byte, so this is 200,000 bytes; the last instruction may
    // overshoot the mark.
    while (program.size() < 400000) {
        // Rows are numbered from 1 here: 1 + n % count yields 1 through count.
        const CommandRecord& row = table.row(1 + static_cast<int>(random.next() % table.count()));
        const std::string* fields[] = {&row.Byte1, &row.Byte2, &row.Byte3, &row.Byte4};
        std::string instruction;
        for (const std::string* field : fields) {
            // An XX or YY field becomes one random operand byte of two digits; every other field
            // is copied as it stands.
            if (*field == "XX" || *field == "YY") {
                instruction += Hex[random.next() % 16];
                instruction += Hex[random.next() % 16];
            } else {
                instruction += *field;
            }
        }
        // Only an instruction for which FindCmd returns 1 is kept; otherwise the loop draws again.
        // scratch just receives FindCmd's second argument.
        if (commands.FindCmd(instruction, scratch) == 1)
            program += instruction;
    }

    // Through a file, as scripts pass programs.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("quorvel-pin-" + std::to_string(getpid()) + ".hex");
    // Binary mode writes the digits unchanged; the temporary stream closes at the end of the
    // statement, before the CLI opens the file.
    std::ofstream(file, std::ios::binary) << program;
    const ProcessResult result = runProcess(QUORVEL_CLI, {"decompile", file.string()});
    std::filesystem::remove(file);

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "quorvel-cli: warning: " + file.string() +
                              ": from line 8981 on, the program runs past FFFFh, the end of the calculator's "
                              "memory; lines starting there have no address\n");
    // 400004 digits is 200,002 bytes: the last instruction went two bytes past the 400000-digit
    // mark.
    EXPECT_EQ(program.size(), 400004u);
    // The length and checksum stand for the whole listing of about 1.8 MB, so any change to its
    // text fails one of them.
    EXPECT_EQ(result.out.size(), 1849364u);
    EXPECT_EQ(fnv1a(result.out), 3723166175437969492ull);
    EXPECT_TRUE(result.out.starts_with("1\t9D95:\tld (ix+5Ah),0FBH\tDD365AFB\n"
                                       "2\t9D99:\tset 6,l\tCBF5\n"
                                       "3\t9D9B:\tout (c),h\tED61\n"
                                       "4\t9D9D:\trr h\tCB1C\n"));
    EXPECT_NE(result.out.find("\n8980\tFFFE:\tbit 6,e\tCB73\n"
                              "8981\t\tld (ix+9Dh),0F4H\tDD369DF4\n"),
              std::string::npos);
    EXPECT_TRUE(result.out.ends_with("\n71329\t\tld (ix+FEh),0CH\tDD36FE0C\n"
                                     "71330\t\tld (iy+DCh),0B2H\tFD36DCB2\n"));
}

} // namespace
} // namespace quorvel
