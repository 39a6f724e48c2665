/*
 * Gathers the helpers and routine signatures of the ROM routine groups (text, graph, keys, reals,
 * variables, utilities) in one place, so that the routine table can name each of them. Drawing
 * goes through plot, which takes a Targets value saying whether the display, the plotSScreen
 * buffer or both get the pixel. Register readers such as hl, b and e split the Machine's 16-bit
 * pairs into bytes for the routines. Templates such as opSet, zeroOp and mov9ToOp give one routine
 * per OP register or constant, chosen when the table is built.
 */
#pragma once

// What the ROM routines share, group by group (text, graph, keys, reals,
// variables, and the helpers of rom_calls.cpp), so that the table of
// rom_calls.cpp can name every routine. Private to src/simulator.

#include "simulator/rom_calls.h"

#include <cstdint>

namespace quorvel::simulator::rom {

// where drawing goes

struct Targets {
    // Set when a plot reaches the display.
    bool lcd = true;
    // Set when a plot reaches the plotSScreen buffer; both fields may be set, and with neither set
    // plot draws nothing.
    bool buffer = false;
};

// Chooses the targets from flags: bufferOnly gives the buffer alone, otherwise the display plus
// the buffer unless plotLoc is set.
Targets graphTargets(const Machine& m);
// Pixel coordinates here are counted from the top left. Neither helper checks the range, so
// callers keep x and y on the screen.
bool bufferPixel(const Machine& m, int x, int y);
void setBufferPixel(Machine& m, int x, int y, bool on);
// Off clears, On sets, Invert flips what is already on that target.
enum class Ink { Off, On, Invert };

// Clips to the screen and then writes each target in turn, so Invert flips the display and the
// buffer separately, each from its own current pixel.
void plot(Machine& m, int x, int y, Ink ink, Targets to);

// the home screen

std::uint8_t& curRow(Machine& m);
std::uint8_t& curCol(Machine& m);
void clearText(Machine& m);
void clearShadow(Machine& m);
void scrollUp(Machine& m);
void newLine(Machine& m);
bool putC(Machine& m, std::uint8_t code);

// the pen: small font (or large with fracDrawLFont)

bool vPutMap(Machine& m, std::uint8_t code);

// registers: called by nearly every routine, so kept inline

inline std::uint16_t hl(const Machine& m) { return m.reg(regHL); }
inline std::uint16_t de(const Machine& m) { return m.reg(regDE); }
inline std::uint16_t bc(const Machine& m) { return m.reg(regBC); }
// The high byte of the pair: with BC = 0x1234, b gives 0x12 and c gives 0x34.
inline std::uint8_t b(const Machine& m) { return static_cast<std::uint8_t>(bc(m) >> 8); }
inline std::uint8_t c(const Machine& m) { return static_cast<std::uint8_t>(bc(m) & 0xFF); }
inline std::uint8_t d(const Machine& m) { return static_cast<std::uint8_t>(de(m) >> 8); }
inline std::uint8_t e(const Machine& m) { return static_cast<std::uint8_t>(de(m) & 0xFF); }
inline std::uint8_t h(const Machine& m) { return static_cast<std::uint8_t>(hl(m) >> 8); }
inline std::uint8_t l(const Machine& m) { return static_cast<std::uint8_t>(hl(m) & 0xFF); }
// Returns the result the routine should report for an OS error named by text.
RomResult error(Machine& m, const char* text);
void copyOp(Machine& m, int from, int to);
// One routine per pair of OP registers, such as opToOp<1, 2>, with the register numbers fixed at
// compile time.
template <int From, int To>
RomResult opToOp(Machine& m)
{
    copyOp(m, From, To);
    return RomResult::Done;
}

// text routines

RomResult clrLcdFull(Machine& m);
RomResult clrScrnFull(Machine& m);
RomResult clrTxtShd(Machine& m);
RomResult homeUp(Machine& m);
RomResult putMapCall(Machine& m);
RomResult putCCall(Machine& m);
RomResult putS(Machine& m);
RomResult putPS(Machine& m);
RomResult newLineCall(Machine& m);
RomResult dispHL(Machine& m);
RomResult eraseEol(Machine& m);
RomResult dispDone(Machine& m);
RomResult vPutMapCall(Machine& m);
RomResult vPutS(Machine& m);
RomResult vPutSN(Machine& m);
RomResult vPutBlank(Machine& m);
RomResult dispOp1A(Machine& m);
// Sets or clears one flag and reports Done; the fixed-flag routines below are built on it.
RomResult setFlagRoutine(Machine& m, FlagBit bit, bool on);
RomResult runIndicOn(Machine& m);
RomResult runIndicOff(Machine& m);
RomResult cursorOff(Machine& m);
RomResult cursorOn(Machine& m);
RomResult disableApd(Machine& m);
RomResult enableApd(Machine& m);
// For entry points whose work has no visible effect here: it changes nothing.
RomResult nothing(Machine&);

// graphics

RomResult grBufCpy(Machine& m);
RomResult grBufClr(Machine& m);
bool pointOnGraph(const Machine& m, int x, int y);
RomResult iPoint(Machine& m);
void line(Machine& m, int x1, int y1, int x2, int y2, Ink ink);
RomResult iLine(Machine& m);
RomResult darkLine(Machine& m);
RomResult rect(Machine& m, Ink ink);
RomResult clearRect(Machine& m);
RomResult fillRect(Machine& m);
RomResult invertRect(Machine& m);
RomResult drawRectBorder(Machine& m);

// keys

RomResult getCsc(Machine& m);
RomResult getKey(Machine& m);

// reals

RomResult setXXOp1(Machine& m);
RomResult setXXOp2(Machine& m);
RomResult setXXXXOp2(Machine& m);
// Loads OP<Op> with the integer Value through Real::fromInteger.
template <int Op, int Value>
RomResult opSet(Machine& m)
{
    m.setOp(Op, Real::fromInteger(Value));
    return RomResult::Done;
}

// Clears all 11 bytes of the OP register, not only the 9 a real fills.
template <int Op>
RomResult zeroOp(Machine& m)
{
    std::fill_n(m.memory.begin() + ram::Op(Op), 11, 0);
    return RomResult::Done;
}

// Copies 9 bytes from HL into the OP register; the source address wraps through 16 bits, so HL =
// 0xFFFC reads 0xFFFC..0xFFFF and then 0x0000..0x0004.
template <int Op>
RomResult mov9ToOp(Machine& m)
{
    for (int i = 0; i < 9; ++i)
        m.memory[static_cast<std::size_t>(ram::Op(Op) + i)] = m.memory[static_cast<std::uint16_t>(hl(m) + i)];
    return RomResult::Done;
}

RomResult movFrOp1(Machine& m);
RomResult op1ExOp2(Machine& m);
RomResult convOp1(Machine& m);
// Shared tail of the arithmetic routines: OP1 gets the result only when it is in range.
RomResult storeResult(Machine& m, const Real& result);
RomResult fpAdd(Machine& m);
RomResult fpSub(Machine& m);
RomResult fpMult(Machine& m);
RomResult fpDiv(Machine& m);
RomResult fpSquare(Machine& m);
RomResult plus1(Machine& m);
RomResult minus1(Machine& m);
RomResult times2(Machine& m);
RomResult invOp1S(Machine& m);
RomResult cpOp1Op2(Machine& m);
RomResult ckOp1Real(Machine& m);
RomResult ckOp1Fp0(Machine& m);
RomResult random(Machine& m);
RomResult randInit(Machine& m);

// variables

VariableName op1Name(const Machine& m);
void found(Machine& m, const Variable& v);
RomResult findSymbol(Machine& m, bool typeMatters);
RomResult chkFindSym(Machine& m);
RomResult findSym(Machine& m);
RomResult recallReal(Machine& m, std::uint8_t token);
RomResult storeReal(Machine& m, std::uint8_t token);
RomResult rclAns(Machine& m);
RomResult rclX(Machine& m);
RomResult rclY(Machine& m);
RomResult stoX(Machine& m);
RomResult stoY(Machine& m);
RomResult stoAns(Machine& m);
RomResult stoTheta(Machine& m);
RomResult stoR(Machine& m);
RomResult rclVarSym(Machine& m);
// Creates a variable of type Type whose name comes from OP1 with the first byte replaced by Type,
// sized by HL plus two bytes.
template <std::uint8_t Type>
RomResult createSized(Machine& m)
{
    VariableName name = op1Name(m);
    name[0] = Type;
    const std::uint16_t size = hl(m);
    // Rejecting sizes above 0xFFF0 keeps size + 2 within 16 bits; 0xFFFF would otherwise wrap to
    // 1.
    if (size > 0xFFF0)
        return error(m, "ERR:MEMORY");
    const std::optional<Variable> v = m.variables.create(name, static_cast<std::uint16_t>(size + 2));
    if (!v)
        return error(m, "ERR:MEMORY");
    // OP4 ends up holding OP1's 9-byte name with Type as its first byte, and HL and DE get the new
    // entry and data addresses. On either error these registers are left as they were.
    std::copy_n(m.memory.begin() + ram::Op1, 9, m.memory.begin() + ram::Op(4));
    m.memory[ram::Op(4)] = Type;
    m.setReg(regHL, v->entry);
    m.setReg(regDE, v->data);
    return RomResult::Done;
}

RomResult createReal(Machine& m);
RomResult createRList(Machine& m);
RomResult delVar(Machine& m);
RomResult arcUnarc(Machine& m);
RomResult incLstSize(Machine& m);
RomResult memChk(Machine& m);

// utilities

RomResult strLength(Machine& m);
RomResult divHLBy10(Machine& m);
RomResult divHLByA(Machine& m);
RomResult cpHLDE(Machine& m);
RomResult ldHLInd(Machine& m);
RomResult hTimesL(Machine& m);
RomResult memSet(Machine& m, std::uint8_t value);
RomResult memSetCall(Machine& m);
RomResult memClear(Machine& m);
RomResult sFontLen(Machine& m);
RomResult sStringLength(Machine& m);
// Writes the name of the real variable for Token into OP1, covering as many bytes as
// Variables::realName returns.
template <std::uint8_t Token>
RomResult realNameToOp1(Machine& m)
{
    const VariableName name = Variables::realName(Token);
    std::copy(name.begin(), name.end(), m.memory.begin() + ram::Op1);
    return RomResult::Done;
}

} // namespace quorvel::simulator::rom
