// The assembler read case by case: each row of a table is a piece of TI-dialect
// source and the bytes it must give (or the error it must report, with its
// place), so that a reader sees at once which reading broke.

#include "assembler/assembler.h"
#include "assembler_support.h"
#include "data_files/committed_tables.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvel::assembler {
namespace {

using testing_support::committedCommands;

// One row of the dialect table: a label for the failure message, the whole source, the bytes
// expected and the address the first byte must land at.
struct Case {
    const char* what;
    const char* source;
    // Blanks are only there for reading and may fall inside a byte, as in "486900786 12C623B63"
    // where the blank splits 61h; withoutBlanks drops them before comparing.
    const char* bytes; // upper-case hex; the first byte is at the origin
    // Rows with an org give its address here: "org and its forms" starts at 9D93h, and its second
    // org at 9D96h leaves 9D94h and 9D95h as zeros between the two nops.
    std::uint32_t origin = ProgramStart;
};

// Sources without an org start at 9D95h, where the calculator runs a program.
const Case Cases[] = {
    {"plain instructions", "\tnop\n\tld a,5\n\tld hl,1234h\n\tret\n", "003E052134 12C9"},
    {"any case", "\tLD A,B\n\tLd Hl,(1234H)\n\tEXX\n\texx\n", "782A3412D9D9"},
    {"label with colon", "start:\tjp start\n", "C3959D"},
    {"label without colon", "start\tjp start\n", "C3959D"},
    {"label alone on a line", "\tnop\nhere:\n\tjp here\n", "00C3969D"},
    {"label then instruction with one blank", "loop ld a,5\n\tjr loop\n", "3E0518FC"},
    {"indented label with colon", "\tnop\n  there: jr there\n", "0018FE"},
    {"forward reference", "\tjp later\n\tnop\nlater:\tret\n", "C3999D 00C9"},
    {"jr and djnz to labels", "top:\tdjnz top\n\tjr z,top\n\tjr next\nnext:\n", "10FE28FC1800"},
    {"jr to $+n", "\tjr $+2\n\tjr $\n\tjr $-4\n", "180018FE18FA"},
    {"org and its forms", "\t.org 9D93h\n\tnop\n\torg $9D95+1\n\tnop\n", "00000000", 0x9D93},
    {"org with the SDK's name", "\t.org userMem-2\n\t.db t2ByteTok,tAsmCmp\n", "BB6D", 0x9D93},
    {"numbers in every form", "\t.db 0FFh,$FE,0xFD,%11111100,11111011b,250,'A',0b11111001,17o,10d\n",
     "FFFEFDFCFBFA41F90F0A"},
    {"$ alone is the statement's address", "\t.org 100h\n\t.dw $,$+2\n\tld hl,$\n", "0001 0201 210401", 0x100},
    {"operators and C's precedence in a pasmo-style source",
     "\tdb 1+2*3,(1+2)*3,10/3,10%3,1<<4,80h>>3,0F0h&3Ch,1|6,0FFh^0Fh,~0FEh&0FFh,-1&0FFh,2+-1\n",
     "0709030110103007F001FF01"},
    {"comparisons for #if", "\t.db 1==1,1!=1,2<3,3<=2,2>1,1>=1,1&&0,1||0\n", "0100010001010001"},
    {"strings and characters in db", "\t.db \"Hi\",0,'x',\"a,b;c\"\n", "486900786 12C623B63"},
    {"string escapes", "\t.db \"\\\"q\\\\\\n\\t\\0\\x41\"\n", "22715C0A090041"},
    {"dw low byte first", "\t.dw 1234h,-1,label\nlabel:\n", "3412FFFF9B9D"},
    {"defb defw defm byte word", "\tdefb 1\n\tdefw 2\n\tdefm \"ab\"\n\t.byte 3\n\t.word 4\n", "010200616203 0400"},
    {"fill block ds", "\t.fill 3,0AAh\n\t.fill 2\n\t.block 2\n\tds 1,7\n", "AAAAAA0000000007"},
    {"equ in its forms",
     "one .equ 1\ntwo equ 2\nthree = 3\nfour:\tequ 4\n\tfive equ 5\n\t.db one,two,three,four,five\n",
     "0102030405"},
    {"equ of a later label", "size equ end-start\nstart:\t.db size\nend:\n", "01"},
    {"equ of a later equ", "a1 equ a2+1\na2 equ 5\n\t.db a1\n", "06"},
    {"#define constant", "#define SEVEN 7\n\tld a,SEVEN\n", "3E07"},
    {"#define one-line macro", "#define mycall(x) rst 28h \\ .dw x\n\tmycall(_PutS)\n", "EF0A45"},
    {"#define macro with two parameters", "#define LDW(r,v) ld r,v\n\tLDW(hl,1234h)\n\tLDW(a,1)\n", "2134123E01"},
    {"a macro's name without arguments is left alone", "#define f(x) x\nf:\t.dw f\n", "959D"},
    {"macro called without parentheses", "#define mycall(x) rst 28h \\ .dw x\n\tmycall _PutS\n", "EF0A45"},
    {"bcall built in, every spelling",
     "\tbcall(_PutS)\n\tb_call(_PutS)\n\tB_CALL(_putS)\n\tBCALL(_PUTS)\n\tb_call _PutS\n",
     "EF0A45EF0A45EF0A45EF0A45EF0A45"},
    {"b_jump", "\tb_jump(_JForceCmdNoChar)\n", "CD50002740"},
    {"rst 28h with .dw, on one line", "\trst 28h \\ .dw _PutS\n", "EF0A45"},
    {"rst in every form", "\trst 0\n\trst 08h\n\trst $10\n\trst rBR_CALL\n\trst rFINDSYM\n\trst 38h\n", "C7CFD7EFD7FF"},
    {"SDK names in any case", "\tld hl,PLOTSSCREEN+245\n\tcp kenter\n\tset textInverse,(iy+textFlags)\n",
     "213594FE05FDCB05DE"},
    {"a name the source defines wins", "kEnter equ 99\n\tcp kEnter\n", "FE63"},
    {"#include of the SDK file that is not there",
     "#include \"ti83plus.inc\"\n.nolist\n#include \"/inc/ti83plus.inc\"\n.list\n\tbcall(_ClrLCDFull)\n", "EF4045"},
    {"#ifdef #ifndef #else #endif", "#define TI83P\n#ifdef TI83P\n\t.db 1\n#else\n\t.db 2\n#endif\n#ifndef TI83P\n\t.db 3\n#else\n\t.db 4\n#endif\n",
     "0104"},
    {"nested conditions", "#ifdef NOPE\n#ifdef ALSO\n\t.db 1\n#else\n\t.db 2\n#endif\n#else\n\t.db 3\n#endif\n", "03"},
    {"#if with values and defined()", "#define V 3\n#if V > 2 && defined(V)\n\t.db 1\n#elif V == 2\n\t.db 2\n#endif\n#if !defined(W)\n\t.db 5\n#endif\n",
     "0105"},
    {"include guard", "#ifndef _G\n#define _G\n\t.db 1\n#endif\n#ifndef _G\n\t.db 2\n#endif\n", "01"},
    {"multi-line macro", "#macro twice(v)\n\t.db v\n\t.db v\n#endmacro\n\ttwice(9)\n", "0909"},
    {"macro calling a macro", "#define one(x) .db x\n#macro two(a,b)\n\tone(a)\n\tone(b)\n#endmacro\n\ttwo(1,2)\n", "0102"},
    {"index registers", "\tld a,(ix+5)\n\tld (iy-2),0\n\tld (ix),7\n\tld b,(iy)\n\tinc (ix+127)\n\tbit 0,(iy-128)\n",
     "DD7E05FD36FE00DD360007FD4600DD347FFDCB8046"},
    {"ex af,af' and friends", "\tex af,af'\n\tex af,af\n\tex (sp),hl\n\tjp (hl)\n\tjp (ix)\n", "0808E3E9DDE9"},
    {"ports", "\tin a,(c)\n\tout (1),a\n\tin a,(0FEh)\n\tout (c),b\n", "ED78D301DBFEED41"},
    {"undocumented forms", "\tld a,ixh\n\tld ixl,b\n\tsll a\n\tin f,(c)\n\tout (c),0\n", "DD7CDD68CB37ED70ED71"},
    {"alu with and without a,", "\tsub a,b\n\tsub b\n\tand a,5\n\tcp a,(hl)\n\tadd a,c\n", "9090E605BE81"},
    {"memory operand versus value in parentheses", "\tld a,(10h)\n\tld a,(1+2)*2\n\tld hl,(4)\n", "3A10003E062A0400"},
    {"im and bit numbers as values", "\tim 1\n\tim 2\n\tbit 7,a\n\tres 1+1,b\n", "ED56ED5ECB7FCB90"},
    {"local labels", "first:\n.loop\tdjnz .loop\n@x:\tjr @x\nsecond:\n.loop:\tjr .loop\n", "10FE18FE18FE"},
    {"several statements with \\", "\tld a,1 \\ ld b,2 \\ nop\n", "3E010602 00"},
    {"comments and blank lines", "; a comment\n\n\tnop ; a comment with \"quote\n\t.db ';' ; semicolon as a character\n",
     "003B"},
    {"a byte-order mark and CR LF", "\xEF\xBB\xBF\tnop\r\n\tret\r\n", "00C9"},
    {".end stops reading", "\tnop\n\t.end\n\tthis is not read\n", "00"},
    {"listing control and echo", "\t.list\n\t.nolist\n\t.echo \"hello\"\n\tnop\n", "00"},
    {"byte values wrap from negative", "\tld a,-1\n\t.db -128\n", "3EFF80"},
    {"the forms the source writer uses",
     "\torg 9D93h\n\tdb t2ByteTok,tAsmCmp\nL9D95:\n\tbcall(_PutS)\t; a comment\n\tld hl,plotSScreen+245\n"
     "\trst rFINDSYM\n\tcp kEnter\n\tjr L9D95\n\tjr L9D95+1\n\tdb 0EDh,70h\t; in f,(c)\n",
     "BB6D EF0A45 213594 D7 FE05 18F5 18F4 ED70", 0x9D93},
    {"pasmo's macros, as the source writer defines bcall",
     "bcall:\tmacro address\n\trst 28h\n\tdw 0+address\n\tendm\ntwo MACRO a, b\n\tdb a\n\tdb b\n\tENDM\n"
     "\tbcall(_PutS)\n\tbcall _ClrLCDFull\n\ttwo 1, 2\n",
     "EF0A45 EF4045 0102"},
    {"gaps between orgs are zero", "\torg 10h\n\t.db 1\n\torg 13h\n\t.db 2\n", "01000002", 0x10},
};

// Turns bytes into upper-case hex, two digits per byte, high nibble first, with no separators; so
// 3Eh gives "3E" and an empty vector gives an empty string, the form the tables take once blanks
// are removed.
std::string hexOf(const std::vector<std::uint8_t>& bytes)
{
    // Indexed by a nibble from 0 to 15; the array's terminating zero is never reached.
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += Digits[byte >> 4];
        text += Digits[byte & 15];
    }
    return text;
}

