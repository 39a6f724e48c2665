// The ROM routines of the graph screen: the buffer, points, lines and rectangles.

#include "simulator/rom_routines.h"

#include "simulator/fonts.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace quorvel::simulator::rom {

// Copies the whole plotSScreen buffer to the display pixel by pixel, then calls lcd.osMode, so it
// writes the display even when plotLoc or bufferOnly is set.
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
    // 768 bytes is 64 rows of 12 bytes, 96 pixels to a row.
    std::fill_n(m.memory.begin() + ram::PlotSScreen, 768, 0);
    return RomResult::Done;
}

// B = x, C = y counted from the bottom; the pixels a program may use without fullScrnDraw.
bool pointOnGraph(const Machine& m, int x, int y)
{
    const bool full = m.flag(flag::FullScrnDraw);
    // Without fullScrnDraw the rightmost column (x = 95) and the bottom row (y = 0) are refused.
    // With it, for example, (95, 0) passes.
    return x >= 0 && y >= 0 && x <= (full ? 95 : 94) && y <= 63 && (full || y >= 1);
}

// D picks the action: 0 clears, 1 sets, 2 inverts, 3 tests the buffer pixel into Z, 4 copies the
// buffer pixel to the display, and any other value does nothing. A point off the graph returns
// before anything changes, so mode 3 leaves Z as it was.
RomResult iPoint(Machine& m)
{
    const int x = b(m), y = c(m);
    const int mode = d(m);
    if (!pointOnGraph(m, x, y))
        return RomResult::Done;
    // Turns a row counted from the bottom into one counted from the top: y = 0 becomes row 63.
    const int row = 63 - y;
    const Targets to = graphTargets(m);
    switch (mode) {
    case 0: plot(m, x, row, Ink::Off, to); break;
    case 1: plot(m, x, row, Ink::On, to); break;
    case 2: plot(m, x, row, Ink::Invert, to); break;
    // Z is set when the pixel in the buffer is off.
    case 3: m.setZero(!bufferPixel(m, x, row)); break;
    case 4: m.lcd.setPixel(x, row, bufferPixel(m, x, row)); break;
    default: break;
    }
    return RomResult::Done;
}

// Draws a Bresenham line in bottom-up coordinates, plotting only the points pointOnGraph accepts.
// For example, (0,0) to (3,1) gives dx = 3 and dy = -1, so err starts at 2, and the loop plots
// (0,0), (1,0), (2,1) and (3,1).
void line(Machine& m, int x1, int y1, int x2, int y2, Ink ink)
{
    const Targets to = graphTargets(m);
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    // Register coordinates are bytes, so a line takes at most 256 points and never reaches this
    // bound.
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
    // H chooses the ink: 0 clears, 2 inverts, and any other value sets.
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
    // Unlike graphTargets, bufferOnly is ignored here: the display is always drawn, and the buffer
    // too unless plotLoc is set. Rows are not flipped, and H > D or L > E draws nothing.
    const Targets to{true, !m.flag(flag::PlotLoc)};
    for (int y = h(m); y <= d(m) && y < ScreenHeight; ++y)
        for (int x = l(m); x <= e(m) && x < ScreenWidth; ++x)
            plot(m, x, y, ink, to);
    return RomResult::Done;
}

RomResult clearRect(Machine& m) { return rect(m, Ink::Off); }
RomResult fillRect(Machine& m) { return rect(m, Ink::On); }
RomResult invertRect(Machine& m) { return rect(m, Ink::Invert); }

// Sets only the cells on the rectangle's four edges. An edge beyond the screen is clipped away
// rather than moved to the screen's edge.
RomResult drawRectBorder(Machine& m)
{
    const Targets to{true, !m.flag(flag::PlotLoc)};
    for (int y = h(m); y <= d(m) && y < ScreenHeight; ++y)
        for (int x = l(m); x <= e(m) && x < ScreenWidth; ++x)
            if (y == h(m) || y == d(m) || x == l(m) || x == e(m))
                plot(m, x, y, Ink::On, to);
    return RomResult::Done;
}

} // namespace quorvel::simulator::rom
