#include "simulator/rom_calls.h"

#include "simulator/fonts.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace quorvel::simulator {

namespace {

// ---- where drawing goes -------------------------------------------------------------------------

struct Targets {
    bool lcd = true;
    bool buffer = false;
};

// The graph calls: plotLoc = 1 draws on the display only, bufferOnly on plotSScreen only.
Targets graphTargets(const Machine& m)
{
    if (m.flag(flag::BufferOnly))
        return {false, true};
    return {true, !m.flag(flag::PlotLoc)};
}

bool bufferPixel(const Machine& m, int x, int y)
{
    return (m.memory[static_cast<std::size_t>(ram::PlotSScreen + y * 12 + x / 8)] >> (7 - x % 8)) & 1;
}

void setBufferPixel(Machine& m, int x, int y, bool on)
{
    std::uint8_t& byte = m.memory[static_cast<std::size_t>(ram::PlotSScreen + y * 12 + x / 8)];
    const auto mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
    byte = static_cast<std::uint8_t>(on ? byte | mask : byte & ~mask);
}

enum class Ink { Off, On, Invert };

void plot(Machine& m, int x, int y, Ink ink, Targets to)
{
    if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight)
        return;
    if (to.lcd)
        m.lcd.setPixel(x, y, ink == Ink::Invert ? !m.lcd.pixel(x, y) : ink == Ink::On);
    if (to.buffer)
        setBufferPixel(m, x, y, ink == Ink::Invert ? !bufferPixel(m, x, y) : ink == Ink::On);
}

// ---- the home screen ------------------------------------------------------------------------------

std::uint8_t& curRow(Machine& m) { return m.memory[ram::CurRow]; }
std::uint8_t& curCol(Machine& m) { return m.memory[ram::CurCol]; }

void clearText(Machine& m)
{
    m.homeText.fill(0x20);
}

void clearShadow(Machine& m)
{
    std::fill_n(m.memory.begin() + ram::TextShadow, TextRows * TextColumns, 0x20);
}

