/*
 * Implements ROM entry points in C++, and a table mapping each entry address to its name, handler
 * and cost. Handlers read their arguments from the Machine's registers, OP registers and memory
 * and write their results back there. Each returns Done, or Error through error with osError set.
 * romCalls keeps, once, only the rows that have a handler, and romCall searches that list by
 * address. restartEntry maps rst vectors to entry addresses, while putMap and keyCode serve
 * home-screen drawing and key translation.
 */
#include "simulator/rom_calls.h"

#include "simulator/fonts.h"
#include "simulator/rom_routines.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace quorvel::simulator {

namespace rom {

// The message goes into osError for the run loop to report; callers return this result directly.
RomResult error(Machine& m, const char* text)
{
    m.osError = text;
    return RomResult::Error;
}

void copyOp(Machine& m, int from, int to)
{
    // Copies all 11 bytes of an OP register, since ram::Op spaces them 11 apart, not only the 9 of
    // a real.
    std::copy_n(m.memory.begin() + ram::Op(from), 11, m.memory.begin() + ram::Op(to));
}

RomResult strLength(Machine& m)
{
    std::uint16_t length = 0;
    // Scans from HL for a zero byte, with the address wrapping at 64K; the cap ends the scan if no
    // zero turns up.
    while (length < 0xFFFF && m.memory[static_cast<std::uint16_t>(hl(m) + length)] != 0)
        ++length;
    m.setReg(regBC, length);
    return RomResult::Done;
}

RomResult divHLBy10(Machine& m)
{
    // Quotient in HL, remainder in A: HL = 1234 gives HL = 123, A = 4.
    const std::uint16_t value = hl(m);
    m.setReg(regHL, static_cast<std::uint16_t>(value / 10));
    m.setA(static_cast<std::uint8_t>(value % 10));
    return RomResult::Done;
}

RomResult divHLByA(Machine& m)
{
    const std::uint8_t divisor = m.a();
    // A zero divisor is reported as an error rather than given some result.
    if (divisor == 0)
        return error(m, "a division by 0 (what the ROM's routine does then is not known)");
    const std::uint16_t value = hl(m);
    m.setReg(regHL, static_cast<std::uint16_t>(value / divisor));
    m.setA(static_cast<std::uint8_t>(value % divisor));
    return RomResult::Done;
}

// The flags of "or a / sbc hl,de" with HL and DE kept.
RomResult cpHLDE(Machine& m)
{
    // Computed in int so a negative difference shows the borrow: HL = 1, DE = 2 gives −1 and
    // result FFFFh, with S and C set and Z clear.
    const int difference = static_cast<int>(hl(m)) - static_cast<int>(de(m));
    const auto result = static_cast<std::uint16_t>(difference);
    // F is built from scratch, with only N set for a subtraction; the checks below add each other
    // flag.
    std::uint8_t f = 0x02; // N: a subtraction
    if (result & 0x8000)
        f |= 0x80;
    if (result == 0)
        f |= 0x40;
    // Half-carry is the borrow out of bit 11: HL = 1000h, DE = 0001h gives 000h − 001h < 0, so H
    // is set.
    if (((hl(m) & 0x0FFF) - (de(m) & 0x0FFF)) < 0)
        f |= 0x10;
    // Overflow when the operands differ in sign and the result's sign differs from HL's: 8000h −
    // 0001h = 7FFFh sets it.
    const bool overflow = ((hl(m) ^ de(m)) & (hl(m) ^ result) & 0x8000) != 0;
    if (overflow)
        f |= 0x04;
    if (difference < 0)
        f |= 0x01;
    m.setF(f);
    return RomResult::Done;
}

RomResult ldHLInd(Machine& m)
{
    m.setReg(regHL, m.word(hl(m)));
    return RomResult::Done;
}

RomResult hTimesL(Machine& m)
{
    // An H of 0 counts as 256, so H = 0, L = 2 gives 512; the largest product, 65280, still fits
    // HL.
    const int hv = h(m) == 0 ? 256 : h(m);
    m.setReg(regHL, static_cast<std::uint16_t>(hv * l(m)));
    return RomResult::Done;
}

RomResult memSet(Machine& m, std::uint8_t value)
{
    std::uint16_t at = hl(m);
    // Writes BC bytes from HL through poke, so addresses below RAM stay unchanged; BC = 0 writes
    // nothing.
    for (std::uint16_t count = bc(m); count > 0; --count)
        m.poke(at++, value);
    return RomResult::Done;
}

RomResult memSetCall(Machine& m) { return memSet(m, m.a()); }
RomResult memClear(Machine& m) { return memSet(m, 0); }

RomResult sFontLen(Machine& m)
{
    // HL holds the character code times 8, so HL = 0208h looks up code 41h; the result adds one
    // column of spacing to the glyph's width.
    m.setA(static_cast<std::uint8_t>(builtInFonts().smallGlyph(static_cast<std::uint8_t>(hl(m) / 8)).width + 1));
    return RomResult::Done;
}

RomResult sStringLength(Machine& m)
{
    std::uint16_t at = hl(m);
    int width = 0;
    // The first byte is the string's length; each character adds its glyph width plus one column
    // of spacing.
    for (int count = m.memory[at++]; count > 0; --count)
        width += builtInFonts().smallGlyph(m.memory[at++]).width + 1;
    m.setA(static_cast<std::uint8_t>(width));
    // B gets the same width as A, truncated to 8 bits, while C keeps its old value.
    m.setReg(regBC, static_cast<std::uint16_t>((width & 0xFF) << 8 | c(m)));
    return RomResult::Done;
}

} // namespace rom

