// The ROM routines of the home screen and the pen: the text they draw, the cursor and the flags
// that go with it; and the drawing targets the graph routines share.

#include "simulator/rom_routines.h"

#include "simulator/fonts.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace quorvel::simulator::rom {

// The graph calls: plotLoc = 1 draws on the display only, bufferOnly on plotSScreen only.
Targets graphTargets(const Machine& m)
{
    // bufferOnly is checked first, so it wins over plotLoc.
    if (m.flag(flag::BufferOnly))
        return {false, true};
    return {true, !m.flag(flag::PlotLoc)};
}

bool bufferPixel(const Machine& m, int x, int y)
{
    // Each row takes 12 bytes, and bit 7 is the leftmost pixel of a byte. For example, x = 10 and
    // y = 2 give byte 24 + 1, bit 5.
    return (m.memory[static_cast<std::size_t>(ram::PlotSScreen + y * 12 + x / 8)] >> (7 - x % 8)) & 1;
}

void setBufferPixel(Machine& m, int x, int y, bool on)
{
    std::uint8_t& byte = m.memory[static_cast<std::size_t>(ram::PlotSScreen + y * 12 + x / 8)];
    // For example, x % 8 = 2 gives the mask 0x20.
    const auto mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
    byte = static_cast<std::uint8_t>(on ? byte | mask : byte & ~mask);
}

void plot(Machine& m, int x, int y, Ink ink, Targets to)
{
    // Pixels off the screen are dropped silently, which is what lets lines and rectangles overhang
    // the edges.
    if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight)
        return;
    if (to.lcd)
        m.lcd.setPixel(x, y, ink == Ink::Invert ? !m.lcd.pixel(x, y) : ink == Ink::On);
    if (to.buffer)
        setBufferPixel(m, x, y, ink == Ink::Invert ? !bufferPixel(m, x, y) : ink == Ink::On);
}

std::uint8_t& curRow(Machine& m) { return m.memory[ram::CurRow]; }
std::uint8_t& curCol(Machine& m) { return m.memory[ram::CurCol]; }

void clearText(Machine& m)
{
    // Only the character copy is cleared; the display and the shadow are untouched.
    m.homeText.fill(0x20);
}

void clearShadow(Machine& m)
{
    std::fill_n(m.memory.begin() + ram::TextShadow, TextRows * TextColumns, 0x20);
}

