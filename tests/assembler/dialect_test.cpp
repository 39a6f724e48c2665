// The TI assemblers' rules as authors' sources rely on them: expressions read
// left to right in the TI dialect and with C's precedence in pasmo's, with a
// warning exactly where the two differ; no org; negative bytes; defines as the
// C preprocessor treats them; includes found where they are looked for; the
// spasm and Brass forms; and no silent limit on expressions or equ chains.

#include "assembler/assembler.h"
#include "assembler_support.h"
#include "data_files/committed_tables.h"
#include "data_files/z80_reference.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvel::assembler {
namespace {

using testing_support::committedCommands;
using testing_support::hexFromBytes;

// Copies the assembled bytes into a std::string because hexFromBytes takes one; bytes 21 2D 00
// come out as "212D00".
std::string hexOf(const Result& result) { return hexFromBytes(std::string(result.bytes.begin(), result.bytes.end())); }

// Joins each error as "file:line:column: message" plus a newline, the same form the expected
// warning text below is compared against; an empty list gives "", so a passing EXPECT prints
// nothing extra.
std::string messages(const std::vector<Error>& list)
{
    std::string text;
    for (const Error& error : list)
        text += error.file + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
                error.message + "\n";
    return text;
}

// Sets the dialect through Options instead of letting assemble choose it from the source, so one
// source can be read both ways.
Result assembleIn(Dialect dialect, const std::string& source)
{
    Options options;
    options.dialect = dialect;
    return assemble(source, committedCommands(), testEquates(), options);
}

TEST(Dialect, ExpressionsReadLeftToRightInTiAndWithPrecedenceInPasmo)
{
    // Each expression's value read left to right and with C's precedence. For "4+5*5" the first
    // gives (4+5)*5 = 45 and the second 4+25 = 29. For "1<<2+1" the first gives (1<<2)+1 = 5,
    // while C binds + tighter than <<, giving 1<<3 = 8. With $ at 100h, "$+2*2" gives 102h*2 =
    // 204h against 100h+4 = 104h.
    struct Case {
        const char* expression;
        std::uint16_t ti;    // TASM and spasm
        std::uint16_t pasmo; // pasmo, z80asm and C
    };
    const Case cases[] = {
        {"4+5*5", 45, 29},
        {"2*3+4", 10, 10},
        {"(4+5)*5", 45, 45},
        {"4+(5*5)", 29, 29},
        {"-1+2*3", 3, 5},
        {"-(1+2)*3", 0xFFF7, 0xFFF7},
        {"1<<2+1", 5, 8},
        {"80h>>1+1", 0x41, 0x20},
        {"1|2<<1", 6, 5},
        {"10-2-3", 5, 5},
        {"100/10*2", 20, 20},
        {"2+3%2", 1, 3},
        {"$+2*2", 0x204, 0x104},
        {"($+2)*2", 0x204, 0x204},
        {"~0&0FFh+1", 0x100, 0x100}, // grouped otherwise, but the same value: no warning
        {"4+4*10", 80, 44},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.expression);
        const std::string source = std::string("\torg 100h\n\tdw ") + entry.expression + "\n";
        for (const Dialect dialect : {Dialect::Ti, Dialect::Pasmo}) {
            const Result result = assembleIn(dialect, source);
            ASSERT_TRUE(result.ok()) << messages(result.errors);
            const std::uint16_t value = dialect == Dialect::Ti ? entry.ti : entry.pasmo;
            char expected[8];
            // dw stores the low byte first, so 204h is expected as "0402" and FFF7h as "F7FF".
            std::snprintf(expected, sizeof expected, "%02X%02X", value & 0xFF, value >> 8);
            EXPECT_EQ(hexOf(result), expected) << (dialect == Dialect::Ti ? "ti" : "pasmo");
            // Equal values must give no warning even where the grouping differs, as in
            // "~0&0FFh+1".
            if (entry.ti == entry.pasmo) {
                EXPECT_TRUE(result.warnings.empty()) << messages(result.warnings);
                continue;
            }
            // Differing values must give exactly one warning, in either dialect.
            ASSERT_EQ(result.warnings.size(), 1u) << messages(result.warnings);
            const Error& warning = result.warnings.front();
            EXPECT_EQ(warning.severity, Error::Severity::Warning);
            EXPECT_EQ(warning.line, 2u);
            EXPECT_EQ(warning.column, 5u);
            // Both values, and the rule used first.
            EXPECT_NE(warning.message.find(std::to_string(entry.ti)), std::string::npos) << warning.message;
            EXPECT_NE(warning.message.find(std::to_string(entry.pasmo)), std::string::npos) << warning.message;
            // Position 0 means the message begins by naming the rule the chosen dialect applied.
            EXPECT_EQ(warning.message.find(dialect == Dialect::Ti ? "read left to right" : "with C's precedence"), 0u)
                << warning.message;
        }
    }
}