// One text line up, the last blank, on the display, the characters and the shadow.
void scrollUp(Machine& m)
{
    for (int y = 0; y < ScreenHeight - 8; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            m.lcd.setPixel(x, y, m.lcd.pixel(x, y + 8));
    for (int y = ScreenHeight - 8; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            m.lcd.setPixel(x, y, false);
    std::copy(m.homeText.begin() + TextColumns, m.homeText.end(), m.homeText.begin());
    std::fill(m.homeText.end() - TextColumns, m.homeText.end(), 0x20);
    if (m.flag(flag::AppTextSave)) {
        auto shadow = m.memory.begin() + ram::TextShadow;
        std::copy(shadow + TextColumns, shadow + TextRows * TextColumns, shadow);
        std::fill(shadow + (TextRows - 1) * TextColumns, shadow + TextRows * TextColumns, 0x20);
    }
    m.setFlag(flag::TextScrolled, true);
}

// The cursor to the next line's start; at the bottom the screen scrolls when
// appAutoScroll is set, else the row goes past the last (8), as the OS leaves it.
void newLine(Machine& m)
{
    curCol(m) = 0;
    if (curRow(m) + 1 >= TextRows && m.flag(flag::AppAutoScroll)) {
        scrollUp(m);
        curRow(m) = TextRows - 1;
    } else if (curRow(m) < TextRows) {
        ++curRow(m);
    }
}

// Draws and moves on, as _PutC: false when the character fell past the bottom.
bool putC(Machine& m, std::uint8_t code)
{
    if (curRow(m) >= TextRows) {
        if (!m.flag(flag::AppAutoScroll))
            return false;
        scrollUp(m);
        curRow(m) = TextRows - 1;
        curCol(m) = 0;
    }
    if (curCol(m) >= TextColumns)
        curCol(m) = 0;
    putMap(m, code, curRow(m), curCol(m));
    if (++curCol(m) >= TextColumns) {
        curCol(m) = 0;
        if (curRow(m) + 1 >= TextRows) {
            if (m.flag(flag::AppAutoScroll)) {
                scrollUp(m);
                curRow(m) = TextRows - 1;
            } else {
                curRow(m) = TextRows;
            }
        } else {
            ++curRow(m);
        }
    }
    return true;
}

// ---- the pen: small font (or large with fracDrawLFont) --------------------------------------------

// _VPutMap: false (carry) when the character does not fit on the right.
bool vPutMap(Machine& m, std::uint8_t code)
{
    const Fonts& fonts = builtInFonts();
    const bool large = m.flag(flag::FracDrawLFont);
    const Glyph& glyph = large ? fonts.largeGlyph(code) : fonts.smallGlyph(code);
    const int rows = large ? LargeRows : SmallRows;
    const int advance = large ? 6 : glyph.width + 1;
    const int x0 = m.memory[ram::PenCol], y0 = m.memory[ram::PenRow];
    if (x0 + advance > ScreenWidth)
        return false;
    const bool inverse = m.flag(flag::TextInverse);
    const Targets to = m.flag(flag::TextWrite) ? Targets{false, true} : Targets{true, false};
    const int height = rows + (m.flag(flag::TextEraseBelow) ? 1 : 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < advance; ++x) {
            const bool ink = y < rows && x < glyph.width && glyph.ink(x, y);
            plot(m, x0 + x, y0 + y, ink != inverse ? Ink::On : Ink::Off, to);
        }
    m.memory[ram::PenCol] = static_cast<std::uint8_t>(x0 + advance);
    return true;
}

// ---- registers ----------------------------------------------------------------------------------

std::uint16_t hl(const Machine& m) { return m.reg(regHL); }
std::uint16_t de(const Machine& m) { return m.reg(regDE); }
std::uint16_t bc(const Machine& m) { return m.reg(regBC); }
std::uint8_t b(const Machine& m) { return static_cast<std::uint8_t>(bc(m) >> 8); }
std::uint8_t c(const Machine& m) { return static_cast<std::uint8_t>(bc(m) & 0xFF); }
std::uint8_t d(const Machine& m) { return static_cast<std::uint8_t>(de(m) >> 8); }
std::uint8_t e(const Machine& m) { return static_cast<std::uint8_t>(de(m) & 0xFF); }
std::uint8_t h(const Machine& m) { return static_cast<std::uint8_t>(hl(m) >> 8); }
std::uint8_t l(const Machine& m) { return static_cast<std::uint8_t>(hl(m) & 0xFF); }

RomResult error(Machine& m, const char* text)
{
    m.osError = text;
    return RomResult::Error;
}

void copyOp(Machine& m, int from, int to)
{
    std::copy_n(m.memory.begin() + ram::Op(from), 11, m.memory.begin() + ram::Op(to));
}

template <int From, int To>
RomResult opToOp(Machine& m)
{
    copyOp(m, From, To);
    return RomResult::Done;
}

// ---- text routines --------------------------------------------------------------------------------

RomResult clrLcdFull(Machine& m)
{
    m.lcd.clear();
    m.lcd.osMode();
    clearText(m);
    return RomResult::Done;
}

RomResult clrScrnFull(Machine& m)
{
    clrLcdFull(m);
    if (m.flag(flag::AppTextSave))
        clearShadow(m);
    return RomResult::Done;
}

RomResult clrTxtShd(Machine& m)
{
    clearShadow(m);
    return RomResult::Done;
}

RomResult homeUp(Machine& m)
{
    curRow(m) = 0;
    curCol(m) = 0;
    return RomResult::Done;
}

RomResult putMapCall(Machine& m)
{
    if (curRow(m) < TextRows && curCol(m) < TextColumns)
        putMap(m, m.a(), curRow(m), curCol(m));
    return RomResult::Done;
}

RomResult putCCall(Machine& m)
{
    putC(m, m.a());
    return RomResult::Done;
}

// HL → a 0-terminated string; HL ends past the 0; carry when it all showed.
RomResult putS(Machine& m)
{
    std::uint16_t at = hl(m);
    bool whole = true;
    for (int guard = 0; guard < 0x10000; ++guard) {
        const std::uint8_t code = m.memory[at++];
        if (code == 0)
            break;
        if (!putC(m, code)) {
            whole = false;
            break;
        }
    }
    m.setReg(regHL, at);
    m.setCarry(whole);
    return RomResult::Done;
}

// HL → a length byte and that many characters.
RomResult putPS(Machine& m)
{
    std::uint16_t at = hl(m);
    const int length = m.memory[at++];
    bool whole = true;
    for (int i = 0; i < length && whole; ++i)
        whole = putC(m, m.memory[at++]);
    m.setCarry(whole);
    return RomResult::Done;
}

RomResult newLineCall(Machine& m)
{
    newLine(m);
    return RomResult::Done;
}

// HL in decimal, five characters right-justified; the text also in OP1.
RomResult dispHL(Machine& m)
{
    std::string digits = std::to_string(hl(m));
    digits.insert(0, 5 - digits.size(), ' ');
    for (std::size_t i = 0; i < 5; ++i)
        m.memory[ram::Op1 + i] = static_cast<std::uint8_t>(digits[i]);
    m.memory[ram::Op1 + 5] = 0;
    for (const char ch : digits)
        putC(m, static_cast<std::uint8_t>(ch));
    return RomResult::Done;
}

RomResult eraseEol(Machine& m)
{
    if (curRow(m) < TextRows)
        for (int column = curCol(m); column < TextColumns; ++column)
            putMap(m, 0x20, curRow(m), column);
    return RomResult::Done;
}

RomResult dispDone(Machine& m)
{
    if (curCol(m) != 0)
        newLine(m);
    if (curRow(m) >= TextRows) {
        scrollUp(m);
        curRow(m) = TextRows - 1;
    }
    curCol(m) = TextColumns - 4;
    for (const char ch : std::string_view("Done"))
        putC(m, static_cast<std::uint8_t>(ch));
    return RomResult::Done;
}

RomResult vPutMapCall(Machine& m)
{
    m.setCarry(!vPutMap(m, m.a()));
    return RomResult::Done;
}

RomResult vPutS(Machine& m)
{
    std::uint16_t at = hl(m);
    bool fits = true;
    for (int guard = 0; guard < 0x10000; ++guard) {
        const std::uint8_t code = m.memory[at++];
        if (code == 0)
            break;
        if (!vPutMap(m, code)) {
            fits = false;
            break;
        }
    }
    m.setReg(regHL, at);
    m.setCarry(!fits);
    return RomResult::Done;
}

RomResult vPutSN(Machine& m)
{
    std::uint16_t at = hl(m);
    bool fits = true;
    for (int count = b(m); count > 0 && fits; --count)
        fits = vPutMap(m, m.memory[at++]);
    m.setReg(regHL, at);
    m.setCarry(!fits);
    return RomResult::Done;
}

RomResult vPutBlank(Machine& m)
{
    vPutMap(m, 0x20);
    return RomResult::Done;
}

// OP1 at the pen, as the home screen writes numbers (E and − as the calculator's own characters).
RomResult dispOp1A(Machine& m)
{
    for (const char ch : m.op(1).text()) {
        const std::uint8_t code = ch == '-' ? 0x1A : ch == 'E' ? 0x1B : static_cast<std::uint8_t>(ch);
        if (!vPutMap(m, code))
            break;
    }
    return RomResult::Done;
}

RomResult setFlagRoutine(Machine& m, FlagBit bit, bool on)
{
    m.setFlag(bit, on);
    return RomResult::Done;
}

RomResult runIndicOn(Machine& m) { return setFlagRoutine(m, flag::IndicRun, true); }
RomResult runIndicOff(Machine& m) { return setFlagRoutine(m, flag::IndicRun, false); }
RomResult cursorOff(Machine& m)
{
    m.setFlag(flag::CurOn, false);
    return setFlagRoutine(m, flag::CurAble, false);
}
RomResult cursorOn(Machine& m)
{
    m.setFlag(flag::CurOn, true);
    return setFlagRoutine(m, flag::CurAble, true);
}
RomResult disableApd(Machine& m) { return setFlagRoutine(m, flag::ApdAble, false); }
RomResult enableApd(Machine& m) { return setFlagRoutine(m, flag::ApdAble, true); }
RomResult nothing(Machine&) { return RomResult::Done; }

// ---- graphics ---------------------------------------------------------------------------------------

RomResult grBufCpy(Machine& m)
{
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            m.lcd.setPixel(x, y, bufferPixel(m, x, y));
    m.lcd.osMode();
    return RomResult::Done;
}

RomResult grBufClr(Machine& m)
{
    std::fill_n(m.memory.begin() + ram::PlotSScreen, 768, 0);
    return RomResult::Done;
}

// B = x, C = y counted from the bottom; the pixels a program may use without fullScrnDraw.
bool pointOnGraph(const Machine& m, int x, int y)
{
    const bool full = m.flag(flag::FullScrnDraw);
    return x >= 0 && y >= 0 && x <= (full ? 95 : 94) && y <= 63 && (full || y >= 1);
}

RomResult iPoint(Machine& m)
{
    const int x = b(m), y = c(m);
    const int mode = d(m);
    if (!pointOnGraph(m, x, y))
        return RomResult::Done;
    const int row = 63 - y;
    const Targets to = graphTargets(m);
    switch (mode) {
    case 0: plot(m, x, row, Ink::Off, to); break;
    case 1: plot(m, x, row, Ink::On, to); break;
    case 2: plot(m, x, row, Ink::Invert, to); break;
    case 3: m.setZero(!bufferPixel(m, x, row)); break;
    case 4: m.lcd.setPixel(x, row, bufferPixel(m, x, row)); break;
    default: break;
    }
    return RomResult::Done;
}

void line(Machine& m, int x1, int y1, int x2, int y2, Ink ink)
{
    const Targets to = graphTargets(m);
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (int guard = 0; guard < 512; ++guard) {
        if (pointOnGraph(m, x1, y1))
            plot(m, x1, 63 - y1, ink, to);
        if (x1 == x2 && y1 == y2)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

RomResult iLine(Machine& m)
{
    const int mode = h(m);
    line(m, b(m), c(m), d(m), e(m), mode == 0 ? Ink::Off : mode == 2 ? Ink::Invert : Ink::On);
    return RomResult::Done;
}

RomResult darkLine(Machine& m)
{
    line(m, b(m), c(m), d(m), e(m), Ink::On);
    return RomResult::Done;
}

// H, L = top row, left column; D, E = bottom row, right column; inclusive, from the top left.
RomResult rect(Machine& m, Ink ink)
{
    const Targets to{true, !m.flag(flag::PlotLoc)};
    for (int y = h(m); y <= d(m) && y < ScreenHeight; ++y)
        for (int x = l(m); x <= e(m) && x < ScreenWidth; ++x)
            plot(m, x, y, ink, to);
    return RomResult::Done;
}

RomResult clearRect(Machine& m) { return rect(m, Ink::Off); }
RomResult fillRect(Machine& m) { return rect(m, Ink::On); }
RomResult invertRect(Machine& m) { return rect(m, Ink::Invert); }

RomResult drawRectBorder(Machine& m)
{
    const Targets to{true, !m.flag(flag::PlotLoc)};
    for (int y = h(m); y <= d(m) && y < ScreenHeight; ++y)
        for (int x = l(m); x <= e(m) && x < ScreenWidth; ++x)
            if (y == h(m) || y == d(m) || x == l(m) || x == e(m))
                plot(m, x, y, Ink::On, to);
    return RomResult::Done;
}

// ---- keys --------------------------------------------------------------------------------------------

RomResult getCsc(Machine& m)
{
    std::uint8_t code = 0;
    if (!m.keys.presses.empty()) {
        const Key key = m.keys.presses.front();
        m.keys.presses.pop_front();
        if (key == Key::On)
            m.setFlag(flag::OnInterrupt, true);
        else
            code = static_cast<std::uint8_t>(key);
    } else {
        m.keys.lastFruitlessRead = m.tStates + 1;
    }
    m.memory[ram::KbdScanCode] = 0;
    m.setFlag(flag::KbdSCR, false);
    m.setA(code);
    return RomResult::Done;
}

RomResult getKey(Machine& m)
{
    auto& presses = m.keys.presses;
    // 2nd and Alpha change the key after them; alone at the end they wait for it.
    std::size_t taken = 0;
    Key shift = Key::Enter;
    while (taken < presses.size() && (presses[taken] == Key::Second || presses[taken] == Key::Alpha)) {
        shift = presses[taken];
        ++taken;
    }
    if (taken == presses.size()) {
        m.keys.lastFruitlessRead = m.tStates + 1;
        return RomResult::WaitForKey;
    }
    const Key key = presses[taken];
    presses.erase(presses.begin(), presses.begin() + static_cast<long>(taken) + 1);
    m.setFlag(flag::Shift2nd, false);
    m.setFlag(flag::ShiftAlpha, false);
    if (key == Key::On) {
        m.setFlag(flag::OnInterrupt, true);
        m.setA(0);
        return RomResult::Done;
    }
    const std::optional<std::uint8_t> code = keyCode(key, shift);
    if (!code)
        return getKey(m); // a key that gives no code (2nd Up): the OS goes on waiting
    m.setA(*code);
    m.memory[ram::KeyExtend] = 0;
    return RomResult::Done;
}

// ---- reals --------------------------------------------------------------------------------------------

RomResult setXXOp1(Machine& m)
{
    m.setOp(1, Real::fromInteger(m.a()));
    return RomResult::Done;
}

RomResult setXXOp2(Machine& m)
{
    m.setOp(2, Real::fromInteger(m.a()));
    return RomResult::Done;
}

RomResult setXXXXOp2(Machine& m)
{
    m.setOp(2, Real::fromInteger(hl(m)));
    return RomResult::Done;
}

template <int Op, int Value>
RomResult opSet(Machine& m)
{
    m.setOp(Op, Real::fromInteger(Value));
    return RomResult::Done;
}

template <int Op>
RomResult zeroOp(Machine& m)
{
    std::fill_n(m.memory.begin() + ram::Op(Op), 11, 0);
    return RomResult::Done;
}

template <int Op>
RomResult mov9ToOp(Machine& m)
{
    for (int i = 0; i < 9; ++i)
        m.memory[static_cast<std::size_t>(ram::Op(Op) + i)] = m.memory[static_cast<std::uint16_t>(hl(m) + i)];
    return RomResult::Done;
}

RomResult movFrOp1(Machine& m)
{
    std::uint16_t to = de(m);
    for (int i = 0; i < 9; ++i)
        m.poke(to++, m.memory[static_cast<std::size_t>(ram::Op1 + i)]);
    m.setReg(regDE, to);
    m.setReg(regHL, static_cast<std::uint16_t>(ram::Op1 + 9));
    return RomResult::Done;
}

RomResult op1ExOp2(Machine& m)
{
    std::swap_ranges(m.memory.begin() + ram::Op(1), m.memory.begin() + ram::Op(1) + 11, m.memory.begin() + ram::Op(2));
    return RomResult::Done;
}

RomResult convOp1(Machine& m)
{
    const Real value = m.op(1);
    if (value.negative && !value.isZero())
        return error(m, "ERR:DOMAIN");
    if (!value.isZero() && value.exponent > 3)
        return error(m, "ERR:DOMAIN");
    const std::uint16_t word = value.toWord().value_or(0);
    m.setReg(regDE, word);
    m.setA(static_cast<std::uint8_t>(word & 0xFF));
    return RomResult::Done;
}

RomResult storeResult(Machine& m, const Real& result)
{
    if (!inRange(result))
        return error(m, "ERR:OVERFLOW");
    m.setOp(1, result);
    return RomResult::Done;
}

RomResult fpAdd(Machine& m) { return storeResult(m, add(m.op(1), m.op(2))); }
RomResult fpSub(Machine& m) { return storeResult(m, subtract(m.op(1), m.op(2))); }
RomResult fpMult(Machine& m) { return storeResult(m, multiply(m.op(1), m.op(2))); }

RomResult fpDiv(Machine& m)
{
    const std::optional<Real> quotient = divide(m.op(1), m.op(2));
    if (!quotient)
        return error(m, "ERR:DIVIDE BY 0");
    return storeResult(m, *quotient);
}

RomResult fpSquare(Machine& m) { return storeResult(m, multiply(m.op(1), m.op(1))); }
RomResult plus1(Machine& m) { return storeResult(m, add(m.op(1), Real::fromInteger(1))); }
RomResult minus1(Machine& m) { return storeResult(m, subtract(m.op(1), Real::fromInteger(1))); }
RomResult times2(Machine& m) { return storeResult(m, add(m.op(1), m.op(1))); }

RomResult invOp1S(Machine& m)
{
    Real value = m.op(1);
    value.negative = !value.negative;
    return storeResult(m, value);
}

RomResult cpOp1Op2(Machine& m)
{
    const int order = compare(m.op(1), m.op(2));
    m.setZero(order == 0);
    m.setCarry(order < 0);
    return RomResult::Done;
}

RomResult ckOp1Real(Machine& m)
{
    const auto type = static_cast<std::uint8_t>(m.memory[ram::Op1] & 0x1F);
    m.setA(type);
    m.setZero(type == RealObj);
    return RomResult::Done;
}

RomResult ckOp1Fp0(Machine& m)
{
    m.setZero(m.op(1).isZero());
    return RomResult::Done;
}

// A real in (0, 1) from the calculator's seeds; the same sequence every run.
RomResult random(Machine& m)
{
    std::uint64_t& s = m.randomState;
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    Real value;
    value.mantissa = 10'000'000'000'000ull + s % 90'000'000'000'000ull;
    value.exponent = -1;
    m.setOp(1, value);
    return RomResult::Done;
}

RomResult randInit(Machine& m)
{
    m.randomState = 0x2545F4914F6CDD1Dull;
    return RomResult::Done;
}

// ---- variables ------------------------------------------------------------------------------------------

VariableName op1Name(const Machine& m)
{
    VariableName name;
    std::copy_n(m.memory.begin() + ram::Op1, 9, name.begin());
    return name;
}

void found(Machine& m, const Variable& v)
{
    m.setCarry(false);
    m.setA(m.memory[v.entry]);
    m.setReg(regBC, static_cast<std::uint16_t>(bc(m) & 0x00FF)); // B = 0: in RAM
    m.setReg(regHL, v.entry);
    m.setReg(regDE, v.data);
}

RomResult findSymbol(Machine& m, bool typeMatters)
{
    const std::optional<Variable> v = m.variables.find(op1Name(m), typeMatters);
    if (v)
        found(m, *v);
    else
        m.setCarry(true);
    return RomResult::Done;
}

RomResult chkFindSym(Machine& m) { return findSymbol(m, true); }
RomResult findSym(Machine& m) { return findSymbol(m, false); }

RomResult recallReal(Machine& m, std::uint8_t token)
{
    const Variable v = m.variables.real(token);
    if (v.entry == 0)
        return error(m, "ERR:MEMORY");
    std::copy_n(m.memory.begin() + v.data, 9, m.memory.begin() + ram::Op1);
    return RomResult::Done;
}

RomResult storeReal(Machine& m, std::uint8_t token)
{
    const Variable v = m.variables.real(token);
    if (v.entry == 0)
        return error(m, "ERR:MEMORY");
    std::copy_n(m.memory.begin() + ram::Op1, 9, m.memory.begin() + v.data);
    m.memory[v.data] &= 0x80; // the sign stays; the type is a real's
    return RomResult::Done;
}

RomResult rclAns(Machine& m) { return recallReal(m, 0x72); }
RomResult rclX(Machine& m) { return recallReal(m, 'X'); }
RomResult rclY(Machine& m) { return recallReal(m, 'Y'); }
RomResult stoX(Machine& m) { return storeReal(m, 'X'); }
RomResult stoY(Machine& m) { return storeReal(m, 'Y'); }
RomResult stoAns(Machine& m) { return storeReal(m, 0x72); }
RomResult stoTheta(Machine& m) { return storeReal(m, 0x5B); }
RomResult stoR(Machine& m) { return storeReal(m, 'R'); }

RomResult rclVarSym(Machine& m)
{
    const std::optional<Variable> v = m.variables.find(op1Name(m), false);
    if (!v)
        return error(m, "ERR:UNDEFINED");
    std::copy_n(m.memory.begin() + v->data, 9, m.memory.begin() + ram::Op1);
    return RomResult::Done;
}

template <std::uint8_t Type>
RomResult createSized(Machine& m)
{
    VariableName name = op1Name(m);
    name[0] = Type;
    const std::uint16_t size = hl(m);
    if (size > 0xFFF0)
        return error(m, "ERR:MEMORY");
    const std::optional<Variable> v = m.variables.create(name, static_cast<std::uint16_t>(size + 2));
    if (!v)
        return error(m, "ERR:MEMORY");
    std::copy_n(m.memory.begin() + ram::Op1, 9, m.memory.begin() + ram::Op(4));
    m.memory[ram::Op(4)] = Type;
    m.setReg(regHL, v->entry);
    m.setReg(regDE, v->data);
    return RomResult::Done;
}

RomResult createReal(Machine& m)
{
    VariableName name = op1Name(m);
    name[0] = RealObj;
    const std::optional<Variable> v = m.variables.create(name, 9);
    if (!v)
        return error(m, "ERR:MEMORY");
    std::copy_n(m.memory.begin() + ram::Op1, 9, m.memory.begin() + ram::Op(4));
    m.setReg(regHL, v->entry);
    m.setReg(regDE, v->data);
    return RomResult::Done;
}

// OP1 = name, HL = elements: the size word holds the element count, not bytes.
RomResult createRList(Machine& m)
{
    VariableName name = op1Name(m);
    name[0] = ListObj;
    const std::uint16_t count = hl(m);
    if (count > 999)
        return error(m, "ERR:INVALID DIM");
    const std::optional<Variable> v = m.variables.create(name, static_cast<std::uint16_t>(2 + 9 * count));
    if (!v)
        return error(m, "ERR:MEMORY");
    m.setWord(v->data, count);
    std::copy_n(m.memory.begin() + ram::Op1, 9, m.memory.begin() + ram::Op(4));
    m.setReg(regHL, v->entry);
    m.setReg(regDE, v->data);
    return RomResult::Done;
}

RomResult delVar(Machine& m)
{
    // HL is the entry (Chk)FindSym gave; anything else matches no variable and is left alone.
    if (const std::optional<Variable> v = m.variables.withEntry(hl(m)))
        m.variables.remove(*v);
    return RomResult::Done;
}

RomResult arcUnarc(Machine& m)
{
    // Archive memory is not modelled: a variable stays in RAM, where the program finds it either way.
    if (!m.variables.find(op1Name(m)))
        return error(m, "ERR:UNDEFINED");
    return RomResult::Done;
}

RomResult incLstSize(Machine& m)
{
    const bool complex = (m.a() & 0x1F) == CListObj;
    const std::optional<Variable> list = m.variables.withData(de(m));
    if (!list || ((list->name[0] & 0x1F) != ListObj && (list->name[0] & 0x1F) != CListObj))
        return error(m, "ERR:UNDEFINED");
    const std::optional<Variable> grown = m.variables.grow(*list, complex ? 18 : 9);
    if (!grown)
        return error(m, "ERR:MEMORY");
    const auto count = static_cast<std::uint16_t>(m.word(grown->data) + 1);
    m.setWord(grown->data, count);
    m.setReg(regHL, count);
    m.setReg(regDE, grown->data);
    return RomResult::Done;
}

RomResult memChk(Machine& m)
{
    m.setReg(regHL, m.variables.freeBytes());
    return RomResult::Done;
}

// ---- utilities ----------------------------------------------------------------------------------------------

RomResult strLength(Machine& m)
{
    std::uint16_t length = 0;
    while (length < 0xFFFF && m.memory[static_cast<std::uint16_t>(hl(m) + length)] != 0)
        ++length;
    m.setReg(regBC, length);
    return RomResult::Done;
}

RomResult divHLBy10(Machine& m)
{
    const std::uint16_t value = hl(m);
    m.setReg(regHL, static_cast<std::uint16_t>(value / 10));
    m.setA(static_cast<std::uint8_t>(value % 10));
    return RomResult::Done;
}

RomResult divHLByA(Machine& m)
{
    const std::uint8_t divisor = m.a();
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
    const int difference = static_cast<int>(hl(m)) - static_cast<int>(de(m));
    const auto result = static_cast<std::uint16_t>(difference);
    std::uint8_t f = 0x02; // N: a subtraction
    if (result & 0x8000)
        f |= 0x80;
    if (result == 0)
        f |= 0x40;
    if (((hl(m) & 0x0FFF) - (de(m) & 0x0FFF)) < 0)
        f |= 0x10;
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
    const int hv = h(m) == 0 ? 256 : h(m);
    m.setReg(regHL, static_cast<std::uint16_t>(hv * l(m)));
    return RomResult::Done;
}

RomResult memSet(Machine& m, std::uint8_t value)
{
    std::uint16_t at = hl(m);
    for (std::uint16_t count = bc(m); count > 0; --count)
        m.poke(at++, value);
    return RomResult::Done;
}

RomResult memSetCall(Machine& m) { return memSet(m, m.a()); }
RomResult memClear(Machine& m) { return memSet(m, 0); }

RomResult sFontLen(Machine& m)
{
    m.setA(static_cast<std::uint8_t>(builtInFonts().smallGlyph(static_cast<std::uint8_t>(hl(m) / 8)).width + 1));
    return RomResult::Done;
}

RomResult sStringLength(Machine& m)
{
    std::uint16_t at = hl(m);
    int width = 0;
    for (int count = m.memory[at++]; count > 0; --count)
        width += builtInFonts().smallGlyph(m.memory[at++]).width + 1;
    m.setA(static_cast<std::uint8_t>(width));
    m.setReg(regBC, static_cast<std::uint16_t>((width & 0xFF) << 8 | c(m)));
    return RomResult::Done;
}

template <std::uint8_t Token>
RomResult realNameToOp1(Machine& m)
{
    const VariableName name = Variables::realName(Token);
    std::copy(name.begin(), name.end(), m.memory.begin() + ram::Op1);
    return RomResult::Done;
}

// Addresses from TI's include file; the tests hold each to the entry-point table.
constexpr std::uint32_t Text = 1800;  // one character on the home screen
constexpr std::uint32_t Clear = 50'000;
constexpr std::uint32_t Copy = 60'000;
constexpr std::uint32_t Float = 4'000;
constexpr std::uint32_t Small = 200;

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
    for (const RomRoutine& routine : romCalls())
        if (routine.address == address)
            return &routine;
    return nullptr;
}

std::uint16_t restartEntry(std::uint8_t vector)
{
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
    if (m.onPending && (m.interruptMask & 0x01)) {
        m.setFlag(flag::OnInterrupt, true);
        m.onPending = false;
    }
    m.timerPending = false;
}

void putMap(Machine& m, std::uint8_t code, int row, int column)
{
    const Glyph& glyph = builtInFonts().largeGlyph(code);
    const bool inverse = m.flag(flag::TextInverse);
    const int x0 = column * 6, y0 = row * 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool ink = y < LargeRows && x < 5 && glyph.ink(x, y);
            m.lcd.setPixel(x0 + x, y0 + y, ink != inverse);
        }
    m.lcd.osMode();
    m.homeText[static_cast<std::size_t>(row * TextColumns + column)] = code;
    if (m.flag(flag::AppTextSave))
        m.memory[static_cast<std::size_t>(ram::TextShadow + row * TextColumns + column)] = code;
}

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