// One text line up, the last blank, on the display, the characters and the shadow.
void scrollUp(Machine& m)
{
    // A text line is 8 pixel rows high, so each pixel row takes the one 8 below it.
    for (int y = 0; y < ScreenHeight - 8; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            m.lcd.setPixel(x, y, m.lcd.pixel(x, y + 8));
    for (int y = ScreenHeight - 8; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            m.lcd.setPixel(x, y, false);
    std::copy(m.homeText.begin() + TextColumns, m.homeText.end(), m.homeText.begin());
    std::fill(m.homeText.end() - TextColumns, m.homeText.end(), 0x20);
    // The shadow moves only when appTextSave is set, matching clrScrnFull, which clears it only
    // then.
    if (m.flag(flag::AppTextSave)) {
        auto shadow = m.memory.begin() + ram::TextShadow;
        std::copy(shadow + TextColumns, shadow + TextRows * TextColumns, shadow);
        std::fill(shadow + (TextRows - 1) * TextColumns, shadow + TextRows * TextColumns, 0x20);
    }
    // Marks the scroll in textScrolled so later code can see it happened.
    m.setFlag(flag::TextScrolled, true);
}

// The cursor to the next line's start; at the bottom the screen scrolls when
// appAutoScroll is set, else the row goes past the last (8), as the OS leaves it.
void newLine(Machine& m)
{
    curCol(m) = 0;
    // At row TextRows - 1 with appAutoScroll set, the screen scrolls and the row stays the same.
    // Without it the row becomes TextRows and then stays there.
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
    // A cursor already past the bottom either scrolls into the last row or draws nothing and
    // returns false.
    if (curRow(m) >= TextRows) {
        if (!m.flag(flag::AppAutoScroll))
            return false;
        scrollUp(m);
        curRow(m) = TextRows - 1;
        curCol(m) = 0;
    }
    // A column past the right edge restarts the line instead of drawing off the screen.
    if (curCol(m) >= TextColumns)
        curCol(m) = 0;
    putMap(m, code, curRow(m), curCol(m));
    // Wraps after the last column, so the cursor never rests beyond it; at the bottom it wraps
    // into row TextRows when appAutoScroll is clear.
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

// _VPutMap: false (carry) when the character does not fit on the right.
bool vPutMap(Machine& m, std::uint8_t code)
{
    const Fonts& fonts = builtInFonts();
    const bool large = m.flag(flag::FracDrawLFont);
    const Glyph& glyph = large ? fonts.largeGlyph(code) : fonts.smallGlyph(code);
    const int rows = large ? LargeRows : SmallRows;
    // Large characters always advance 6 pixels; small ones take their width plus one blank column.
    const int advance = large ? 6 : glyph.width + 1;
    const int x0 = m.memory[ram::PenCol], y0 = m.memory[ram::PenRow];
    // A refused character draws nothing and leaves penCol unchanged.
    if (x0 + advance > ScreenWidth)
        return false;
    const bool inverse = m.flag(flag::TextInverse);
    // textWrite sends the pen to the buffer only; otherwise it goes to the display only, with
    // plotLoc ignored.
    const Targets to = m.flag(flag::TextWrite) ? Targets{false, true} : Targets{true, false};
    // textEraseBelow adds one blank row under the character.
    const int height = rows + (m.flag(flag::TextEraseBelow) ? 1 : 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < advance; ++x) {
            const bool ink = y < rows && x < glyph.width && glyph.ink(x, y);
            // Blank cells are drawn too, so each character overwrites its whole box; textInverse
            // swaps the ink and the blanks.
            plot(m, x0 + x, y0 + y, ink != inverse ? Ink::On : Ink::Off, to);
        }
    m.memory[ram::PenCol] = static_cast<std::uint8_t>(x0 + advance);
    return true;
}

RomResult clrLcdFull(Machine& m)
{
    m.lcd.clear();
    m.lcd.osMode();
    clearText(m);
    return RomResult::Done;
}

RomResult clrScrnFull(Machine& m)
{
    // Clears the display and the characters, and also the shadow when appTextSave is set.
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
    // Unlike putC, draws in place without moving or wrapping, and does nothing when the cursor is
    // off the screen.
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
    // Carry here means the whole string showed, the opposite of vPutS, which sets carry when one
    // does not fit.
    std::uint16_t at = hl(m);
    bool whole = true;
    // Stops after 0x10000 bytes even when no 0 is found.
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
    // Unlike putS, HL is left unchanged.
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
    // Pads to five characters: HL = 42 shows "   42", and OP1 gets the same five bytes followed by
    // a 0.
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
    // newLine may leave the row at TextRows when appAutoScroll is clear; this scroll brings "Done"
    // back onto the last row.
    if (curRow(m) >= TextRows) {
        scrollUp(m);
        curRow(m) = TextRows - 1;
    }
    // Puts "Done" in the last four columns; putC then wraps the cursor after it.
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
    // Carry is set when a character does not fit; HL points past the terminator, or past the
    // character that did not fit.
    m.setCarry(!fits);
    return RomResult::Done;
}

RomResult vPutSN(Machine& m)
{
    std::uint16_t at = hl(m);
    bool fits = true;
    // B characters are read, so B = 0 draws nothing. The pen stops at the first character that
    // does not fit.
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
        // The minus sign and the exponent mark are mapped to the calculator's own font codes;
        // anything else draws as its ASCII code.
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
// Clears curOn together with curAble, and cursorOn sets both.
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

} // namespace quorvel::simulator::rom
