/*
 * Models how the controller's state changes on each command and data access, and renders the
 * visible part of its RAM. command decodes ranges of the command byte. writeData and readData move
 * the bits of one word between ram_ and the row and column counters, then step the counters with
 * advance. Reads return a latched word, so they lag one access behind. screen packs the 96×64
 * visible pixels, shifted by the Z address through pixel, into a bit-packed Screen.
 */
#include "simulator/lcd.h"

namespace quorvel::simulator {

void Lcd::reset()
{
    ram_.fill(0);
    eightBit_ = true;
    on_ = true;
    direction_ = 5;
    x_ = y_ = z_ = 0;
    contrast_ = 0x2F;
    readLatch_ = 0;
}

void Lcd::clear()
{
    ram_.fill(0);
}

void Lcd::osMode()
{
    eightBit_ = true;
    direction_ = 5;
}

void Lcd::command(std::uint8_t value)
{
    if (value <= 0x01) {
        eightBit_ = value == 0x01;
        // 8-bit mode has 15 columns against 20 in 6-bit mode, so the counter is reduced: 17
        // becomes 2.
        y_ %= columns();
    } else if (value <= 0x03) {
        on_ = value == 0x03;
    } else if (value <= 0x07) {
        direction_ = value;
    } else if (value >= 0x20 && value <= 0x3F) {
        y_ = (value - 0x20) % columns();
    } else if (value >= 0x40 && value <= 0x7F) {
        z_ = value - 0x40;
    } else if (value >= 0x80 && value <= 0xBF) {
        x_ = value - 0x80;
    } else if (value >= 0xC0) {
        contrast_ = static_cast<std::uint8_t>(value - 0xC0);
    }
    // 08h–1Fh: power, bias and test settings, which change no pixel.
}

std::uint8_t Lcd::status() const
{
    std::uint8_t value = 0;
    // Bit 0 marks the increasing directions (5 and 7), bit 1 the column-moving ones (6 and 7),
    // matching advance.
    if (direction_ == 5 || direction_ == 7)
        value |= 0x01;
    if (direction_ >= 6)
        value |= 0x02;
    if (on_)
        value |= 0x20;
    if (eightBit_)
        value |= 0x40;
    return value;
}

std::uint8_t Lcd::word(int x, int y) const
{
    const int width = wordWidth();
    std::uint8_t value = 0;
    for (int bit = 0; bit < width; ++bit) {
        const int column = y * width + bit;
        // The word's leftmost pixel is shifted in first, so it ends up in the highest bit.
        value = static_cast<std::uint8_t>(value << 1);
        if (column < RamWidth && ram_[static_cast<std::size_t>(x * RamWidth + column)])
            value |= 1;
    }
    return value;
}

void Lcd::advance()
{
    switch (direction_) {
    // Decrements add the modulus less one, so the counter wraps from 0 to the top instead of going
    // negative.
    case 4: x_ = (x_ + Rows - 1) % Rows; break;
    case 5: x_ = (x_ + 1) % Rows; break;
    case 6: y_ = (y_ + columns() - 1) % columns(); break;
    default: y_ = (y_ + 1) % columns(); break;
    }
}

void Lcd::writeData(std::uint8_t value)
{
    const int width = wordWidth();
    for (int bit = 0; bit < width; ++bit) {
        const int column = y_ * width + bit;
        if (column < RamWidth)
            ram_[static_cast<std::size_t>(x_ * RamWidth + column)] = (value >> (width - 1 - bit)) & 1;
    }
    advance();
    // After a write the latch already holds the word at the new address, so a following read sees
    // that word.
    readLatch_ = word(x_, y_);
}

std::uint8_t Lcd::readData()
{
    // The first read after the address is set gives what the latch held
    // before (the "dummy read"); each read then loads the word at the counter.
    const std::uint8_t value = readLatch_;
    readLatch_ = word(x_, y_);
    advance();
    return value;
}

Screen Lcd::screen() const
{
    Screen screen;
    screen.on = on_;
    screen.contrast = contrast_;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (pixel(x, y))
                screen.pixels[static_cast<std::size_t>(y * 12 + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return screen;
}

} // namespace quorvel::simulator
