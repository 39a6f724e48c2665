#pragma once

// The display controller (a Toshiba T6A04) as programs drive it through ports
// 10h (commands, status) and 11h (data): 120×64 pixels of RAM of which 96×64
// show, 8- or 6-bit words, an address counter that moves after each data
// access in the direction last chosen, the Z address (which RAM row is the
// top line), on/off and contrast.

#include "simulator/simulator.h"

#include <array>
#include <cstdint>

namespace quorvel::simulator {

class Lcd {
public:
    static constexpr int RamWidth = 120;
    static constexpr int Rows = 64;

    void reset(); // as the OS leaves it: 8-bit words, row auto-increment, on, Z = 0

    void command(std::uint8_t value);
    std::uint8_t status() const;
    void writeData(std::uint8_t value);
    std::uint8_t readData();

    // The ROM's drawing calls work on the visible pixels directly.
    bool pixel(int x, int y) const { return ram_[static_cast<std::size_t>(row(y) * RamWidth + x)] != 0; }
    void setPixel(int x, int y, bool on) { ram_[static_cast<std::size_t>(row(y) * RamWidth + x)] = on ? 1 : 0; }
    void clear();
    // Leaves the controller as the OS's routines do after drawing: 8-bit, row increment.
    void osMode();

    Screen screen() const;

private:
    int row(int y) const { return (y + z_) % Rows; }
    int columns() const { return eightBit_ ? 15 : 20; }
    int wordWidth() const { return eightBit_ ? 8 : 6; }
    std::uint8_t word(int x, int y) const;
    void advance();

    std::array<std::uint8_t, RamWidth * Rows> ram_{}; // one byte a pixel, indexed by RAM row
    bool eightBit_ = true;
    bool on_ = true;
    int direction_ = 5; // the last of commands 04h–07h
    int x_ = 0;         // row counter (the controller's X)
    int y_ = 0;         // column counter (its Y)
    int z_ = 0;
    std::uint8_t contrast_ = 0x2F;
    std::uint8_t readLatch_ = 0; // what the next read returns: the controller reads one word ahead
};

} // namespace quorvel::simulator