// Copies the text without its spaces; only ' ' is dropped, so a tab or newline in an expected
// string would still count.
std::string withoutBlanks(const char* text)
{
    std::string out;
    for (const char* c = text; *c; ++c)
        if (*c != ' ')
            out += *c;
    return out;
}

// Gathers every error as file:line:column: message, one per line, so a failing row shows the
// assembler's whole report and not just the first error.
std::string errorsOf(const Result& result)
{
    std::string text;
    for (const Error& error : result.errors)
        text += error.file + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
                error.message + "\n";
    return text;
}

TEST(Assembler, ReadsTheDialect)
{
    for (const Case& entry : Cases) {
        // Each row is assembled on its own with the committed command table and the SDK names, so
        // labels and defines from one row never reach another.
        const Result result = assemble(entry.source, committedCommands(), testEquates());
        // EXPECT rather than ASSERT, so the bytes and origin are still compared and one row can
        // show several mismatches at once.
        EXPECT_TRUE(result.ok()) << entry.what << ":\n" << errorsOf(result);
        EXPECT_EQ(hexOf(result.bytes), withoutBlanks(entry.bytes)) << entry.what;
        EXPECT_EQ(result.origin, entry.origin) << entry.what;
    }
}

// One row of the error table: the source, the 1-based line and column the first error must point
// at, and a part of its text.
struct BadCase {
    const char* what;
    const char* source;
    std::uint32_t line;
    // Columns count from 1 and a tab counts as one column: in "\tjp nowhere" the name starts at
    // column 5 (tab, j, p, blank, n).
    std::uint32_t column;
    const char* message; // a part of the message
};

