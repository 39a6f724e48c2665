// Each provided routine against what the calculator's documents say it does:
// registers out, RAM, flags, the display. A table per group; each case is a
// few lines of source run on the simulator and the state it must leave.

#include "simulator/machine.h"
#include "simulator/rom_calls.h"
#include "simulator_support.h"

#include "core/entry_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

namespace quorvel::simulator {
namespace {

// One table row: a label for SCOPED_TRACE, the assembly body, the keys queued before the run, and
// a check applied to the finished simulation.
struct Case {
    const char* what;
    std::string body; // ends with ret
    std::initializer_list<Key> keys;
    std::function<void(const Ran&)> check;
};

// Little-endian: the byte at address is the low half, so bytes 34h then 12h read back as 1234h.
std::uint16_t word(const Ran& ran, std::uint16_t address)
{
    return static_cast<std::uint16_t>(ran->read(address) | ran->read(static_cast<std::uint16_t>(address + 1)) << 8);
}

// Reads the nine bytes of the chosen OP register through the simulator and renders them as text,
// so checks can compare against strings such as "2.25"; op 1 is OP1.
std::string op1Text(const Ran& ran, int op = 1)
{
    std::uint8_t bytes[9];
    for (int i = 0; i < 9; ++i)
        bytes[i] = ran->read(static_cast<std::uint16_t>(ram::Op(op) + i));
    return Real::fromBytes(bytes).text();
}

// f names a byte offset into the flag block at ram::Flags and a bit within that byte.
bool flag(const Ran& ran, FlagBit f) { return (ran->read(static_cast<std::uint16_t>(ram::Flags + f.offset)) >> f.bit) & 1; }

// Each case assembles its body and runs it with its keys. The run must end by returning to the OS
// before the case's own check is applied, and a fault's message is printed to explain a failure.
void runCases(std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ran ran = runBytes(program(c.body), c.keys);
        EXPECT_EQ(ran.outcome.stop, Stop::Returned) << ran.outcome.message;
        c.check(ran);
    }
}

// A program keeps its results where the test reads them: registers pushed
// into the scratch RAM at appBackUpScreen (9872h) in this order.
constexpr const char* Keep = "\n ld (appBackUpScreen),hl\n ld (appBackUpScreen+2),de\n ld (appBackUpScreen+4),bc\n"
                             " push af\n pop hl\n ld (appBackUpScreen+6),hl\n ret";
// Two-byte slots from 9872h: 0 HL, 1 DE, 2 BC, 3 AF. AF is stored last because pop hl overwrites
// HL. None of Keep's ld and push instructions change flags, so F is what the routine under test
// left.
std::uint16_t kept(const Ran& ran, int index) { return word(ran, static_cast<std::uint16_t>(0x9872 + 2 * index)); }
std::uint16_t keptHL(const Ran& ran) { return kept(ran, 0); }
std::uint16_t keptDE(const Ran& ran) { return kept(ran, 1); }
std::uint16_t keptBC(const Ran& ran) { return kept(ran, 2); }
// push af stores F at the lower address and A above it, so A is the high byte of the fourth word
// and F its low byte.
std::uint8_t keptA(const Ran& ran) { return static_cast<std::uint8_t>(kept(ran, 3) >> 8); }
std::uint8_t keptF(const Ran& ran) { return static_cast<std::uint8_t>(kept(ran, 3) & 0xFF); }

// Keep ends with its own ret, so bodies passed here leave the ret off.
std::string withKeep(const std::string& body) { return body + Keep; }

// Turns each provided routine's address into the text b_call(XXXXh) and asks the SDK table to name
// it. A result of 1 counts as found, and named is then read back as the resolved text.
TEST(RomCalls, EveryAddressIsTheEntryPointOfItsName)
{
    const EntryPointSet& entries = testTables().entryPoints;
    for (const RomRoutine& routine : romCalls()) {
        char text[16];
        std::snprintf(text, sizeof text, "b_call(%04Xh)", routine.address);
        std::string named = text;
        ASSERT_EQ(entries.LookupEntryPoint(named, named), 1) << routine.name;
        // The SDK spells a few names in capitals (_VPUTBLANK); the address is what counts.
        const std::string expected = "b_call(" + std::string(routine.name) + ")";
        // std::equal with both ranges also requires equal lengths, so only letter case may differ.
        EXPECT_TRUE(std::equal(named.begin(), named.end(), expected.begin(), expected.end(),
                               [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            << named << " for " << routine.name;
    }
}

TEST(RomCalls, TextOnTheHomeScreen)
{
    runCases({
        {"_PutC writes at the cursor and wraps from column 15 to the next row",
         " ld hl,15*256+0\n ld (curRow),hl\n ld a,'A'\n bcall(_PutC)\n ld a,'B'\n bcall(_PutC)\n ret", {},
         [](const Ran& r) {
             // 15*256+0 sets curRow to 0 and curCol, the byte after it, to 15. 'A' fills the last
             // column of row 0, and 'B' wraps to row 1, column 0, leaving the cursor at row 1,
             // column 1. Rows of homeText carry no trailing blanks.
             EXPECT_EQ(r->homeText()[0], std::string(15, ' ') + "A");
             EXPECT_EQ(r->homeText()[1], "B");
             EXPECT_EQ(r->read(ram::CurRow), 1);
             EXPECT_EQ(r->read(ram::CurCol), 1);
             EXPECT_EQ(r->read(ram::TextShadow + 15), 'A'); // appTextSave is set at start
         }},
        {"_PutMap draws without moving the cursor",
         " ld hl,3*256+2\n ld (curRow),hl\n ld a,'Q'\n bcall(_PutMap)\n ret", {},
         [](const Ran& r) {
             // Row 2, column 3: three blanks then Q, and curCol is still 3.
             EXPECT_EQ(r->homeText()[2], "   Q");
             EXPECT_EQ(r->read(ram::CurCol), 3);
         }},
        {"_PutS sets carry when the whole string showed and leaves HL past its 0",
         withKeep(" bcall(_HomeUp)\n ld hl,text\n bcall(_PutS)\n jr skip\ntext: .db \"HI\",0\nskip:").c_str(), {},
         [](const Ran& r) {
             EXPECT_EQ(r->homeText()[0], "HI");
             EXPECT_TRUE(keptF(r) & 0x01);
             // Bytes before the text are bcall 3, ld hl 3, bcall 3 and jr 2, so "HI" starts at
             // ProgramStart+11 and its 0 sits at +13; HL must end at +14, one past the 0.
             EXPECT_EQ(keptHL(r), ProgramStart + 3 + 3 + 3 + 2 + 3);
         }},
        {"_NewLine on the last row scrolls the screen up (appAutoScroll)",
         " ld a,'T'\n bcall(_PutC)\n ld hl,5*256+7\n ld (curRow),hl\n ld a,'X'\n bcall(_PutC)\n bcall(_NewLine)\n ret", {},
         [](const Ran& r) {
             // 'T' sits on row 0 and 'X' on row 7, column 5. The new line on row 7 moves every row
             // up one, so 'T' leaves the screen, 'X' lands on row 6, and the cursor stays on the
             // now blank row 7.
             EXPECT_EQ(r->homeText()[0], "");
             EXPECT_EQ(r->homeText()[6], "     X");
             EXPECT_EQ(r->homeText()[7], "");
             EXPECT_EQ(r->read(ram::CurRow), 7);
             EXPECT_EQ(r->read(ram::CurCol), 0);
             EXPECT_TRUE(flag(r, flag::TextScrolled));
         }},
        {"_DispHL writes HL right-justified in five columns and leaves the text in OP1",
         " ld hl,42\n bcall(_DispHL)\n ld hl,65535\n bcall(_DispHL)\n ret", {},
         [](const Ran& r) {
             // Each value takes five columns: 42 as three blanks then 42, and 65535 fills all
             // five. The cursor ends at column 10, and OP1 holds the text of the last value.
             EXPECT_EQ(r->homeText()[0], "   4265535");
             EXPECT_EQ(r->read(ram::CurCol), 10);
             EXPECT_EQ(r->read(ram::Op1), '6');
         }},
        {"_EraseEOL blanks from the cursor to the line's end and keeps the cursor",
         " ld hl,text\n bcall(_PutS)\n ld hl,4*256+0\n ld (curRow),hl\n bcall(_EraseEOL)\n ret\ntext: .db \"ABCDEFGH\",0", {},
         [](const Ran& r) {
             // All eight letters print on row 0; moving the cursor to column 4 and erasing leaves
             // ABCD.
             EXPECT_EQ(r->homeText()[0], "ABCD");
             EXPECT_EQ(r->read(ram::CurCol), 4);
         }},
        {"_DispDone goes to a new line and writes Done at its right end",
         " ld a,'A'\n bcall(_PutC)\n bcall(_DispDone)\n ret", {},
         [](const Ran& r) { EXPECT_EQ(r->homeText()[1], std::string(12, ' ') + "Done"); }},
        {"_ClrScrnFull and _ClrScrn clear the display and the text shadow; _ClrLCDFull and _ClrLCD the display only",
         " ld a,'A'\n bcall(_PutC)\n bcall(_ClrLCDFull)\n ld a,(textShadow)\n ld (appBackUpScreen),a\n"
         " bcall(_ClrScrnFull)\n ld a,(textShadow)\n ld (appBackUpScreen+1),a\n"
         " ld a,'B'\n bcall(_PutC)\n bcall(_ClrLCD)\n ld a,(textShadow+1)\n ld (appBackUpScreen+2),a\n"
         " bcall(_ClrScrn)\n ld a,(textShadow+1)\n ld (appBackUpScreen+3),a\n ret", {},
         [](const Ran& r) {
             // 9872h to 9875h record textShadow after each clear in turn. 'A' survives _ClrLCDFull
             // and _ClrScrnFull blanks it. 'B', read at textShadow+1, survives _ClrLCD and
             // _ClrScrn blanks it.
             EXPECT_EQ(r->read(0x9872), 'A');
             EXPECT_EQ(r->read(0x9873), ' ');
             EXPECT_EQ(r->read(0x9874), 'B');
             EXPECT_EQ(r->read(0x9875), ' ');
             EXPECT_EQ(r->homeText()[0], "");
             EXPECT_FALSE(r->screen().pixel(1, 0));
         }},
        {"textInverse draws the cell white on black",
         " set textInverse,(iy+textFlags)\n ld a,' '\n bcall(_PutC)\n res textInverse,(iy+textFlags)\n ret", {},
         [](const Ran& r) {
             // A home-screen cell is 6 by 8 pixels: the inverted blank fills x 0–5 and y 0–7, and
             // x = 6 belongs to the next cell.
             EXPECT_TRUE(r->screen().pixel(0, 0));
             EXPECT_TRUE(r->screen().pixel(5, 7));
             EXPECT_FALSE(r->screen().pixel(6, 0));
         }},
        {"_VPutMap moves the pen by the glyph's width and a blank column; carry when it does not fit",
         withKeep(" ld a,94\n ld (penCol),a\n ld a,'I'\n bcall(_VPutMap)").c_str(), {},
         [](const Ran& r) {
             // penCol 94 leaves two columns, too few for the glyph plus its blank column, so carry
             // is set and penCol stays at 94.
             EXPECT_TRUE(keptF(r) & 0x01);
             EXPECT_EQ(r->read(ram::PenCol), 94);
         }},
        {"_VPutS with textWrite draws into plotSScreen, not the display",
         " set textWrite,(iy+sGrFlags)\n ld hl,text\n bcall(_VPutS)\n res textWrite,(iy+sGrFlags)\n ret\ntext: .db \"I\",0", {},
         [](const Ran& r) {
             EXPECT_EQ(r->read(ram::PlotSScreen), 0xE0);
             EXPECT_FALSE(r->screen().pixel(0, 0));
             EXPECT_EQ(r->read(ram::PenCol), 4);
         }},
        {"_HomeUp, _RunIndicOff, _CursorOff",
         " ld hl,$0505\n ld (curRow),hl\n bcall(_HomeUp)\n bcall(_RunIndicOff)\n bcall(_CursorOff)\n"
         " ld a,(iy+indicFlags)\n ld (appBackUpScreen),a\n bcall(_RunIndicOn)\n bcall(_RunIndicOff)\n ret", {},
         [](const Ran& r) {
             EXPECT_EQ(r->read(0x9872) & 1, 0) << "indicRun off";
             EXPECT_EQ(r->read(ram::CurRow), 0);
             EXPECT_EQ(r->read(ram::CurCol), 0);
             // The later _RunIndicOn and then _RunIndicOff must leave indicRun clear in the flag
             // block as well.
             EXPECT_FALSE(flag(r, flag::IndicRun));
             EXPECT_FALSE(flag(r, flag::CurOn));
         }},
    });
}

TEST(RomCalls, Graphics)
{
    runCases({
        {"_GrBufCpy copies plotSScreen row by row, bit 7 leftmost",
         " ld a,$C0\n ld (plotSScreen+(12*10)+2),a\n bcall(_GrBufCpy)\n ret", {},
         [](const Ran& r) {
             // plotSScreen has 12 bytes per row. Offset 12*10+2 is row 10, byte 2, covering x
             // 16–23, and C0h sets the two leftmost of them, x 16 and 17.
             EXPECT_TRUE(r->screen().pixel(16, 10));
             EXPECT_TRUE(r->screen().pixel(17, 10));
             EXPECT_FALSE(r->screen().pixel(18, 10));
         }},
        {"_GrBufClr clears plotSScreen and leaves the display",
         " ld a,$FF\n ld (plotSScreen),a\n bcall(_GrBufCpy)\n bcall(_GrBufClr)\n ret", {},
         [](const Ran& r) {
             // The pixel copied to the display before the clear stays lit; only the buffer is
             // zeroed.
             EXPECT_EQ(r->read(ram::PlotSScreen), 0);
             EXPECT_TRUE(r->screen().pixel(0, 0));
         }},
        {"_IPoint: y counts from the bottom; on, then invert, in the display and the buffer (plotLoc 0)",
         " ld bc,10*256+1\n ld d,1\n bcall(_IPoint)\n ld bc,11*256+1\n ld d,1\n bcall(_IPoint)\n"
         " ld bc,11*256+1\n ld d,2\n bcall(_IPoint)\n ret", {},
         [](const Ran& r) {
             // C = 1 counted from the bottom is screen row 62. (10,1) is turned on, and (11,1) is
             // turned on then inverted off. In the buffer, x 10 is byte 1 of row 62, bit 7−2,
             // hence 20h.
             EXPECT_TRUE(r->screen().pixel(10, 62));
             EXPECT_FALSE(r->screen().pixel(11, 62));
             EXPECT_EQ(r->read(ram::PlotSScreen + 62 * 12 + 1), 0x20);
         }},
        {"_IPoint test mode: zero flag clear when the buffer's pixel is on",
         withKeep(" ld bc,5*256+5\n ld d,1\n bcall(_IPoint)\n ld bc,5*256+5\n ld d,3\n bcall(_IPoint)").c_str(), {},
         [](const Ran& r) { EXPECT_FALSE(keptF(r) & 0x40); }},
        {"_IPoint leaves column 95 and row 0 alone without fullScrnDraw",
         " ld bc,95*256+10\n ld d,1\n bcall(_IPoint)\n ld bc,10*256+0\n ld d,1\n bcall(_IPoint)\n ret", {},
         [](const Ran& r) {
             // (95,10) would be screen row 53 and (10,0) would be row 63; both stay dark.
             EXPECT_FALSE(r->screen().pixel(95, 53));
             EXPECT_FALSE(r->screen().pixel(10, 63));
         }},
        {"_ILine draws from (B,C) to (D,E), counted from the bottom",
         " ld bc,0*256+10\n ld de,20*256+10\n ld h,1\n bcall(_ILine)\n ret", {},
         [](const Ran& r) {
             // C = E = 10 from the bottom is screen row 53, and x runs from 0 to 20 inclusive, so
             // x 21 stays dark.
             for (int x = 0; x <= 20; ++x)
                 EXPECT_TRUE(r->screen().pixel(x, 53)) << x;
             EXPECT_FALSE(r->screen().pixel(21, 53));
         }},
        {"_FillRect, _InvertRect and _ClearRect take the corners from the top left, inclusive",
         " ld hl,2*256+3\n ld de,4*256+6\n bcall(_FillRect)\n ld hl,3*256+4\n ld de,3*256+5\n bcall(_InvertRect)\n"
         " ld hl,2*256+3\n ld de,2*256+3\n bcall(_ClearRect)\n ret", {},
         [](const Ran& r) {
             // H and D give rows, L and E give columns. The fill covers rows 2–4 and columns 3–6.
             // The invert turns off row 3, columns 4–5. The clear turns off the single pixel at
             // column 3, row 2.
             const Screen s = r->screen();
             EXPECT_FALSE(s.pixel(3, 2));
             EXPECT_TRUE(s.pixel(4, 2));
             EXPECT_TRUE(s.pixel(6, 4));
             EXPECT_FALSE(s.pixel(7, 4));
             EXPECT_FALSE(s.pixel(4, 3));
             EXPECT_TRUE(s.pixel(3, 3));
             // x 6 is bit 7−6 of the first byte of row 4, hence 02h.
             EXPECT_TRUE(r->read(ram::PlotSScreen + 4 * 12) & 0x02); // plotLoc 0: the buffer too
         }},
        {"bufferOnly draws into plotSScreen alone",
         " set bufferOnly,(iy+plotFlag3)\n ld bc,0*256+63\n ld d,1\n bcall(_IPoint)\n res bufferOnly,(iy+plotFlag3)\n ret", {},
         [](const Ran& r) {
             // y 63 from the bottom is the top row, so (0,63) is bit 7 of the buffer's first byte.
             EXPECT_EQ(r->read(ram::PlotSScreen), 0x80);
             EXPECT_FALSE(r->screen().pixel(0, 0));
         }},
    });
}

TEST(RomCalls, Keys)
{
    // Each entry queues its keys in order. 2nd and Alpha change the key after them, so one _GetKey
    // returns one code for the pair.
    const struct {
        std::initializer_list<Key> keys;
        std::uint8_t code;
    } getKeyCodes[] = {
        {{Key::Enter}, 0x05},           {{Key::K0}, 0x8E},       {{Key::Clear}, 0x09},
        {{Key::Second, Key::Mode}, 0x40}, {{Key::Second, Key::Power}, 0xB5}, {{Key::Alpha, Key::Math}, 0x9A},
        {{Key::Alpha, Key::K2}, 0xB3},  {{Key::Alpha, Key::K3}, 0xCC}, {{Key::Up}, 0x03}, {{Key::Matrix}, 0x2C},
    };
    // A fresh run per entry, so no key or shift state carries over.
    for (const auto& k : getKeyCodes) {
        const Ran ran = runBytes(program(withKeep(" bcall(_GetKey)")), k.keys);
        EXPECT_EQ(ran.outcome.stop, Stop::Returned) << ran.outcome.message;
        EXPECT_EQ(keptA(ran), k.code) << std::hex << int(k.code);
    }
    runCases({
        {"_GetCSC gives the scan code, then 0 with no key",
         " bcall(_GetCSC)\n ld (appBackUpScreen),a\n bcall(_GetCSC)\n ld (appBackUpScreen+1),a\n ret", {Key::Enter},
         [](const Ran& r) {
             // _GetCSC gives a scan code, 09h for ENTER where _GetKey gives 05h. It does not wait:
             // with the queue empty, the second call yields 0.
             EXPECT_EQ(r->read(0x9872), 0x09);
             EXPECT_EQ(r->read(0x9873), 0x00);
         }},
        {"_GetKey gives 0 for ON and sets onInterrupt",
         withKeep(" bcall(_GetKey)"), {Key::On},
         [](const Ran& r) {
             // ON yields key code 0 and is reported through the onInterrupt flag instead.
             EXPECT_EQ(keptA(r), 0);
             EXPECT_TRUE(flag(r, flag::OnInterrupt));
         }},
    });
    // Only 2nd is queued, so _GetKey keeps waiting for the key it modifies, and the run ends
    // waiting rather than returned.
    const Ran waiting = runBytes(program(" bcall(_GetKey)\n ret"), {Key::Second});
    EXPECT_EQ(waiting.outcome.stop, Stop::WaitingForKey) << "2nd alone waits for the key it changes";
}

TEST(RomCalls, Reals)
{
    runCases({
        {"_SetXXOP1, _SetXXOP2, _SetXXXXOP2 make reals of A and HL",
         " ld a,99\n bcall(_SetXXOP1)\n ld a,7\n bcall(_SetXXOP2)\n bcall(_OP2ToOP1)\n ld hl,54321\n bcall(_SetXXXXOP2)\n ret", {},
         [](const Ran& r) {
             // _OP2ToOP1 overwrites the 99 in OP1 with the 7, and _SetXXXXOP2 then takes HL,
             // 54321, into OP2.
             EXPECT_EQ(op1Text(r), "7");
             EXPECT_EQ(op1Text(r, 2), "54321");
         }},
        {"_OP1ToOP2 copies 11 bytes; _Mov9ToOP1 loads 9 from HL",
         " ld hl,value\n rst rMov9ToOP1\n bcall(_OP1ToOP2)\n ret\nvalue: .db $80,$80,$25,0,0,0,0,0,0", {},
         [](const Ran& r) {
             // Both registers show the same value: the nine bytes are loaded into OP1 and then
             // copied on to OP2.
             EXPECT_EQ(op1Text(r), "-2.5");
             EXPECT_EQ(op1Text(r, 2), "-2.5");
         }},
        {"_FPAdd, _FPSub, _FPMult, _FPDiv: OP1 op OP2 into OP1, OP2 kept",
         " ld a,9\n bcall(_SetXXOP1)\n ld a,4\n bcall(_SetXXOP2)\n bcall(_FPDiv)\n bcall(_OP1ToOP3)\n"
         " ld a,3\n bcall(_SetXXOP2)\n bcall(_FPSub)\n bcall(_OP1ToOP4)\n ld a,10\n bcall(_SetXXOP2)\n"
         " bcall(_FPMult)\n bcall(_FPAdd)\n ret", {},
         [](const Ran& r) {
             // 9 / 4 = 2.25, kept in OP3; 2.25 − 3 = −.75, kept in OP4; × 10 = −7.5; + 10 = 2.5 in
             // OP1, with OP2 still 10 after all four operations.
             EXPECT_EQ(op1Text(r, 3), "2.25");
             EXPECT_EQ(op1Text(r, 4), "-.75");
             EXPECT_EQ(op1Text(r), "2.5");
             EXPECT_EQ(op1Text(r, 2), "10");
         }},
        {"_ConvOP1: DE the value, A its low byte, the fraction dropped",
         withKeep(" ld hl,value\n rst rMov9ToOP1\n bcall(_ConvOP1)\n jr skip\nvalue: .db 0,$83,$12,$34,$50,0,0,0,0\nskip:").c_str(),
         {},
         [](const Ran& r) {
             // DE is 1234 (04D2h), so A is D2h, 210.
             EXPECT_EQ(keptDE(r), 1234);
             EXPECT_EQ(keptA(r), 1234 & 0xFF);
         }},
        {"_RunIndicOn sets indicRun",
         " bcall(_RunIndicOff)\n bcall(_RunIndicOn)\n ret", {},
         [](const Ran& r) { EXPECT_TRUE(flag(r, flag::IndicRun)); }},
        {"_Random: a real between 0 and 1",
         " bcall(_Random)\n ret", {},
         [](const Ran& r) {
             // The value itself is random, so only fixed parts are checked: the first two bytes,
             // and a nonzero top nibble in the third.
             EXPECT_EQ(r->read(ram::Op1), 0x00);
             EXPECT_EQ(r->read(ram::Op1 + 1), 0x7F);
             EXPECT_NE(r->read(ram::Op1 + 2) >> 4, 0);
         }},
    });
    // 10000 is past what _ConvOP1 takes: the OS stops with an error.
    const Ran tooLarge = runBytes(program(" ld hl,10000\n bcall(_SetXXXXOP2)\n bcall(_OP2ToOP1)\n bcall(_ConvOP1)\n ret"));
    // The run ends as Fault::OsError, and the message names both the routine and the calculator's
    // error.
    EXPECT_EQ(tooLarge.outcome.fault, Fault::OsError);
    EXPECT_NE(tooLarge.outcome.message.find("_ConvOP1 stops the program with ERR:DOMAIN"), std::string::npos)
        << tooLarge.outcome.message;
}

TEST(RomCalls, Variables)
{
    runCases({
        {"_StoX then _RclX; _StoAns then _RclAns",
         " ld a,42\n bcall(_SetXXOP1)\n bcall(_StoX)\n ld a,7\n bcall(_SetXXOP1)\n bcall(_StoAns)\n"
         " bcall(_OP1Set0)\n bcall(_RclX)\n bcall(_OP1ToOP2)\n bcall(_RclAns)\n ret", {},
         [](const Ran& r) {
             // _OP1Set0 clears OP1 before _RclX, so a 42 in OP2 can only come from X; _RclAns then
             // brings back the 7.
             EXPECT_EQ(op1Text(r, 2), "42");
             EXPECT_EQ(op1Text(r), "7");
         }},
        {"_StoTheta and _StoR: found by _ChkFindSym under their names",
         withKeep(" ld a,3\n bcall(_SetXXOP1)\n bcall(_StoTheta)\n ld a,5\n bcall(_SetXXOP1)\n bcall(_StoR)\n"
                  " ld hl,theta\n rst rMov9ToOP1\n bcall(_ChkFindSym)\n ex de,hl\n rst rMov9ToOP1\n bcall(_ConvOP1)\n"
                  " ld h,0\n ld l,a\n jr skip\ntheta: .db 0,tTheta,0,0,0,0,0,0,0\nskip:").c_str(), {},
         [](const Ran& r) { EXPECT_EQ(keptHL(r), 3); }},
        {"_ChkFindSym sets carry for a missing variable",
         withKeep(" ld hl,name\n rst rMov9ToOP1\n bcall(_ChkFindSym)\n jr skip\nname: .db AppVarObj,\"NONE\",0,0,0,0\nskip:").c_str(), {},
         [](const Ran& r) { EXPECT_TRUE(keptF(r) & 0x01); }},
        {"_CreateAppVar: DE at the size word holding the size; _ChkFindSym finds it in RAM (B = 0)",
         withKeep(" ld hl,name\n rst rMov9ToOP1\n ld hl,300\n bcall(_CreateAppVar)\n push de\n ld hl,name\n rst rMov9ToOP1\n"
                  " bcall(_ChkFindSym)\n pop hl\n or a\n sbc hl,de\n ld h,b\n jr skip\nname: .db AppVarObj,\"DATA\",0,0,0,0\nskip:").c_str(),
         {},
         [](const Ran& r) {
             // sbc hl,de leaves 0 only when the created DE and the found DE match, and ld h,b puts
             // B in the high byte, so HL is 0 only if both hold. The low five bits of A are
             // compared with 15h.
             EXPECT_EQ(keptHL(r), 0) << "the data found is the data made, and B is 0";
             EXPECT_EQ(keptA(r) & 0x1F, 0x15);
         }},
        {"_DelVar removes what _ChkFindSym found",
         withKeep(" ld hl,name\n rst rMov9ToOP1\n ld hl,4\n bcall(_CreateAppVar)\n ld hl,name\n rst rMov9ToOP1\n"
                  " bcall(_ChkFindSym)\n bcall(_DelVar)\n ld hl,name\n rst rMov9ToOP1\n bcall(_ChkFindSym)\n jr skip\n"
                  "name: .db AppVarObj,\"GONE\",0,0,0,0\nskip:").c_str(), {},
         [](const Ran& r) { EXPECT_TRUE(keptF(r) & 0x01); }},
        {"_IncLstSize adds an element and gives the new dimension in HL",
         withKeep(" ld hl,name\n rst rMov9ToOP1\n ld hl,2\n bcall(_CreateRList)\n ld a,ListObj\n bcall(_IncLstSize)\n"
                  " jr skip\nname: .db ListObj,tVarLst,tL1,0,0,0,0,0,0\nskip:").c_str(), {},
         [](const Ran& r) {
             // Created with 2 elements, the list grows to 3: HL returns 3, and the size word that
             // DE points at reads 3.
             EXPECT_EQ(keptHL(r), 3);
             EXPECT_EQ(word(r, keptDE(r)), 3);
         }},
        {"_Arc_Unarc keeps an existing variable where the program finds it",
         withKeep(" ld hl,name\n rst rMov9ToOP1\n ld hl,4\n bcall(_CreateAppVar)\n ld hl,name\n rst rMov9ToOP1\n"
                  " bcall(_Arc_Unarc)\n bcall(_ChkFindSym)\n jr skip\nname: .db AppVarObj,\"KEEP\",0,0,0,0\nskip:").c_str(), {},
         [](const Ran& r) { EXPECT_FALSE(keptF(r) & 0x01); }},
    });
}

TEST(RomCalls, Utilities)
{
    runCases({
        {"_StrLength: BC the length before the 0",
         withKeep(" ld hl,text\n bcall(_StrLength)\n jr skip\ntext: .db \"ABCDE\",0\nskip:").c_str(), {},
         [](const Ran& r) { EXPECT_EQ(keptBC(r), 5); }},
        {"_DivHLBy10: HL the quotient, A the remainder",
         withKeep(" ld hl,1234\n bcall(_DivHLBy10)").c_str(), {},
         [](const Ran& r) {
             // 1234 = 123 × 10 + 4.
             EXPECT_EQ(keptHL(r), 123);
             EXPECT_EQ(keptA(r), 4);
         }},
        {"_DivHLByA",
         withKeep(" ld hl,1000\n ld a,7\n bcall(_DivHLByA)").c_str(), {},
         [](const Ran& r) {
             // 1000 = 142 × 7 + 6.
             EXPECT_EQ(keptHL(r), 142);
             EXPECT_EQ(keptA(r), 6);
         }},
        {"_CpHLDE: carry when DE is larger, HL and DE kept",
         withKeep(" ld hl,100\n ld de,200\n bcall(_CpHLDE)").c_str(), {},
         [](const Ran& r) {
             // 100 − 200 borrows, so carry (F bit 0) is set and zero (F bit 6) is clear.
             EXPECT_TRUE(keptF(r) & 0x01);
             EXPECT_FALSE(keptF(r) & 0x40);
             EXPECT_EQ(keptHL(r), 100);
             EXPECT_EQ(keptDE(r), 200);
         }},
        {"_CpHLDE: zero when equal",
         withKeep(" ld hl,300\n ld de,300\n bcall(_CpHLDE)").c_str(), {},
         [](const Ran& r) {
             // Equal values give no borrow and a zero result.
             EXPECT_FALSE(keptF(r) & 0x01);
             EXPECT_TRUE(keptF(r) & 0x40);
         }},
        {"_lcd_busy and the LCD delay at 000Bh return with the registers kept",
         withKeep(" ld hl,1\n ld de,2\n ld bc,3\n bcall(_lcd_busy)\n call $000B").c_str(), {},
         [](const Ran& r) {
             // The values 1, 2 and 3 set before both calls must come back unchanged.
             EXPECT_EQ(keptHL(r), 1);
             EXPECT_EQ(keptDE(r), 2);
             EXPECT_EQ(keptBC(r), 3);
         }},
    });
}

} // namespace
} // namespace quorvel::simulator
