// The assembler source: its acceptance test is that pasmo and z80asm both
// assemble it back to exactly the program's bytes, for the golden programs,
// for every instruction of the table, for random code and random bytes, and for
// a 16 KiB program. The golden files pin what the source looks like.

#include "analysis/analysis.h"
#include "core/platform.h"
#include "data_files/committed_tables.h"
#include "support/committed_source.h"
#include "data_files/z80_reference.h"
#include "program_maker.h"
#include "source/assembler_source.h"
#include "source/source_document.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <random>

namespace quorvel {
namespace {

using namespace testing_support;

std::string assemblerPath(Assembler kind)
{
    const char* name = kind == Assembler::Pasmo ? "pasmo" : "z80asm";
    const std::optional<std::string> path = findProgram(name);
    if (!path)
        throw std::runtime_error(std::string(name) +
                                 " is not installed: scripts/setup-debian.sh test installs pasmo and z80asm");
    return *path;
}

// The bytes an assembler makes of a source; throws with its messages when it fails.
std::string assembled(Assembler kind, const std::string& source)
{
    TemporaryFolder folder;
    const std::filesystem::path input = folder.path() / "program.asm";
    const std::filesystem::path output = folder.path() / "program.bin";
    writeBinaryFile(input, source);
    const ProcessResult run = kind == Assembler::Pasmo
                                  ? runProcess(assemblerPath(kind), {input.string(), output.string()})
                                  : runProcess(assemblerPath(kind), {"-o", output.string(), input.string()});
    if (run.exitCode != 0 || !std::filesystem::exists(output))
        throw std::runtime_error((kind == Assembler::Pasmo ? "pasmo: " : "z80asm: ") + run.out + run.err);
    return readBinaryFile(output);
}

// Both assemblers turn the source of digits back into its bytes.
void expectReassembles(const std::string& digits, const std::string& source, const std::string& what)
{
    for (const Assembler kind : {Assembler::Pasmo, Assembler::Z80asm}) {
        const char* name = kind == Assembler::Pasmo ? "pasmo" : "z80asm";
        std::string bytes;
        try {
            bytes = assembled(kind, source);
        } catch (const std::runtime_error& error) {
            ADD_FAILURE() << what << ": " << std::string(error.what()).substr(0, 2000);
            continue;
        }
        // The source starts with the AsmComp token, as the calculator holds the program.
        const std::string expected = "BB6D" + digits;
        const std::string got = hexFromBytes(bytes);
        if (got == expected)
            continue;
        std::size_t at = 0;
        while (at < std::min(got.size(), expected.size()) && got[at] == expected[at])
            ++at;
        ADD_FAILURE() << what << ": " << name << " assembles " << got.size() / 2 << " bytes for "
                      << expected.size() / 2 << ", first difference at byte " << at / 2 << " (address "
                      << std::hex << platform::LoadAddress - 2 + at / 2 << std::dec << ")";
    }
}

std::string randomBytes(std::size_t count, std::mt19937& random)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>(random() & 0xFF));
    return hexFromBytes(bytes);
}

std::string seedNote() { return " (seed " + std::to_string(testSeed()) + ", QUORVEL_TEST_SEED repeats it)"; }

// Every golden program: tests/source/golden/NAME.z80, written for pasmo, and
// NAME.asm, the source Quorvel writes of its bytes. QUORVEL_UPDATE_GOLDEN=1
// rewrites the .asm files after a deliberate change of the output.
TEST(AssemblerSource, GoldenProgramsGiveTheirSourceAndReassemble)
{
    const std::filesystem::path folder = std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests/source/golden";
    std::vector<std::filesystem::path> programs;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".z80")
            programs.push_back(entry.path());
    std::sort(programs.begin(), programs.end());
    ASSERT_GE(programs.size(), 5u);
    const bool update = std::getenv("QUORVEL_UPDATE_GOLDEN") != nullptr;
    for (const std::filesystem::path& program : programs) {
        SCOPED_TRACE(program.filename().string());
        std::string digits = hexFromBytes(assembled(Assembler::Pasmo, readBinaryFile(program)));
        if (digits.starts_with("BB6D"))
            digits.erase(0, 4);
        const std::string source = sourceOf(digits);
        std::filesystem::path golden = program;
        golden.replace_extension(".asm");
        if (update)
            writeBinaryFile(golden, source);
        EXPECT_EQ(source, readBinaryFile(golden))
            << "rewrite the golden file after a deliberate change with QUORVEL_UPDATE_GOLDEN=1";
        expectReassembles(digits, source, program.filename().string());
    }
}