// No options are passed: the first source uses TASM's forms (#include, .equ, .org) and is read in
// the TI dialect; the second uses bare equ and org and is read as pasmo. Column 17 is where "4"
// begins after "SCORE_SIZE .equ ".
TEST(Dialect, TheSourceTellsItsDialectAndTheWarningNamesItsPlace)
{
    // The game's high-score size, as its author's TASM built it: 2Dh, not C's 1Dh.
    const char* const game = "#include \"ti83plus.inc\"\n"
                             "SCORE_SPAN .equ 5\n"
                             "SCORE_NUM .equ 5\n"
                             "SCORE_SIZE .equ 4 + SCORE_SPAN * SCORE_NUM\n"
                             "\t.org userMem\n"
                             "\tld hl,SCORE_SIZE\n";
    const Result ti = assemble(game, committedCommands(), testEquates());
    EXPECT_EQ(ti.dialect, Dialect::Ti);
    // Opcode 21 (ld hl,nn) followed by 45 = 2Dh, low byte first.
    EXPECT_EQ(hexOf(ti), "212D00");
    EXPECT_EQ(messages(ti.warnings), "source.z80:4:17: read left to right as TASM and spasm read it (the TI dialect), "
                                     "this is 45 (2Dh); with C's precedence, as pasmo reads it, it would be 29 (1Dh) "
                                     "(--dialect pasmo)\n");
    // The same lines as pasmo writes them: C's precedence.
    const Result pasmo = assemble("SCORE_SPAN equ 5\nSCORE_NUM equ 5\nSCORE_SIZE equ 4 + SCORE_SPAN * SCORE_NUM\n"
                                  "\torg 9D95h\n\tld hl,SCORE_SIZE\n",
                                  committedCommands(), testEquates());
    EXPECT_EQ(pasmo.dialect, Dialect::Pasmo);
    EXPECT_EQ(hexOf(pasmo), "211D00");
    // The pasmo reading is flagged too: one warning, because the two readings still disagree.
    EXPECT_EQ(pasmo.warnings.size(), 1u);
}

TEST(Dialect, ASourceWithoutOrgIsPlacedWhereTheCalculatorRunsIt)
{
    // With no org the program goes at 9D95h: ld hl,start is 21 95 9D, and jp $ sits three bytes on
    // at 9D98h, giving C3 98 9D. This is a Note, not a Warning.
    const Result bare = assemble("start:\tld hl,start\n\tjp $\n", committedCommands(), testEquates());
    ASSERT_TRUE(bare.ok()) << messages(bare.errors);
    EXPECT_EQ(bare.origin, 0x9D95u);
    EXPECT_EQ(hexOf(bare), "21959DC3989D");
    ASSERT_EQ(bare.warnings.size(), 1u);
    EXPECT_EQ(bare.warnings[0].severity, Error::Severity::Note);
    EXPECT_NE(bare.warnings[0].message.find("no org"), std::string::npos);
    // An org before the first byte: no note.
    const Result placed = assemble("x equ 1\n\torg 8000h\n\tnop\n", committedCommands(), testEquates());
    EXPECT_EQ(placed.origin, 0x8000u);
    EXPECT_TRUE(placed.warnings.empty()) << messages(placed.warnings);
}