// One case for every kind of error, with where it must point.
const BadCase BadCases[] = {
    {"unknown instruction", "\tnop\n\tfrob a\n", 2, 2, "'frob' is not an instruction, directive or macro"},
    {"operand form the table lacks", "\tld (de),5\n", 1, 2, "is not an instruction of the command table"},
    {"undefined name", "\tjp nowhere\n", 1, 5, "'nowhere' is not defined"},
    {"jr out of range", "\tjr far\n\t.fill 200\nfar:\n", 1, 5, "a relative jump reaches -128 to 127"},
    {"djnz out of range backwards", "back:\t.fill 130\n\tdjnz back\n", 2, 7, "a relative jump reaches"},
    {"byte too big", "\tld a,256\n", 1, 7, "does not fit in a byte"},
    {"word too big", "\tld hl,10000h\n", 1, 8, "does not fit in a word"},
    {"displacement too big", "\tld a,(ix+128)\n", 1, 10, "does not fit in an index displacement"},
    {"bit number the table lacks", "\tbit 8,a\n", 1, 6, "0 to 7 here, not 8"},
    {"rst vector the table lacks", "\trst 5\n", 1, 6, "not 5"},
    {"im mode the table lacks", "\tim 3\n", 1, 5, "not 3"},
    {"label defined twice", "here:\tnop\nhere:\tnop\n", 2, 1, "'here' is already defined"},
    {"bad number", "\tld a,12x\n", 1, 7, "'12x' is not a number"},
    {"missing parenthesis", "\tld a,(1+2\n", 1, 7, "')' is missing"},
    {"missing operand", "\tld a,\n", 1, 7, "an operand is missing"},
    {"unknown directive", "#frobnicate\n", 1, 1, "'#frobnicate' is not a directive"},
    {"#else without #if", "#else\n", 1, 1, "#else without #if"},
    {"#endif without #if", "#endif\n", 1, 1, "#endif without #if"},
    {"#if without #endif", "#ifdef X\n\tnop\n", 2, 1, "#if without #endif"},
    {"include without a way to read files", "#include \"missing.inc\"\n", 1, 10, "cannot find the file 'missing.inc'"},
    {"macro with the wrong number of arguments", "#define M(a,b) .db a,b\n\tM(1)\n", 2, 2, "'M' takes 2 arguments, not 1"},
    {"org of a later name", "\torg later\nlater:\n", 1, 6, "must be known where it is written"},
    {"fill count too big", "\t.fill 70000\n", 1, 8, "outside 0 to 65536"},
    {"division by zero", "\t.db 1/0\n", 1, 7, "division by zero"},
    {"unterminated string", "\t.db \"abc\n", 1, 6, "the string has no closing"},
    {"program past FFFFh", "\torg 0FFFEh\n\t.dw 1,2\n", 2, 2, "runs past FFFFh"},
    {"equ defined by itself", "x equ x+1\n\t.db x\n", 1, 7, "'x' is defined by itself"},
    {"equ without a name", "\tequ 5\n", 1, 2, "equ needs a name"},
    {"a define is not expanded inside itself", "#define L L+1\n\t.db L\n", 2, 6, "'L' is not defined"},
    {"defines that expand too deep",
     "#define D0 D1\n#define D1 D2\n#define D2 D3\n#define D3 D4\n#define D4 D5\n#define D5 D6\n#define D6 D7\n"
     "#define D7 D8\n#define D8 D9\n#define D9 Da\n#define Da Db\n#define Db Dc\n#define Dc Dd\n#define Dd De\n"
     "#define De Df\n#define Df Dg\n#define Dg Dh\n#define Dh Di\n#define Di Dj\n#define Dj Dk\n#define Dk Dl\n"
     "#define Dl Dm\n#define Dm Dn\n#define Dn Do\n#define Do Dp\n#define Dp Dq\n#define Dq Dr\n#define Dr Ds\n"
     "#define Ds Dt\n#define Dt Du\n#define Du Dv\n#define Dv Dw\n#define Dw Dx\n\t.db D0\n",
     34, 6, "expand more than 32 deep"},
    {"macro that calls itself", "#macro m\n\tnop\n\tm\n#endmacro\n\tm\n", 5, 2, "'m' calls itself"},
    {"error inside a macro points at its call", "#define bad(x) ld a,x\n\tnop\n\tbad(300)\n", 3, 2, "does not fit in a byte"},
};