// The corpus of programs written as TI programmers write them
// (tests/analysis/corpus and its held-out part): each source reassembles,
// and reads as theirs.
TEST(AssemblerSource, CorpusProgramsReassembleAndUseTheSdkNames)
{
    const std::filesystem::path folder = std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests/analysis/corpus";
    std::map<std::string, std::string> sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".hex")
            continue;
        std::string digits = readBinaryFile(entry.path());
        while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r'))
            digits.pop_back();
        const std::string source = sourceOf(digits);
        expectReassembles(digits, source, entry.path().filename().string());
        sources[entry.path().stem().string()] = source;
    }
    ASSERT_TRUE(sources.contains("ion_maze") && sources.contains("buffers") && sources.contains("hello_menu"));
    const struct {
        const char* program;
        const char* line;
    } expected[] = {
        {"hello_menu", "\tbcall(_GetKey)\n\tcp kClear\n"},
        {"hello_menu", "\tcp kUp\n"},
        {"ion_maze", "\tbcall(_GetCSC)\n\tor a\n"},
        {"ion_maze", "\tcp skClear\n"},
        {"ion_maze", "\tret\n\tjr nc,L9DA6\n\tdb \"Tile Maze 1.2\",0\nL9DA6:\n"},
        {"buffers", "\tld hl,plotSScreen+245\n"},
        {"buffers", "\tld a,(appBackUpScreen+3)\n"},
        {"buffers", "\tds 768,0FFh\n"},
        {"mirage_menu", "\tdw str_9E8D,str_9E9A,str_9EA5,str_9EB0\n"},
        {"inline_text", "\tcall sub_9DE5\n\tdb \"Inline text\",0\n"},
    };
    for (const auto& e : expected)
        EXPECT_NE(sources[e.program].find(e.line), std::string::npos)
            << e.program << " lacks \"" << e.line << "\":\n" << sources[e.program];
}

// Every row of the command table once, in one program the flow walks through
// (the rows that end a path come last), with operands that name nothing.
TEST(AssemblerSource, EveryInstructionOfTheTableReassembles)
{
    const CommandSet& commands = committedCommands();
    const auto endsPath = [&commands](int row) {
        const InstructionFacts& facts = commands.facts(row);
        return facts.flow == Flow::ComputedJump ||
               ((facts.flow == Flow::Return || facts.flow == Flow::Jump) && !facts.conditional);
    };
    std::string digits;
    for (int row = 1; row <= commands.CommandCount(); ++row) {
        if (endsPath(row))
            continue;
        // Relative jumps to the next instruction; displacement 71h names no flag byte.
        const bool relative = commands.facts(row).operand == OperandKind::Relative;
        digits += fillOperand(commands.table().row(row), relative ? 0x00 : 0x71, 0x12);
    }
    digits += "C9";
    const Analysis analysis = analyse(digits, commands);
    EXPECT_TRUE(std::all_of(analysis.pieces.begin(), analysis.pieces.end(),
                            [](const Piece& piece) { return piece.kind == PieceKind::Code; }))
        << "every row is reached as code";
    expectReassembles(digits, sourceOf(digits), "every row");

    // The same with operands that name flag bytes, bits, RAM addresses and program addresses.
    std::string named;
    for (int row = 1; row <= commands.CommandCount(); ++row)
        if (!endsPath(row) && commands.facts(row).operand != OperandKind::Relative)
            named += fillOperand(commands.table().row(row), 0x05, 0x84) + fillOperand(commands.table().row(row), 0x9D, 0x9D);
    named += "C9";
    const std::string source = sourceOf(named);
    EXPECT_NE(source.find("(iy+textFlags)"), std::string::npos);
    EXPECT_NE(source.find("textInverse,(iy+textFlags)"), std::string::npos);
    expectReassembles(named, source, "every row with names");
}

