// Small programs, each showing one rule of the split into code and data.

#include "analysis/analysis.h"
#include "data_files/committed_tables.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace testing_support;

// One letter a byte: C for code, D for data.
std::string splitOf(const std::string& digits, const Marks& marks = {})
{
    const Analysis analysis = analyse(digits, committedCommands(), marks);
    std::string split;
    for (std::uint32_t i = 0; i < analysis.size; ++i)
        split += analysis.isCode(i) ? 'C' : 'D';
    return split;
}

TEST(Analysis, SplitsEachPatternAsItsAuthorWould)
{
    const struct {
        const char* what;
        std::string digits;
        std::string split;
    } cases[] = {
        {"the flow: a call and its routine, data after the last ret",
         "CD999DC93E01C9" "0102", "CCCCCCCDD"},
        {"Ion: ret, jr nc to the code, the description between",
         "C93005" "4D617A6500" "AFC9", "CCCDDDDDCC"},
        {"MirageOS: ret, 1, a 30-byte icon, the description, then the code",
         "C901" + std::string(60, 'F') + "4A6F6200" "AFC9", "C" + std::string(35, 'D') + "CC"},
        {"a long run of 00h the flow does not reach is data",
         "C9" + std::string(32, '0'), "C" + std::string(16, 'D')},
        {"text the flow does not reach, with its 0",
         "C9" "48656C6C6F00", "CDDDDDD"},
        {"inline text after a call to a routine that pops its return address",
         // call 9DA0h ; db "Hello",0 ; ret ; 9DA0: pop hl ; inc hl ; jp (hl)
         "CDA09D" "48656C6C6F00" "C9" "00" "E123E9", "CCCDDDDDDCDCCC"},
        {"inline arguments: addresses inside the program and a count between them",
         // call 9D9Fh ; dw 9DA5h ; db 1 ; dw 9DA5h ; ret ; 00h ; 9D9F: pop ix ; ld a,(ix+0) ; jp (hl) ; "Text",0
         "CD9F9D" "A59D" "01" "A59D" "C9" "00" "DDE1DD7E00" "E9" "5465787400",
         "CCCDDDDDCD" + std::string(6, 'C') + std::string(5, 'D')},
        {"an address handed to the OS as the error handler (call 59h) is code",
         // ld hl,9D9Ch ; call 59h ; ret ; 9D9C: ld a,5 ; bcall(_PutC) ; ret
         "219C9D" "CD5900" "C9" "3E05EF0445C9", std::string(13, 'C')},
        {"inline data as long as the routine moves its return address on, whatever it holds",
         // call 9D9Dh ; dw 0,1 ; ret ; 9D9D: pop ix ; ld a,(ix+0) ; ld de,4 ; add ix,de ; jp (ix)
         "CD9D9D" "00000100" "C9" "DDE1" "DD7E00" "110400" "DD19" "DDE9", "CCCDDDDC" + std::string(12, 'C')},
        {"a B_JUMP (call 50h and an entry point's word) does not come back: what follows is data",
         // ld a,'A' ; bcall(_PutC) ; call 50h ; dw _JForceCmdNoChar ; "Hi!",0
         "3E41EF0445" "CD5000" "2740" "48692100", std::string(8, 'C') + std::string(6, 'D')},
        {"a table the code jumps through ends at a word that points at a string, even one that decodes",
         // ld hl,table ; ld a,(hl) ; inc hl ; ld h,(hl) ; ld l,a ; jp (hl) ; table: dw routine,text ;
         // routine: ret ; text: "1:Go",0
         "219D9D7E23666FE9" "A19DA29D" "C9" "313A476F00", std::string(8, 'C') + "DDDD" "C" "DDDDD"},
        {"an address loaded and pushed is code",
         // ld hl,9D9Ah ; push hl ; ret ; 9D9A: xor a ; ret
         "219A9DE5C9" "AFC9", "CCCCCCC"},
        {"a table of pointers to text is data",
         // ld hl,9D9Ch ; bcall(_PutS) ; ret ; dw 9D9Dh,9DA2h ; "Abcd",0 ; "Efgh",0
         "219C9D" "EF0A45" "C9" "A09D" "A59D" "4162636400" "4566676800",
         "CCCCCCC" + std::string(14, 'D')},
        {"an unreached routine that decodes cleanly and returns is code",
         // ret ; (unreached) ld a,5 ; bcall(_PutC) ; ret
         "C9" "3E05" "EF0445" "C9", "CCCCCCC"},
        {"a run of jp instructions nothing reaches is a jump table",
         // ret ; jp 9D9Ch ; jp 9D9Eh ; 9D9C: xor a ; ret ; 9D9E: inc a ; ret
         "C9" "C39C9D" "C39E9D" "AFC9" "3CC9", "CCCCCCCCCCC"},
        {"a routine that pops its return address and pushes it back takes no inline data",
         // call 9D9Ah ; ret ; (unreached 00h) ; 9D9A: pop bc ; pop hl ; push hl ; push bc ; ret
         "CD9A9DC9" "00" "C1E1E5C5C9", "CCCCDCCCCC"},
        {"Doors CS: xor d, ret, jr to the code; the header's words between",
         // xor d ; ret ; jr +6 ; dw 0 ; db 7,0 ; dw 0 ; xor a ; ret
         "AAC91806" "0000" "0700" "0000" "AFC9", "CCCC" + std::string(6, 'D') + "CC"},
        {"a routine nothing calls after a string the code prints is code",
         // ld hl,9D9Ch ; bcall(_PutS) ; ret ; "Hi you",0 ; ld a,5 ; bcall(_PutC) ; ret
         "219C9D" "EF0A45" "C9" "486920796F7500" "3E05" "EF0445" "C9",
         "CCCCCCC" + std::string(7, 'D') + "CCCCCC"},
        {"bytes after a sprite the code draws stay data up to the next label",
         // ld hl,9D9Ch ; call 9DA4h ; ret ; 8 sprite bytes ; 9DA4: ret
         "219C9D" "CDA49D" "C9" "3C7E3E05C9C9C9C9" "C9",
         "CCCCCCC" + std::string(8, 'D') + "C"},
        {"unreached bytes that jump out of the program are data",
         "C9" "18F0" "C9", "CDDD"},
        {"a table of words right after jp (hl) holds code entries",
         // pop hl ; jp (hl) ; dw 9D9Bh,9D9Dh ; xor a ; ret ; inc a ; ret
         "E1E9" "9B9D9D9D" "AFC9" "3CC9", "CCDDDDCCCC"},
        {"a table read through a pointer loaded into DE, then jumped to, holds code entries",
         // ld de,table ; ex de,hl ; ld e,(hl) ; inc hl ; ld d,(hl) ; ex de,hl ; jp (hl) ;
         // xor a ; ret ; inc a ; ret ; table: dw 9D9Eh,9DA0h
         "11A29DEB5E2356EBE9" "AFC93CC9" "9E9DA09D", std::string(13, 'C') + "DDDD"},
        {"an address stored into RAM (a vector) is code where it reads as code",
         // ld hl,9D9Ch ; ld (8A8Bh),hl ; ret ; push af ; pop af ; ret
         "219C9D228B8AC9" "F5F1C9", "CCCCCCCCCC"},
        {"an address pushed and popped again is data, not a return address",
         // ld hl,9D9Bh ; push hl ; pop de ; ret ; db 21h,0,0,0C9h
         "219B9DE5D1C9" "210000C9", "CCCCCCDDDD"},
        {"code copied elsewhere with ldir is code, its jumps leaving the program",
         // ld hl,9DA3h ; ld de,8000h ; ld bc,6 ; ldir ; jp 8000h ; ld a,1 ; call 8100h ; ret
         "21A39D110080010600EDB0C30080" "3E01CD0081C9", std::string(20, 'C')},
        {"a gap between code that decodes cleanly into the code after it is code",
         // call 9D9Bh ; ret ; ld e,8 ; 9D9B: ld a,e ; ret
         "CD9B9DC9" "1E08" "7BC9", "CCCCCCCC"},
        {"a jump to code counts as evidence for a short unreached stretch",
         // call 9D99h ; ret ; 9D99: ld a,e ; ret ; ld e,4 ; jr 9D99h ; db 1,2
         "CD999DC97BC9" "1E0418FA" "0102", "CCCCCCCCCCDD"},
        {"a routine that pushes its return address back unread takes no inline data, even text and a 0",
         // call 9D9Dh ; ld b,h ; ld c,l ; ld (hl),0 ; ret ; 9D9D: pop bc ; pop hl ; push hl ; push bc ; ret
         "CD9D9D" "444D3600" "C9" "C1E1E5C5C9", std::string(13, 'C')},
        {"an unreached stretch that jumps out of the program is data: only copied code runs elsewhere",
         // ret ; ld a,5 ; ld b,a ; jp 4000h
         "C93E0547C30040", "C" + std::string(6, 'D')},
        {"with a shell's header, an unreached routine that calls the shell's library below 8000h is code",
         // Ion: ret ; jr nc,start ; db "Maze",0 ; start: ret ; (unreached) ld a,5 ; call 45FFh ; ret
         "C93005" "4D617A6500" "C9" "3E05CDFF45C9", "CCCDDDDDC" + std::string(6, 'C')},
        {"with Ion's header, an unreached routine that calls Ion's vectors in RAM (96BEh on) is code",
         // Ion: ret ; jr nc,start ; db "Maze",0 ; start: ret ; (unreached) ld a,5 ; call ionFastCopy ; ret
         "C93005" "4D617A6500" "C9" "3E05CDCD96C9", "CCCDDDDDC" + std::string(6, 'C')},
        {"without a shell's header the same call leaves the program: data",
         "C9" "3E05CDFF45C9", "C" + std::string(6, 'D')},
        {"a jump into its own operand is data that decodes, not code",
         // ret ; ld a,(hl) ; inc a ; jr $+1: the rows 7Eh,3Ch,18h,0FFh of a sprite
         "C97E3C18FF", "CDDDD"},
        {"an unreached stretch whose jump lands on what is not code is data",
         // ret ; ld a,5 ; ld b,a ; jp 9D9Ch ; 9D9C: db 0FFh,0FFh
         "C93E0547C39C9DFFFF", "C" + std::string(8, 'D')},
        {"eight letters in a row end likely code: a word, not instructions",
         // ret ; db "#$%+,-/<=ABCDEFGH" ; db 0C9h: the signs decode as code up to the ret, the letters too
         "C9" "2324252B2C2D2F3C3D" "4142434445464748" "C9", "C" + std::string(18, 'D')},
        {"four to five printable bytes without a 0 are not text: a routine of register moves",
         // ret ; ld b,a ; ld c,b ; ld d,c ; ld h,d ; ret
         "C947485162C9", "CCCCCC"},
        {"printable bytes with more signs than letters are not text",
         // ret ; ld h,c ; ld h,d ; ld h,e ; inc (hl) ; dec (hl) ; inc (hl) ; dec (hl) ; ret
         "C961626334353435C9", "CCCCCCCCC"},
        {"inline text after a routine that swaps its return address into HL and hands it to a routine",
         // call 9D9Fh ; db "Hello",0 ; ret ; ex (sp),hl ; call 9DA5h ; ex (sp),hl ; ret ;
         // 9DA5: ld a,(hl) ; inc hl ; or a ; ret z ; bcall(_PutC) ; jr 9DA5h
         "CD9F9D" "48656C6C6F00" "C9" "E3CDA59DE3C9" "7E23B7C8EF044518F7",
         "CCC" + std::string(6, 'D') + std::string(16, 'C')},
        {"inline text read by the routine needs no letters, only its 0",
         // call 9D9Ch ; db "1:",0 ; ret ; pop hl ; bcall(_PutS) ; jp (hl)
         "CD9C9D" "313A00" "C9" "E1EF0A45E9", "CCCDDDCCCCCC"},
        {"an address stored beside a jp opcode is code, whatever it holds (a handler in a RAM vector)",
         // ld hl,8A8Ah ; ld (hl),0C3h ; inc hl ; ld de,9DA2h ; ld (hl),e ; inc hl ; ld (hl),d ; ret ;
         // exx ; rst 38h ; exx ; ei ; ret
         "218A8A36C32311A29D732372C9" "D9FFD9FBC9", std::string(18, 'C')},
        {"an address loaded beside a jp opcode but not stored into memory is not a handler",
         // ld hl,8A8Ah ; ld (hl),0C3h ; ld hl,9D9Fh ; ld e,(hl) ; ret ; db 0FFh,1,2
         "218A8A36C3" "219F9D5EC9" "FF0102", std::string(10, 'C') + "DDD"},
        {"data copied by ldir ends at its count: a routine right after it is code",
         // ld hl,9DA1h ; ld de,plotSScreen ; ld bc,4 ; ldir ; ret ; 4 bytes ; ld a,5 ; bcall(_PutC) ; ret
         "21A19D114093010400EDB0C9" "FF8181FF" "3E05EF0445C9", std::string(12, 'C') + "DDDD" + std::string(6, 'C')},
        {"a word in records the code reads leads to a routine once the records show a pointer",
         // ld hl,rec ; ld e,(hl) ; inc hl ; ld d,(hl) ; ex de,hl ; bcall(_PutS) ; ret ;
         // rec: dw text ; db 1 ; dw routine ; routine: ld a,5 ; bcall(_PutC) ; ret ; text: "Abcd",0
         "21A09D5E2356EBEF0A45C9" "AB9D01A59D" "3E05EF0445C9" "4162636400",
         std::string(11, 'C') + "DDDDD" + std::string(6, 'C') + "DDDDD"},
        {"records of words alone, a name and a routine, in a table the code reads: the routines are code",
         // ld hl,table ; ld e,(hl) ; inc hl ; ld d,(hl) ; ex de,hl ; bcall(_PutS) ; ret ;
         // table: dw name,routine ; routine: ld a,5 ; bcall(_PutC) ; ret ; name: "Abcd",0
         "21A09D5E2356EBEF0A45C9" "AA9DA49D" "3E05EF0445C9" "4162636400",
         std::string(11, 'C') + "DDDD" + std::string(6, 'C') + "DDDDD"},
        {"a word into the program that leads to neither a name nor a next record shows no records",
         // as above, with bytes that are no string where the name was
         "21A09D5E2356EBEF0A45C9" "AB9D01A59D" "3E05EF0445C9" "0102030405",
         std::string(11, 'C') + std::string(16, 'D')},
        {"a second address into the same records keeps the pointer they showed",
         // as above, with "ld a,(rec+2)" reading the flags too
         "21A39D5E2356EBEF0A453AA59DC9" "AE9D01A89D" "3E05EF0445C9" "4162636400",
         std::string(14, 'C') + "DDDDD" + std::string(6, 'C') + "DDDDD"},
        {"a record a link leads to holds its routine's word, even when its own link is 0",
         // ld hl,r1 ; ld e,(hl) ; inc hl ; ld d,(hl) ; ret ; r1: dw r2 ; db 0 ; dw w1 ; w1: ... ret ;
         // r2: dw 0 ; db 0 ; dw w2 ; w2: ... ret
         "219C9D5E2356C9" "A79D00A19D" "3E01EF0445C9" "000000AC9D" "3E02EF0445C9",
         std::string(7, 'C') + "DDDDD" + std::string(6, 'C') + "DDDDD" + std::string(6, 'C')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitOf(c.digits), c.split) << c.what;
}

// One letter a byte for what the analysis reads there: C code, W a word, T
// text, F fill, P bytes of a picture or sprite with the bytes a row, B other
// bytes.
std::string kindsOf(const std::string& digits)
{
    const Analysis analysis = analyse(digits, committedCommands());
    std::string kinds;
    for (const Piece& piece : analysis.pieces) {
        const char letter = piece.kind == PieceKind::Code   ? 'C'
                            : piece.kind == PieceKind::Word ? 'W'
                            : piece.kind == PieceKind::Text ? 'T'
                            : piece.kind == PieceKind::Fill ? 'F'
                            : piece.operand > 0             ? 'P'
                                                            : 'B';
        kinds.append(piece.length, letter);
        if (letter == 'P')
            kinds += std::to_string(piece.operand);
    }
    return kinds;
}

TEST(Analysis, ReadsEachKindOfDataAsItsAuthorWould)
{
    const struct {
        const char* what;
        std::string digits;
        std::string kinds;
    } cases[] = {
        {"eight or more of 00h or FFh in a row are a fill", "C9" + std::string(16, '0') + std::string(16, 'F'),
         "C" + std::string(16, 'F')},
        {"fewer are bytes", "C9" + std::string(14, '0'), "C" + std::string(7, 'B')},
        {"printable characters with letters, up to a 0, are text", "C9" "48656C6C6F2100", "CTTTTTTT"},
        {"a run of one character is a table of equal values, not text", "C9" "6464646464646464", "CBBBBBBBB"},
        {"a string the code prints through _PutS needs no letters, only its 0",
         // ld hl,9D9Ch ; bcall(_PutS) ; ret ; "Hi!",0 ; 3Ch
         "219C9DEF0A45C9" "48692100" "3C", "CCCCCCC" "TTTT" "B"},
        {"a picture copied to a screen buffer by its length is 12 bytes a row, its fills included",
         // ld hl,9DA1h ; ld de,plotSScreen ; ld bc,24 ; ldir ; ret ; 24 bytes
         "21A19D114093011800EDB0C9" "FF0000000000000000000001" "8000000000000000000000FF",
         std::string(12, 'C') + std::string(24, 'P') + "12"},
        {"a sprite handed to a routine in IX with its height in B is a byte a row",
         // ld ix,9DA3h ; ld b,4 ; ld a,0 ; ld l,0 ; call ionPutSprite ; ret ; 4 bytes
         "DD21A39D06043E002E00CD8940C9" "66FF8166", std::string(14, 'C') + "PPPP1"},
        {"... two bytes a row with ld c,2",
         // ld ix,9DA1h ; ld b,2 ; ld c,2 ; call ionLargeSprite ; ret ; 4 bytes
         "DD21A19D06020E02CD8C40C9" "F00FAA55", std::string(12, 'C') + "PPPP2"},
        {"words the code reads that point into the program are a table of pointers",
         // ld hl,9D9Ch ; bcall(_PutS) ; ret ; dw 9DA0h,9DA5h ; "Abcd",0 ; "Efgh",0
         "219C9D" "EF0A45" "C9" "A09D" "A59D" "4162636400" "4566676800",
         "CCCCCCC" "WWWW" "TTTTTTTTTT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kindsOf(c.digits), c.kinds) << c.what;
}

TEST(Analysis, TakesTheUsersMarksAsFixed)
{
    Marks marks;
    // The first two bytes marked as bytes, the unreached ld a,5 ; ret as code.
    marks.marks = {{0, 2, MarkKind::Bytes}, {3, 3, MarkKind::Code}};
    EXPECT_EQ(splitOf("3E01C93E05C9", marks), "DDDCCC");
    // A text mark holds over code the flow would take.
    marks.marks = {{2, 2, MarkKind::Text}};
    EXPECT_EQ(splitOf("3E01C9C9", marks), "CCDD");
    // Empty marks, marks past the end and a mark overlapping another are left out.
    marks.marks = {{0, 0, MarkKind::Text}, {2, 0, MarkKind::Words}, {9, 4, MarkKind::Bytes}};
    EXPECT_EQ(splitOf("3E01C9C9", marks), "CCCD");
    marks.marks = {{2, 2, MarkKind::Bytes}, {3, 1, MarkKind::Text}};
    EXPECT_EQ(splitOf("3E01C9C9", marks), "CCDD");
    // A shell header the marks cover in part is not read as one.
    marks.marks = {{4, 4, MarkKind::Text}};
    EXPECT_EQ(splitOf("AAC91806" "0000" "0700" "0000" "AFC9", marks), "CCDDDDDDDDDD");
}

} // namespace
} // namespace quorvel
