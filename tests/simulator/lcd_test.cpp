/*
 * Drives the simulated display controller through its command and data ports and checks what it
 * shows. Each case builds a fresh Lcd, calls reset() first, replays its writes in the listed
 * order, then takes one Screen snapshot and checks single pixels against it. The second test reads
 * back through readData() and status() in the same way. The commands used here set the word size
 * and counting direction, the row (80h up) and column (20h up) addresses, the top line (40h up),
 * the display on or off, and the contrast.
 */
#include "simulator/lcd.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel::simulator {
namespace {

// Port writes (command or data) and the pixels they leave.
struct Write {
    bool data;
    std::uint8_t value;
};
Write cmd(std::uint8_t v) { return {false, v}; }
Write dat(std::uint8_t v) { return {true, v}; }

struct Pixel {
    int x, y;
    bool on;
};

// Worked example from the second case: 85h selects row 5 and 22h column word 2, which in 8-bit
// mode starts at x = 16, so 80h lights (16,5). Column increment then sends 01h to x 24–31,
// lighting x = 31. In the 6-bit case, column word 1 starts at x = 6, so 21h lights x 6 and 11. In
// the Z case, RAM row 2 becomes screen row 0.
TEST(Lcd, ModesGiveThePixelsTheControllerWould)
{
    const struct {
        const char* what;
        std::vector<Write> writes;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"8-bit, row increment: a byte goes across, the next one row down",
         {cmd(0x01), cmd(0x05), cmd(0x80), cmd(0x20), dat(0x81), dat(0xFF)},
         {{0, 0, true}, {1, 0, false}, {7, 0, true}, {8, 0, false}, {0, 1, true}, {7, 1, true}, {0, 2, false}}},
        {"8-bit, column increment: the next byte is the next 8 pixels",
         {cmd(0x01), cmd(0x07), cmd(0x85), cmd(0x22), dat(0x80), dat(0x01)},
         {{16, 5, true}, {24, 5, false}, {31, 5, true}, {16, 6, false}}},
        {"6-bit words: columns of 6 pixels, bit 5 leftmost",
         {cmd(0x00), cmd(0x07), cmd(0x80), cmd(0x21), dat(0x21), dat(0x3F)},
         {{6, 0, true}, {11, 0, true}, {7, 0, false}, {12, 0, true}, {17, 0, true}, {18, 0, false}}},
        {"row decrement from the top wraps to the bottom row",
         {cmd(0x01), cmd(0x04), cmd(0x80), cmd(0x20), dat(0x80), dat(0x80)},
         {{0, 0, true}, {0, 63, true}, {0, 1, false}}},
        {"column decrement goes left",
         {cmd(0x01), cmd(0x06), cmd(0x80), cmd(0x2B), dat(0x01), dat(0x01)},
         {{95, 0, true}, {87, 0, true}, {94, 0, false}}},
        {"Z: the RAM row set by 40h+Z is the top line",
         {cmd(0x01), cmd(0x05), cmd(0x82), cmd(0x20), dat(0x80), cmd(0x42)},
         {{0, 0, true}, {0, 2, false}}},
        {"a column past the visible 96 pixels is written but not seen",
         {cmd(0x01), cmd(0x05), cmd(0x80), cmd(0x2C), dat(0xFF)},
         {{95, 0, false}, {0, 0, false}}},
    };
    for (const auto& c : cases) {
        Lcd lcd;
        lcd.reset();
        for (const Write& w : c.writes)
            w.data ? lcd.writeData(w.value) : lcd.command(w.value);
        const Screen screen = lcd.screen();
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(screen.pixel(p.x, p.y), p.on) << c.what << " at " << p.x << "," << p.y;
    }
}

TEST(Lcd, ReadsStartWithADummyAndOnOffAndContrastShow)
{
    Lcd lcd;
    lcd.reset();
    for (const std::uint8_t c : {0x01, 0x05, 0x80, 0x20})
        lcd.command(c);
    lcd.writeData(0xAA);
    lcd.writeData(0x55);
    // Setting the row and column again rewinds the address, so the reads start where the two
    // writes began.
    lcd.command(0x80);
    lcd.command(0x20);
    lcd.readData(); // stale: the controller reads one ahead
    EXPECT_EQ(lcd.readData(), 0xAA);
    EXPECT_EQ(lcd.readData(), 0x55);
    EXPECT_EQ(lcd.status() & 0x61, 0x61); // 8-bit, on, row increment
    // 02h switches the display off and clears status bit 20h; F0h leaves a contrast of 30h in the
    // snapshot.
    lcd.command(0x02);
    lcd.command(0xF0);
    const Screen screen = lcd.screen();
    EXPECT_FALSE(screen.on);
    EXPECT_EQ(screen.contrast, 0x30);
    EXPECT_EQ(lcd.status() & 0x20, 0);
    // 00h selects 6-bit words, so status bit 40h, the word-size bit, drops.
    lcd.command(0x00);
    EXPECT_EQ(lcd.status() & 0x40, 0);
}

} // namespace
} // namespace quorvel::simulator
