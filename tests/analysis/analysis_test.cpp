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
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitOf(c.digits), c.split) << c.what;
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