TEST(Dialect, EveryByteFieldTakesMinus128To255)
{
    // Negative values are stored in two's complement (-1 is FF, -128 is 80), and so are index
    // displacements (ix-4 gives FC). -129 and 256 fall outside the range. bit -1 and rst -8 must
    // fail even though both values lie inside -128 to 255.
    const struct {
        const char* line;
        const char* bytes; // nullptr: an error
    } cases[] = {
        {"ld a,-1", "3EFF"},           {"ld (hl),-1", "36FF"},         {"ld (ix-4),-1", "DD36FCFF"},
        {"ld (iy+5),-2", "FD3605FE"},  {"ld (ix),-128", "DD360080"},   {"ld (ix+1),255", "DD3601FF"},
        {"out (-1),a", "D3FF"},        {"in a,(-2)", "DBFE"},          {"cp -128", "FE80"},
        {"add a,-1", "C6FF"},          {".db -128,255", "80FF"},       {".fill 2,-1", "FFFF"},
        {"ld (ix+1),-129", nullptr},   {"ld a,256", nullptr},          {"bit -1,a", nullptr},
        {"ld (ix-129),0", nullptr},    {"rst -8", nullptr},
    };
    for (const auto& entry : cases) {
        const Result result =
            assemble(std::string("\torg 9D95h\n\t") + entry.line + "\n", committedCommands(), testEquates());
        if (!entry.bytes) {
            // A case that should fail prints the bytes it produced instead.
            EXPECT_FALSE(result.ok()) << entry.line << " gave " << hexOf(result);
            continue;
        }
        EXPECT_TRUE(result.ok()) << entry.line << ": " << messages(result.errors);
        EXPECT_EQ(hexOf(result), entry.bytes) << entry.line;
    }
}

TEST(Dialect, ADefineIsNotExpandedInsideItself)
{
    // Each define's replacement is its own name in another case. The expected CD 34 12 (call
    // 1234h) and 3E 01 (ld a,1) show that each define is replaced once and not re-expanded within
    // its own replacement.
    const Result result = assemble("#define CALL call\n#define LD ld\n\t.org 9D95h\n\tCALL 1234h\n\tLD a,1\n",
                                   committedCommands(), testEquates());
    ASSERT_TRUE(result.ok()) << messages(result.errors);
    EXPECT_EQ(hexOf(result), "CD34123E01");
}

TEST(Dialect, ManyErrorsOfOneKindShowTheFirstFewAndACount)
{
    // A table of binary digits without .db: 498 copies of one error, and one other.
    std::string source = "\t.org 9D95h\n";
    for (int i = 0; i < 498; ++i)
        source += "\t0000 0000b\n";
    source += "\tjp nowhere\n";
    const Result result = assemble(source, committedCommands(), testEquates());
    EXPECT_EQ(result.errorCount, 499u);
    ASSERT_EQ(result.errors.size(), 7u) << messages(result.errors);
    EXPECT_EQ(result.errors[4].line, 6u);
    EXPECT_EQ(result.errors[5].message.find("... and 493 more like this ("), 0u) << result.errors[5].message;
    EXPECT_NE(result.errors[6].message.find("'nowhere' is not defined"), std::string::npos);
}

TEST(Dialect, AnErrorShowsAWindowOfItsLineWithControlCharactersEscaped)
{
    // An 8 MiB line of one error, with ESC and NUL in it.
    std::string line = "\tld a,\x1B[31m";
    line += std::string(8 * 1024 * 1024, 'x');
    line += '\0';
    const Result result = assemble(line + "\n", committedCommands(), testEquates());
    ASSERT_FALSE(result.ok());
    std::size_t total = 0;
    for (const Error& error : result.errors) {
        total += error.message.size() + error.lineText.size();
        // An escaped byte takes up to four characters (\x1B), so 4*130 allows a window of about
        // 130 source characters.
        EXPECT_LE(error.lineText.size(), 4 * 130u);
        for (const std::string* text : {&error.message, &error.lineText})
            for (const char c : *text)
                EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\t') << int(c);
    }
    EXPECT_LT(total, 4096u);
    EXPECT_NE(result.errors[0].lineText.find("\\x1B[31m"), std::string::npos) << result.errors[0].lineText;
    // The caret's place in the window is the column's.
    const Error& first = result.errors[0];
    // Column 7 is the ESC after the tab and "ld a,". The caret is an index into the window,
    // counted after escaping, so it lands on the four characters "\x1B".
    EXPECT_EQ(first.column, 7u);
    EXPECT_EQ(first.lineText.substr(first.caret, 4), "\\x1B");
}