using namespace rom;

namespace {

// Addresses from TI's include file; the tests hold each to the entry-point table.
constexpr std::uint32_t Text = 1800;  // one character on the home screen
// Shared costs for the table's last column, some used as multiples: _FPDiv costs 5 * Float,
// 20,000.
constexpr std::uint32_t Clear = 50'000;
constexpr std::uint32_t Copy = 60'000;
constexpr std::uint32_t Float = 4'000;
constexpr std::uint32_t Small = 200;

// Each row gives an entry address, name, handler and cost. Some entries share a handler (_ClrLCD
// and _ClrLCDFull, _GrBufCpy and _PDspGrph). Template arguments fix the OP numbers, values or
// variable names in a handler. romCalls drops any row whose handler is null.
constexpr RomRoutine Routines[] = {
    {0x4009, "_LdHLind", ldHLInd, Small},
    {0x400C, "_CpHLDE", cpHLDE, Small},
    {0x400F, "_DivHLBy10", divHLBy10, 1500},
    {0x4012, "_DivHLByA", divHLByA, 1500},
    {0x4018, "_GetCSC", getCsc, 300},
    {0x4051, "_lcd_busy", nothing, 60},
    {0x4066, "_Times2", times2, Float},
    {0x4069, "_Plus1", plus1, Float},
    {0x406C, "_Minus1", minus1, Float},
    {0x406F, "_FPSub", fpSub, Float},
    {0x4072, "_FPAdd", fpAdd, Float},
    {0x4081, "_FPSquare", fpSquare, 3 * Float},
    {0x4084, "_FPMult", fpMult, 3 * Float},
    {0x408D, "_InvOP1S", invOp1S, Small},
    {0x4099, "_FPDiv", fpDiv, 5 * Float},
    {0x40FF, "_CkOP1Real", ckOp1Real, Small},
    {0x4111, "_CpOP1OP2", cpOp1Op2, Float},
    {0x4117, "_OP1ToOP4", opToOp<1, 4>, Small},
    {0x4120, "_OP3ToOP2", opToOp<3, 2>, Small},
    {0x4123, "_OP1ToOP3", opToOp<1, 3>, Small},
    {0x412F, "_OP1ToOP2", opToOp<1, 2>, Small},
    {0x4135, "_OP6ToOP1", opToOp<6, 1>, Small},
    {0x4138, "_OP4ToOP1", opToOp<4, 1>, Small},
    {0x413B, "_OP5ToOP1", opToOp<5, 1>, Small},
    {0x413E, "_OP3ToOP1", opToOp<3, 1>, Small},
    {0x4150, "_OP1ToOP6", opToOp<1, 6>, Small},
    {0x4153, "_OP1ToOP5", opToOp<1, 5>, Small},
    {0x4156, "_OP2ToOP1", opToOp<2, 1>, Small},
    {0x416E, "_OP2ToOP3", opToOp<2, 3>, Small},
    {0x417A, "_Mov9ToOP1", mov9ToOp<1>, Small},
    {0x4180, "_Mov9ToOP2", mov9ToOp<2>, Small},
    {0x4183, "_MovFrOP1", movFrOp1, Small},
    {0x418C, "_OP2Set8", opSet<2, 8>, Small},
    {0x418F, "_OP2Set5", opSet<2, 5>, Small},
    {0x4195, "_OP2Set4", opSet<2, 4>, Small},
    {0x4198, "_OP2Set3", opSet<2, 3>, Small},
    {0x419B, "_OP1Set1", opSet<1, 1>, Small},
    {0x419E, "_OP1Set4", opSet<1, 4>, Small},
    {0x41A1, "_OP1Set3", opSet<1, 3>, Small},
    {0x41A7, "_OP1Set2", opSet<1, 2>, Small},
    {0x41AA, "_OP2Set2", opSet<2, 2>, Small},
    {0x41AD, "_OP2Set1", opSet<2, 1>, Small},
    {0x41B3, "_OP5Set0", opSet<5, 0>, Small},
    {0x41B6, "_OP4Set0", opSet<4, 0>, Small},
    {0x41B9, "_OP3Set0", opSet<3, 0>, Small},
    {0x41BC, "_OP2Set0", opSet<2, 0>, Small},
    {0x41BF, "_OP1Set0", opSet<1, 0>, Small},
    {0x41C5, "_ZeroOP1", zeroOp<1>, Small},
    {0x41C8, "_ZeroOP2", zeroOp<2>, Small},
    {0x41CB, "_ZeroOP3", zeroOp<3>, Small},
    {0x421F, "_OP1ExOP2", op1ExOp2, Small},
    {0x4228, "_CkOP1FP0", ckOp1Fp0, Small},
    {0x4276, "_HTimesL", hTimesL, 600},
    {0x427C, "_ThetaName", realNameToOp1<0x5B>, Small},
    {0x427F, "_RName", realNameToOp1<'R'>, Small},
    {0x4288, "_XName", realNameToOp1<'X'>, Small},
    {0x42E5, "_MemChk", memChk, Small},
    {0x42F1, "_ChkFindSym", chkFindSym, 2000},
    {0x42F4, "_FindSym", findSym, 2000},
    {0x430F, "_CreateReal", createReal, 3000},
    {0x4315, "_CreateRList", createRList, 3000},
    {0x4327, "_CreateStrng", createSized<StrngObj>, 3000},
    {0x4339, "_CreateProg", createSized<ProgObj>, 3000},
    {0x4351, "_DelVar", delVar, 3000},
    {0x4501, "_PutMap", putMapCall, Text},
    {0x4504, "_PutC", putCCall, Text},
    {0x4507, "_DispHL", dispHL, 5 * Text},
    {0x450A, "_PutS", putS, Text},
    {0x4510, "_PutPS", putPS, Text},
    {0x452E, "_NewLine", newLineCall, 500},
    {0x4540, "_ClrLCDFull", clrLcdFull, Clear},
    {0x4543, "_ClrLCD", clrLcdFull, Clear},
    {0x4546, "_ClrScrnFull", clrScrnFull, Clear},
    {0x4549, "_ClrScrn", clrScrnFull, Clear},
    {0x454C, "_ClrTxtShd", clrTxtShd, 2000},
    {0x4552, "_EraseEOL", eraseEol, 8 * Text},
    {0x4558, "_HomeUp", homeUp, Small},
    {0x455E, "_VPutMap", vPutMapCall, Text},
    {0x4561, "_VPutS", vPutS, Text},
    {0x4564, "_VPutSN", vPutSN, Text},
    {0x456D, "_RunIndicOn", runIndicOn, Small},
    {0x4570, "_RunIndicOff", runIndicOff, Small},
    {0x45B5, "_DispDone", dispDone, 4 * Text},
    {0x45BE, "_CursorOff", cursorOff, Small},
    {0x45C4, "_CursorOn", cursorOn, Small},
    {0x478C, "_SetXXOP1", setXXOp1, 1000},
    {0x478F, "_SetXXOP2", setXXOp2, 1000},
    {0x4792, "_SetXXXXOP2", setXXXXOp2, 1500},
    {0x47DD, "_DarkLine", darkLine, 8000},
    {0x47E0, "_ILine", iLine, 8000},
    {0x47E3, "_IPoint", iPoint, 500},
    {0x486A, "_GrBufCpy", grBufCpy, Copy},
    {0x48A3, "_PDspGrph", grBufCpy, Copy},
    {0x48F1, "_VPutBlank", vPutBlank, Text},
    {0x4972, "_GetKey", getKey, 1000},
    {0x4A20, "_DelRes", nothing, Small},
    {0x4A29, "_IncLstSize", incLstSize, 3000},
    {0x4A38, "_ClrGraphRef", nothing, Small},
    {0x4ABF, "_StoAns", stoAns, 3000},
    {0x4AC2, "_StoTheta", stoTheta, 3000},
    {0x4AC5, "_StoR", stoR, 3000},
    {0x4AC8, "_StoY", stoY, 3000},
    {0x4AD1, "_StoX", stoX, 3000},
    {0x4AD7, "_RclAns", rclAns, 2000},
    {0x4ADA, "_RclY", rclY, 2000},
    {0x4AE0, "_RclX", rclX, 2000},
    {0x4AE3, "_RclVarSym", rclVarSym, 2000},
    {0x4AEF, "_ConvOP1", convOp1, 1500},
    {0x4B52, "_AnsName", realNameToOp1<0x72>, Small},
    {0x4B79, "_Random", random, 3 * Float},
    {0x4B7F, "_RandInit", randInit, Small},
    {0x4BD0, "_GrBufClr", grBufClr, 10'000},
    {0x4BF7, "_DispOP1A", dispOp1A, 10 * Text},
    {0x4C30, "_MemClear", memClear, 2000},
    {0x4C33, "_MemSet", memSetCall, 2000},
    {0x4C3F, "_StrLength", strLength, 500},
    {0x4C84, "_DisableApd", disableApd, Small},
    {0x4C87, "_EnableApd", enableApd, Small},
    {0x4C93, "_ApdSetup", nothing, Small},
    {0x4CB4, "_SStringLength", sStringLength, 1000},
    {0x4786, "_SFont_Len", sFontLen, 300},
    {0x4D5C, "_ClearRect", clearRect, 10'000},
    {0x4D5F, "_InvertRect", invertRect, 10'000},
    {0x4D62, "_FillRect", fillRect, 10'000},
    {0x4D7D, "_DrawRectBorder", drawRectBorder, 10'000},
    {0x4E6A, "_CreateAppVar", createSized<AppVarObj>, 3000},
    {0x4E6D, "_CreateProtProg", createSized<ProtProgObj>, 3000},
    {0x4FD8, "_Arc_Unarc", arcUnarc, 100'000},
    {0x508F, "_ForceFullScreen", nothing, Small},
};

} // namespace

std::span<const RomRoutine> romCalls()
{
    // Built once, on the first call, from the rows whose run is set.
    static const auto provided = [] {
        std::vector<RomRoutine> routines;
        for (const RomRoutine& routine : Routines)
            if (routine.run)
                routines.push_back(routine);
        return routines;
    }();
    return provided;
}

const RomRoutine* romCall(std::uint16_t address)
{
    // A linear search over the provided list; it gives nullptr for an address the list lacks.
    for (const RomRoutine& routine : romCalls())
        if (routine.address == address)
            return &routine;
    return nullptr;
}

std::uint16_t restartEntry(std::uint8_t vector)
{
    // Only rst 08h, 10h, 18h, 20h and 30h map to an entry; any other vector gives 0, an address no
    // table row uses.
    switch (vector) {
    case 0x08: return 0x412F; // _OP1ToOP2
    case 0x10: return 0x42F4; // _FindSym
    case 0x18: return 0x43BA; // _PushRealO1
    case 0x20: return 0x417A; // _Mov9ToOP1
    case 0x30: return 0x4072; // _FPAdd
    default: return 0;
    }
}

void serviceInterrupt(Machine& m)
{
    // A pending On press sets OnInterrupt only while bit 0 of the interrupt mask is set; otherwise
    // it stays pending for a later service. The timer request is cleared on every call.
    if (m.onPending && (m.interruptMask & 0x01)) {
        m.setFlag(flag::OnInterrupt, true);
        m.onPending = false;
    }
    m.timerPending = false;
}

void putMap(Machine& m, std::uint8_t code, int row, int column)
{
    // Fills a 6×8 cell at column × 6, row × 8 (row 2, column 3 covers x 18–23, y 16–23), with the
    // 5×7 glyph in its upper left.
    const Glyph& glyph = builtInFonts().largeGlyph(code);
    const bool inverse = m.flag(flag::TextInverse);
    const int x0 = column * 6, y0 = row * 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool ink = y < LargeRows && x < 5 && glyph.ink(x, y);
            // Inverse text flips every pixel of the cell, including the spacing column and row.
            m.lcd.setPixel(x0 + x, y0 + y, ink != inverse);
        }
    m.lcd.osMode();
    // The code is recorded in homeText, and in the text shadow only while AppTextSave is set.
    m.homeText[static_cast<std::size_t>(row * TextColumns + column)] = code;
    if (m.flag(flag::AppTextSave))
        m.memory[static_cast<std::size_t>(ram::TextShadow + row * TextColumns + column)] = code;
}

// Translates a key and a shift state into a key code. A shift other than Second or Alpha uses the
// plain column. It gives nothing for a key missing from the table or a zero entry: Up with Second
// yields nothing.
std::optional<std::uint8_t> keyCode(Key key, Key shift)
{
    struct Codes {
        Key key;
        std::uint8_t plain, second, alpha;
    };
    // 0: the key gives no code that way.
    static constexpr Codes Table[] = {
        {Key::Right, 0x01, 0x0F, 0x01}, {Key::Left, 0x02, 0x0E, 0x02}, {Key::Up, 0x03, 0, 0x07},
        {Key::Down, 0x04, 0, 0x08},     {Key::Enter, 0x05, 0x0D, 0x06}, {Key::Clear, 0x09, 0x09, 0x09},
        {Key::Del, 0x0A, 0x0B, 0x0A},   {Key::Math, 0x32, 0x33, 0x9A},  {Key::Matrix, 0x2C, 0x39, 0x9B},
        {Key::Prgm, 0x2D, 0x2F, 0x9C},  {Key::Vars, 0x35, 0x38, 0x35},  {Key::Recip, 0xB6, 0x37, 0x9D},
        {Key::Sin, 0xB7, 0xB8, 0x9E},   {Key::Cos, 0xB9, 0xBA, 0x9F},   {Key::Tan, 0xBB, 0xBC, 0xA0},
        {Key::Power, 0x84, 0xB5, 0xA1}, {Key::Square, 0xBD, 0xBE, 0xA2}, {Key::Comma, 0x8B, 0x98, 0xA3},
        {Key::LParen, 0x85, 0xEC, 0xA4}, {Key::RParen, 0x86, 0xED, 0xA5}, {Key::Div, 0x83, 0xEF, 0xA6},
        {Key::Log, 0xC1, 0xC2, 0xA7},   {Key::K7, 0x95, 0xF9, 0xA8},    {Key::K8, 0x96, 0xFA, 0xA9},
        {Key::K9, 0x97, 0xFB, 0xAA},    {Key::Mul, 0x82, 0x87, 0xAB},   {Key::Ln, 0xBF, 0xC0, 0xAC},
        {Key::K4, 0x92, 0xF6, 0xAD},    {Key::K5, 0x93, 0xF7, 0xAE},    {Key::K6, 0x94, 0xF8, 0xAF},
        {Key::Sub, 0x81, 0x88, 0xB0},   {Key::Store, 0x8A, 0x0C, 0xB1}, {Key::K1, 0x8F, 0xF3, 0xB2},
        {Key::K2, 0x90, 0xF4, 0xB3},    {Key::K3, 0x91, 0xF5, 0xCC},    {Key::Add, 0x80, 0x36, 0xCB},
        {Key::K0, 0x8E, 0x3E, 0x99},    {Key::DecPnt, 0x8D, 0xEE, 0xC6}, {Key::Chs, 0x8C, 0xC5, 0xCA},
        {Key::YEqu, 0x49, 0x43, 0x49},  {Key::Window, 0x48, 0x4B, 0x48}, {Key::Zoom, 0x2E, 0x57, 0x2E},
        {Key::Trace, 0x5A, 0x3B, 0x5A}, {Key::Graph, 0x44, 0x4A, 0x44}, {Key::Mode, 0x45, 0x40, 0x45},
        {Key::Stat, 0x31, 0x3A, 0x31},  {Key::GraphVar, 0xB4, 0x41, 0xB4},
    };
    for (const Codes& codes : Table)
        if (codes.key == key) {
            const std::uint8_t code = shift == Key::Second ? codes.second : shift == Key::Alpha ? codes.alpha : codes.plain;
            if (code == 0)
                return std::nullopt;
            return code;
        }
    return std::nullopt;
}

} // namespace quorvel::simulator