TEST(AssemblerSource, RandomProgramsReassemble)
{
    std::mt19937 random(testSeed());
    for (int i = 0; i < 6; ++i) {
        const std::size_t size = 1 + random() % 3000;
        // Whole instructions: mostly code, with data after every path end.
        const std::string code = bench::randomProgram(committedCommands(), size, static_cast<unsigned>(random()));
        expectReassembles(code, sourceOf(code), "random code of " + std::to_string(size) + " bytes" + seedNote());
        // Any bytes: undefined opcodes, strings, overlapping entries.
        const std::string bytes = randomBytes(size, random);
        expectReassembles(bytes, sourceOf(bytes), "random bytes of " + std::to_string(size) + seedNote());
    }
}

TEST(AssemblerSource, SixteenKilobyteProgramReassemblesWithTheExecutionWarning)
{
    std::mt19937 random(testSeed());
    const std::string code = bench::randomProgram(committedCommands(), 16384, static_cast<unsigned>(random()));
    const std::string source = sourceOf(code);
    EXPECT_NE(source.find("WARNING: the program runs past C000h"), std::string::npos);
    expectReassembles(code, source, "16 KiB of code" + seedNote());
    EXPECT_EQ(sourceOf(code.substr(0, 2 * 8811)).find("WARNING"), std::string::npos);
    EXPECT_NE(sourceOf(code.substr(0, 2 * 8812)).find("WARNING"), std::string::npos);
    const std::string bytes = randomBytes(16384, random);
    expectReassembles(bytes, sourceOf(bytes), "16 KiB of bytes" + seedNote());

    // Past FFFFh: said at the top, and placed from 0000h so that both
    // assemblers still give exactly the bytes (not a 64 KiB image).
    const std::string longCode =
        bench::randomProgram(committedCommands(), platform::MaxLoadableBytes + 300, static_cast<unsigned>(random()));
    ASSERT_GT(longCode.size() / 2, platform::MaxLoadableBytes);
    const std::string longSource = sourceOf(longCode);
    EXPECT_NE(longSource.find("WARNING: the program runs past FFFFh"), std::string::npos);
    EXPECT_NE(longSource.find("\torg 0000h\n"), std::string::npos);
    expectReassembles(longCode, longSource, "code past FFFFh" + seedNote());
    EXPECT_EQ(sourceOf(longCode.substr(0, 2 * platform::MaxLoadableBytes)).find("runs past FFFFh"), std::string::npos);
}