TEST(Assembler, ReportsEachErrorWithItsPlace)
{
    for (const BadCase& entry : BadCases) {
        const Result result = assemble(entry.source, committedCommands(), testEquates());
        // ASSERT stops the test at the first row that assembles cleanly, because front() below
        // needs at least one error.
        ASSERT_FALSE(result.ok()) << entry.what;
        const Error& error = result.errors.front();
        // With default options, errors name the main source source.z80.
        EXPECT_EQ(error.file, "source.z80") << entry.what;
        EXPECT_EQ(error.line, entry.line) << entry.what << ": " << errorsOf(result);
        EXPECT_EQ(error.column, entry.column) << entry.what << ": " << errorsOf(result);
        // Only a part of the message is matched, so each row pins the meaning and the place but
        // leaves the rest of the wording free.
        EXPECT_NE(error.message.find(entry.message), std::string::npos) << entry.what << ": " << error.message;
    }
}

TEST(Assembler, ReportsEveryErrorInSourceOrder)
{
    // Four faulty lines: an undefined name, a byte of 300, an unknown instruction and a jr over a
    // 300-byte fill. The fill itself and the far: label are valid, so exactly four errors must
    // come back, one per line and in source order.
    const Result result = assemble("\tjp nowhere\n\tld a,300\n\tfrob\n\tjr far\n\t.fill 300\nfar:\n",
                                   committedCommands(), testEquates());
    // The count is checked first with ASSERT so the indexing below stays in range.
    ASSERT_EQ(result.errors.size(), 4u) << errorsOf(result);
    EXPECT_EQ(result.errors[0].line, 1u);
    EXPECT_EQ(result.errors[1].line, 2u);
    EXPECT_EQ(result.errors[2].line, 3u);
    EXPECT_EQ(result.errors[3].line, 4u);
    // lineText is the source line as written, with its leading tab kept and its newline dropped.
    EXPECT_EQ(result.errors[1].lineText, "\tld a,300");
}