TEST(Dialect, LongAndDeepExpressionsGivePasmosBytes)
{
    // Joins count copies of part with between placed only between copies, so repeat("1", 3, "+")
    // is "1+1+1".
    const auto repeat = [](const std::string& part, int count, const std::string& between) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i ? between : "") + part;
        return text;
    };
    const std::string cases[] = {
        repeat("1", 65, "+"),                                            // 65 terms: 129 parts
        repeat("1", 2000, "+"),                                          // far more
        repeat("(", 200, "") + "7" + repeat(")", 200, ""),              // parentheses 200 deep
        repeat("-", 100, "") + "5",                                     // signs 100 deep
        repeat("2", 15, "*") + "+" + repeat("1", 100, "-"),              // products and differences
        repeat("(1+", 150, "") + "1" + repeat(")", 150, ""),            // deep on the right
    };
    for (const std::string& expression : cases) {
        SCOPED_TRACE(expression.substr(0, 40));
        // The nop moves the ld hl to address 1, and the whole program must match pasmoBytes byte
        // for byte.
        const std::string source = "\torg 0\n\tnop\n\tld hl," + expression + "\n\tret\n";
        const Result result = assemble(source, committedCommands(), testEquates());
        ASSERT_TRUE(result.ok()) << messages(result.errors);
        EXPECT_EQ(hexOf(result), hexFromBytes(pasmoBytes(source)));
    }
    // What the parser cannot read is an error at its column, never a silent zero.
    const Result deep = assemble("\tld hl," + std::string(300, '(') + "1" + std::string(300, ')') + "\n",
                                 committedCommands(), testEquates());
    ASSERT_FALSE(deep.ok());
    EXPECT_NE(deep.errors[0].message.find("nests more than 256 deep"), std::string::npos);
    EXPECT_EQ(deep.errors[0].line, 1u);
}

TEST(Dialect, ForwardEquChainsResolveOrSayHowDeepTheyGo)
{
    const auto chain = [](int length) {
        // Builds n0 equ n1+1 up to n(length) equ 5 after the ld hl,n0, so every name is a forward
        // reference. n0 comes to 5 + length: for 300 that is 305 = 131h, which gives 21 31 01.
        std::string source = "\torg 0\n\tld hl,n0\n";
        for (int i = 0; i < length; ++i)
            source += "n" + std::to_string(i) + " equ n" + std::to_string(i + 1) + "+1\n";
        source += "n" + std::to_string(length) + " equ 5\n";
        return source;
    };
    // pasmo takes this chain too, but its passes resolve only part of it (it
    // gives 0001h): 300 names each one more than the next come to 5 + 300.
    const Result resolved = assemble(chain(300), committedCommands(), testEquates());
    ASSERT_TRUE(resolved.ok()) << messages(resolved.errors);
    EXPECT_EQ(hexOf(resolved), "213101");
    // 1200 names exceed the limit of 1000. The error must report the depth and must not call the
    // chain a name defined by itself.
    const Result tooDeep = assemble(chain(1200), committedCommands(), testEquates());
    ASSERT_FALSE(tooDeep.ok());
    EXPECT_NE(tooDeep.errors[0].message.find("more than 1000 names each defined by a later one"), std::string::npos)
        << messages(tooDeep.errors);
    EXPECT_EQ(tooDeep.errors[0].message.find("defined by itself"), std::string::npos);
}

TEST(Dialect, IncludesAreLookedForBesideTheFileThenInEachFolderThenBuiltIn)
{
    // Records every path readFile is asked for, in order. The map gives defs.inc only under
    // "second", and ion.inc exists nowhere on disk.
    std::vector<std::string> asked;
    const std::map<std::string, std::string> files = {{"second/defs.inc", "WIDTH equ 96\n"}};
    Options options;
    options.fileName = "src/main.z80";
    options.includeFolders = {"first", "second"};
    options.readFile = [&](const std::filesystem::path& path) {
        asked.push_back(path.generic_string());
        const auto found = files.find(path.generic_string());
        return fileText(found == files.end() ? std::nullopt : std::optional<std::string>(found->second));
    };
    // Lets ion.inc fall back to its built-in names, which define progstart as 9D95h. That address
    // is the origin checked below.
    options.shellNames = [](const std::string& shell) { return includeNames(shell); };
    const Result found = assemble("#include \"defs.inc\"\n#include \"ion.inc\"\n\t.org progstart\n\t.db WIDTH\n",
                                  committedCommands(), testEquates(), options);
    EXPECT_TRUE(found.ok()) << messages(found.errors);
    EXPECT_EQ(found.origin, 0x9D95u);
    // Source folder first (src, taken from fileName), then each include folder in order. The
    // search stops at the first hit, so defs.inc is not looked for after second; ion.inc is tried
    // in all three folders before the built-in is used.
    EXPECT_EQ(asked, (std::vector<std::string>{"src/defs.inc", "first/defs.inc", "second/defs.inc", "src/ion.inc",
                                               "first/ion.inc", "second/ion.inc"}));
    const Result missing = assemble("\t.org 0\n#include \"mirage2.inc\"\n", committedCommands(), testEquates(), options);
    ASSERT_EQ(missing.errors.size(), 1u);
    // The message lists every folder searched, in the order searched.
    EXPECT_EQ(missing.errors[0].message, "cannot find the file 'mirage2.inc': looked in 'src', 'first', 'second'; "
                                         "give the folder that holds it with -I DIR");
    // A file on disk of a built-in include's name wins over it.
    options.readFile = [](const std::filesystem::path& path) {
        return fileText(path.filename() == "ion.inc" ? std::optional<std::string>("progstart equ 4000h\n")
                                                     : std::nullopt);
    };
    const Result own = assemble("#include \"ion.inc\"\n\t.org progstart\n\tnop\n", committedCommands(), testEquates(),
                                options);
    EXPECT_EQ(own.origin, 0x4000u);
}