// Small programs, each showing one rule of the flow and how the source writes it.
TEST(AssemblerSource, WritesTheFlowsCornerCases)
{
    const struct {
        const char* what;
        std::string digits;
        std::vector<std::string> lines; // each must be in the source
        std::vector<std::string> absent;
    } cases[] = {
        {"an empty program: the AsmComp token alone",
         "",
         {"; TI-83 Plus assembly program, 0 bytes\n", "\torg 9D93h\n\tdb t2ByteTok,tAsmCmp\n"},
         {"bcall", "L9D95"}},
        {"a jump into the middle of an instruction keeps the first decoding",
         // 9D95h ld a,18h ; 9D97h jr 9D96h, into the ld
         "3E1818FD",
         {"L9D95:\n\tld a,18h\t\t; the flow also enters at L9D95+1\n", "\tjr L9D95+1\n"},
         {}},
        {"a pointer into an instruction is written from its label",
         "3A999D0600C9", // ld a,(9D99h) ; ld b,0 ; ret: 9D99h is the 0 of ld b,0
         {"\tld a,(L9D98+1)\n", "L9D98:\n\tld b,00h\n"},
         {}},
        {"a pointer to the end of the program gets a label after the last byte",
         "21999DC9", // ld hl,9D99h ; ret: 9D99h is the end
         {"\tld hl,L9D99\n\tret\nL9D99:\n"},
         {}},
        {"jumps outside the program stay numbers; a relative one is written from $",
         "3803C3004018F0C9", // jr c,$+5 ; jp 4000h ; jr 9D89h (leaves the program) ; ret
         {"\tjp 4000h\n", "\tjr $+2-16\n"},
         {}},
        {"bytes the flow does not reach that jump out of the program are data",
         "C3004018F0C9", // jp 4000h ; (unreached) jr 9D8Ah ; ret
         {"\tjp 4000h\n", "\tdb 18h,0F0h,0C9h\n"},
         {}},
        {"a jr on from the last bytes before FFFFh wraps to 0000h: bytes, no operand says it",
         std::string(2 * (0x10000 - 0x9D95 - 2), '0') + "1810", // nop ... ; FFFEh jr 0010h
         {"\tdb 18h,10h\t\t; jr $+2+16\n"},
         {}},
        {"a conditional jump continues both ways; its target gets a label",
         "2801AF3CC9", // jr z,+1 ; xor a ; inc a ; ret
         {"\tjr z,L9D98\n\txor a\n", "L9D98:\n\tinc a\n"},
         {}},
        {"text with enough letters, its 0 on its line; short letters stay numbers",
         "C948656C6C6F2100004869004142",
         {"\tdb \"Hello!\",0\n", "\tdb 00h,48h,69h,00h,41h,42h\n"},
         {"\"Hi\"", "\"AB\""}},
        {"a RAM address named and an unnamed one as a number",
         "2A4B84224C7FC9", // ld hl,(curRow) ; ld (7F4Ch),hl ; ret
         {"curRow:     equ 844Bh\n", "\tld hl,(curRow)\n", "\tld (7F4Ch),hl\n"},
         {}},
        {"a restart by the SDK's name",
         "D7C9", // rst 10h ; ret
         {"rFINDSYM:   equ 10h\n", "\trst rFINDSYM\n"},
         {}},
        {"a RAM address a little past a name is that name and an offset",
         "213594C9", // ld hl,plotSScreen+245 ; ret
         {"plotSScreen:  equ 9340h\n", "\tld hl,plotSScreen+245\n"},
         {}},
        {"an IY offset without a named group stays a number, an IX one is signed",
         "FDCB7FC6DD7E80C9", // set 0,(iy+127) ; ld a,(ix-128) ; ret
         {"\tset 0,(iy+127)\n", "\tld a,(ix-128)\n"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = sourceOf(c.digits);
        for (const std::string& line : c.lines)
            EXPECT_NE(source.find(line), std::string::npos) << "missing \"" << line << "\" in\n" << source;
        for (const std::string& text : c.absent)
            EXPECT_EQ(source.find(text), std::string::npos) << "unexpected \"" << text << "\" in\n" << source;
        expectReassembles(c.digits, source, c.what);
    }
}

// How the source reads: characters where the code prints, stores or compares
// them as characters, pictures and sprites a row a line, labels named for
// what they mark.
TEST(AssemblerSource, WritesCharactersPicturesAndNamedLabels)
{
    const struct {
        const char* what;
        std::string digits;
        std::vector<std::string> lines; // each must be in the source
        std::vector<std::string> absent;
    } cases[] = {
        // Characters.
        {"a character loaded and printed",
         "3E47EF0445C9", // ld a,47h ; bcall(_PutC) ; ret
         {"\tld a,'G'\n"}, {}},
        {"characters compared with a byte read out of text, across the branches between",
         "7EFE412802FE20C9", // ld a,(hl) ; cp 41h ; jr z,+2 ; cp 20h ; ret
         {"\tcp 'A'\n", "\tcp ' '\n"}, {}},
        {"a character stored into text",
         "3E58329D9DC94142434400", // ld a,58h ; ld (9D9Dh),a ; ret ; "ABCD",0
         {"\tld a,'X'\n"}, {}},
        {"numbers stay numbers: stored into a variable, compared without a read, another register",
         "3E47324B84FE410641C9", // ld a,47h ; ld (curRow),a ; cp 41h ; ld b,41h ; ret
         {"\tld a,47h\n", "\tcp 41h\n", "\tld b,41h\n"}, {"'G'", "'A'"}},
        {"a string ends with 0 as TI programmers write it",
         "219C9DEF0A45C948656C6C6F00", // ld hl,str ; bcall(_PutS) ; ret ; "Hello",0
         {"\tdb \"Hello\",0\n"}, {}},
        // Pictures and sprites.
        {"a picture copied to the graph buffer: 12 bytes a line, no ds inside it",
         // ld hl,pic ; ld de,plotSScreen ; ld bc,24 ; ldir ; ret ; 24 bytes
         "21A19D114093011800EDB0C9" "FF0000000000000000000001" "8000000000000000000000FF",
         {"\tdb 0FFh,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,01h\n",
          "\tdb 80h,00h,00h,00h,00h,00h,00h,00h,00h,00h,00h,0FFh\n"},
         {"\tds "}},
        {"a fill a label cuts short: the bytes before the label end the data there, no ds",
         // ld hl,t1 ; ld e,(hl) ; ld hl,t2 ; ld e,(hl) ; ret ; t1: db 1,2,0 ; t2: ds 8,0
         "219E9D5E21A19D5EC9" "010200" "0000000000000000",
         {"\tds 8,00h\n"}, {"\tds 1,"}},
        {"a sprite 8 pixels wide: a byte a line in binary",
         // ld ix,spr ; ld b,4 ; ld a,0 ; ld l,0 ; call ionPutSprite ; ret ; 4 bytes
         "DD21A39D06043E002E00CD8940C9" "66FF8166",
         {"\tdb %01100110\n\tdb %11111111\n\tdb %10000001\n\tdb %01100110\n"}, {}},
        {"a sprite 16 pixels wide: two bytes a line",
         // ld ix,spr ; ld b,2 ; ld c,2 ; call ionLargeSprite ; ret ; 4 bytes
         "DD21A19D06020E02CD8C40C9" "F00FAA55",
         {"\tdb %11110000,%00001111\n\tdb %10101010,%01010101\n"}, {}},
        // Shells' libraries.
        {"Ion's library by Ion's names: its vectors in RAM",
         // Ion: ret ; jr nc,start ; db "Maze",0 ; start: call ionFastCopy ; ret
         "C93005" "4D617A6500" "CDCD96C9", {"ionFastCopy:", "\tcall ionFastCopy\n"}, {}},
        {"an Ion program for the shells that keep Ion's routines in their own library, at 4089h",
         "C93005" "4D617A6500" "CD8940C9", {"ionPutSprite:", "\tcall ionPutSprite\n"}, {}},
        {"MirageOS's library by MirageOS's names",
         "C901" + std::string(60, 'F') + "4A6F6200" "CD9240C9", {"\tcall ifastcopy\n"}, {}},
        {"a B_JUMP's entry point by its name, and what follows it as data",
         // ld a,'A' ; bcall(_PutC) ; call 50h ; dw _JForceCmdNoChar ; "Hello",0
         "3E41EF0445" "CD5000" "2740" "48656C6C6F00", {"\tcall 0050h\n\tdw _JForceCmdNoChar\n", "\tdb \"Hello\",0\n"}, {}},
        {"the OS's error handler calls by the SDK's names",
         // ld hl,9D9Ch ; call 59h ; call 5Ch ; ret ; 9D9C: ret
         "219C9DCD5900CD5C00C9C9", {"\tcall APP_PUSH_ERRORH\n", "\tcall APP_POP_ERRORH\n"}, {}},
        {"without a shell's header a call below 8000h is a number",
         "CD8940C9", {"\tcall 4089h\n"}, {"isprite", "ionPutSprite"}},
        // Labels.
        {"a routine called, a loop head, a variable",
         // call sub ; ld a,(var) ; ret ; sub: ld b,3 ; loop: djnz loop ; ret ; var: db 0
         "CD9C9D3AA19DC9060310FEC900",
         {"\tcall sub_9D9C\n", "sub_9D9C:\n", "loop_9D9E:\n\tdjnz loop_9D9E\n", "\tld a,(var_9DA1)\n"}, {"L9D"}},
        {"a table of pointers and the strings it points at",
         // ld hl,table ; ld e,(hl) ; ret ; dw s1,s2 ; "Abcd",0 ; "Efgh",0
         "219A9D5EC99E9DA39D41626364004566676800",
         {"\tld hl,table_9D9A\n", "\tdw str_9D9E,str_9DA3\n"}, {}},
        {"a handler installed by writing a jp into a RAM vector",
         "218A8A36C32311A29D732372C9" "D9FFD9FBC9",
         {"\tld de,int_9DA2\n", "int_9DA2:\n\texx\n"}, {}},
        {"a picture's label",
         "21A19D114093011800EDB0C9" "FF0000000000000000000001" "8000000000000000000000FF",
         {"\tld hl,sprite_9DA1\n"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = sourceOf(c.digits);
        for (const std::string& line : c.lines)
            EXPECT_NE(source.find(line), std::string::npos) << "missing \"" << line << "\" in\n" << source;
        for (const std::string& text : c.absent)
            EXPECT_EQ(source.find(text), std::string::npos) << "unexpected \"" << text << "\" in\n" << source;
        expectReassembles(c.digits, source, c.what);
    }
}

// The labels' names hang on what they mark and where, not on unrelated bytes;
// the user's names win.
TEST(AssemblerSource, LabelNamesStayWhenUnrelatedBytesChangeAndTheUsersWin)
{
    // call sub ; ld a,5 (then 6) ; ld (var),a ; ret ; sub: ld b,3 ; loop: djnz loop ; ret ; var: db 0
    const auto labels = [](const std::string& source) {
        std::vector<std::string> names;
        for (std::size_t at = 0; (at = source.find(":\n", at)) != std::string::npos; ++at)
            names.push_back(source.substr(source.rfind('\n', at) + 1, at - source.rfind('\n', at) - 1));
        return names;
    };
    const std::string before = sourceOf("CD9E9D3E0532A39DC9060310FEC900");
    const std::string after = sourceOf("CD9E9D3E0632A39DC9060310FEC900");
    EXPECT_NE(before, after);
    EXPECT_EQ(labels(before), labels(after));
    EXPECT_EQ(labels(before), (std::vector<std::string>{"sub_9D9E", "loop_9DA0", "var_9DA3"}));

    Marks marks;
    marks.labels[9] = "Delay";        // sub
    marks.labels[14] = "sub_9DA3";    // the writer's own form: not taken
    const std::string named =
        writeSource("CD9E9D3E0532A39DC9060310FEC900", {committedCommands(), committedEntryPoints(), committedNames()},
                    marks)
            .text;
    EXPECT_NE(named.find("\tcall Delay\n"), std::string::npos) << named;
    EXPECT_NE(named.find("var_9DA3:\n"), std::string::npos) << named;
}

TEST(AssemblerSource, TakesLowerCaseAndRefusesWhatIsNoHexDigit)
{
    EXPECT_EQ(sourceOf("3e05c9"), sourceOf("3E05C9"));
    EXPECT_EQ(sourceOf("3E05C9A"), sourceOf("3E05C9")); // the decompile walk's rule for an unpaired digit
    EXPECT_THROW(sourceOf("3E 05"), std::invalid_argument);
    EXPECT_THROW(sourceOf("3G"), std::invalid_argument);
}

} // namespace
} // namespace quorvel