TEST(Assembler, IncludesFilesBesideTheIncludingFile)
{
    // Keys are generic paths with forward slashes; an include is looked up beside the file that
    // names it, so defs.inc in src/ asks for src/sub/more.inc.
    const std::map<std::string, std::string> files = {
        {"src/defs.inc", "#include \"sub/more.inc\"\nWIDTH equ 96\n"},
        {"src/sub/more.inc", "HEIGHT equ 64\n\t.db 1\n\tfrob\n"},
    };
    Options options;
    options.fileName = "src/main.z80";
    std::vector<std::string> asked;
    // Records each path asked for, so the test also checks the order of reads and that nothing
    // else is read.
    options.readFile = [&](const std::filesystem::path& path) {
        asked.push_back(path.generic_string());
        const auto found = files.find(path.generic_string());
        // A path not in the map comes back as a missing file, not as an empty one.
        return fileText(found == files.end() ? std::nullopt : std::optional<std::string>(found->second));
    };
    const Result result = assemble("\t.db 0\n#include \"defs.inc\"\n\t.db WIDTH,HEIGHT\n", committedCommands(),
                                   testEquates(), options);
    EXPECT_EQ(asked, (std::vector<std::string>{"src/defs.inc", "src/sub/more.inc"}));
    ASSERT_EQ(result.errors.size(), 1u) << errorsOf(result);
    EXPECT_EQ(result.errors[0].file, "src/sub/more.inc");
    EXPECT_EQ(result.errors[0].line, 3u);
    EXPECT_EQ(result.errors[0].column, 2u);
    // Bytes still come out despite the error: 00 from main, 01 from more.inc, then WIDTH 96 = 60h
    // and HEIGHT 64 = 40h.
    EXPECT_EQ(hexOf(result.bytes), "00016040");
}