TEST(Dialect, TheSpasmAndBrassForms)
{
    // A case with nullptr bytes must fail with message somewhere in its first error. In the .align
    // case the nop sits at 1, two zeros pad to 4, and then 01 follows. SIZE is read left to right
    // as (4+5)*5 = 45 = 2Dh, and HALF is 22 = 16h.
    const struct {
        const char* what;
        const char* source;
        const char* bytes;   // nullptr: an error
        const char* message; // a part of the first error
    } cases[] = {
        {"#comment", "\t.org 0\n#comment\n\tthis is not read\n#endcomment\n\tnop\n", "00", ""},
        {".align", "\t.org 1\n\tnop\n\t.align 4\n\t.db 1\n", "00000001", ""},
        {".echo", "\t.org 0\n\t.echo \"building\"\n\tnop\n", "00", ""},
        {"#macro with #if and #elif",
         "#macro pick(n)\n#if n == 1\n\t.db 10h\n#elif n == 2\n\t.db 20h\n#else\n\t.db 30h\n#endif\n#endmacro\n"
         "\t.org 0\n\tpick(1)\n\tpick(2)\n\tpick(3)\n",
         "102030", ""},
        {".binarymode and .variablename", "\t.binarymode ti8x\n\t.variablename \"GAME\"\n\t.org 0\n\tnop\n", "00", ""},
        {".error", "\t.org 0\n\t.error \"needs TI83P\"\n", nullptr, "needs TI83P"},
        {"an unread form names its assembler", "\t.org 0\n\t.incbin \"pic.bin\"\n", nullptr,
         "'.incbin' is a directive of spasm and Brass that Quorvel does not read"},
        {"-D", "\t.org 0\n#ifdef FROM_COMMAND_LINE\n\t.db VALUE\n#endif\n", "2A", ""},
        {"defines in equ values", "#define SPAN 5\nSIZE .equ 4 + SPAN * 5\nHALF: equ SIZE / 2\n\t.org 0\n\t.db SIZE,HALF\n",
         "2D16", ""},
    };
    for (const auto& entry : cases) {
        Options options;
        // Every case gets these defines, but only the "-D" case reads them: VALUE 42 is 2Ah.
        options.defines = {{"FROM_COMMAND_LINE", "1"}, {"VALUE", "42"}};
        const Result result = assemble(entry.source, committedCommands(), testEquates(), options);
        if (!entry.bytes) {
            ASSERT_FALSE(result.ok()) << entry.what;
            EXPECT_NE(result.errors[0].message.find(entry.message), std::string::npos)
                << entry.what << ": " << result.errors[0].message;
            continue;
        }
        EXPECT_TRUE(result.ok()) << entry.what << ": " << messages(result.errors);
        EXPECT_EQ(hexOf(result), entry.bytes) << entry.what;
    }
    // No org is given. .binarymode ti8x selects the 8xp output form and .variablename gives the
    // variable's name.
    const Result brass = assemble("\t.binarymode ti8x\n\t.variablename \"GAME\"\n\tnop\n", committedCommands(),
                                  testEquates());
    EXPECT_EQ(brass.outputForm, "8xp");
    EXPECT_EQ(brass.variableName, "GAME");
}

} // namespace
} // namespace quorvel::assembler