TEST(Assembler, IncludeThatIncludesItselfStops)
{
    Options options;
    // Every path reads as a file that includes self.inc again, so without a nesting limit the
    // reading would never end.
    options.readFile = [](const std::filesystem::path&) { return fileText("#include \"self.inc\"\n"); };
    const Result result = assemble("#include \"self.inc\"\n", committedCommands(), testEquates(), options);
    ASSERT_FALSE(result.ok());
    // Only the kind of message is checked, not the depth reached or where the error points.
    EXPECT_NE(result.errors[0].message.find("nests more than"), std::string::npos);
}

TEST(Assembler, ListsAddressBytesAndLine)
{
    Options options;
    options.wantListing = true;
    const Result result =
        assemble("\torg 9D95h\nstart:\n\tld a,1 \\ ret\n\t.db \"ok\"\n", committedCommands(), testEquates(), options);
    ASSERT_TRUE(result.ok()) << errorsOf(result);
    ASSERT_EQ(result.listing.size(), 4u);
    // sourceText is the line without its newline; a line that makes no bytes still has an address,
    // here 9D95h as set by the org.
    EXPECT_EQ(result.listing[1].sourceText, "start:");
    EXPECT_EQ(result.listing[1].address, 0x9D95u);
    EXPECT_EQ(result.listing[2].line, 3u);
    EXPECT_EQ(hexOf(result.listing[2].bytes), "3E01C9");
    EXPECT_EQ(result.listing[3].address, 0x9D98u);
    EXPECT_EQ(hexOf(result.listing[3].bytes), "6F6B");
}

TEST(Assembler, OneLineAtAnAddress)
{
    // Unlike the dialect table, each row is a single line assembled at a given address with no
    // source around it.
    struct LineCase {
        const char* line;
        std::uint32_t address;
        const char* bytes; // nullptr: not one complete instruction
    };
    const LineCase lines[] = {
        {"ld a,0FFh", 0x9D95, "3EFF"},
        {"jp 9DA0h", 0x9D95, "C3A09D"},
        {"bcall(_PutS)", 0x9D95, "EF0A45"},
        {"jr $-4", 0x9D99, "18FA"},
        {"jr $-4 ; back", 0x9D99, "18FA"},
        {".db 1,2", 0, "0102"},
        {"ld a,", 0x9D95, nullptr},
        {"jp somewhere", 0x9D95, nullptr},
        {"ld b,c \\ ld c,b", 0x9D95, nullptr},
        {"org 100h", 0x9D95, nullptr},
        {"", 0x9D95, nullptr},
        {"hello", 0x9D95, nullptr},
    };
    for (const LineCase& entry : lines) {
        const LineResult bytes = assembleLine(entry.line, entry.address, committedCommands(), testEquates());
        // Failing rows check only that the result is not ok, not which problem is given.
        if (!entry.bytes) {
            EXPECT_FALSE(bytes.ok()) << entry.line;
            continue;
        }
        // ASSERT, so a line that fails does not go on to compare bytes it never produced.
        ASSERT_TRUE(bytes.ok()) << entry.line << ": " << bytes.problem;
        EXPECT_EQ(hexOf(bytes.bytes), entry.bytes) << entry.line;
    }
}

} // namespace
} // namespace quorvel::assembler
