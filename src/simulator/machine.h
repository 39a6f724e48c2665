#pragma once

// The calculator's parts as the run loop and the native ROM routines share
// them: memory, the CPU's registers, the display, the keypad, the variables,
// the home screen's characters and the clock. Internal to the simulator.

#include "simulator/floats.h"
#include "core/platform.h"
#include "simulator/lcd.h"
#include "simulator/simulator.h"
#include "simulator/variables.h"

#include <z80ex/z80ex.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace quorvel::simulator {

// RAM addresses the native routines use.
namespace ram {
constexpr std::uint16_t KbdScanCode = 0x843F;
constexpr std::uint16_t KeyExtend = 0x8446;
constexpr std::uint16_t Contrast = 0x8447;
constexpr std::uint16_t CurRow = 0x844B;
constexpr std::uint16_t CurCol = 0x844C;
constexpr std::uint16_t Op1 = 0x8478;
constexpr std::uint16_t TextShadow = 0x8508;
constexpr std::uint16_t PenCol = 0x86D7;
constexpr std::uint16_t PenRow = 0x86D8;
constexpr std::uint16_t SaveSScreen = 0x86EC;
constexpr std::uint16_t Flags = 0x89F0;
constexpr std::uint16_t PlotSScreen = 0x9340;
constexpr std::uint16_t Seed1 = 0x9640;
constexpr std::uint16_t WinTop = 0x97A5;
constexpr std::uint16_t WinBtm = 0x97A6;
constexpr std::uint16_t FmtDigits = 0x97B0;
constexpr std::uint16_t Op(int n) { return static_cast<std::uint16_t>(Op1 + 11 * (n - 1)); }
} // namespace ram

// (iy+offset) bits.
struct FlagBit {
    std::uint8_t offset;
    std::uint8_t bit;
};
namespace flag {
constexpr FlagBit KbdSCR{0x00, 3}, KbdKeyPress{0x00, 4}, DonePrgm{0x00, 5};
constexpr FlagBit PlotLoc{0x02, 1}, PlotDisp{0x02, 2};
constexpr FlagBit TextEraseBelow{0x05, 1}, TextScrolled{0x05, 2}, TextInverse{0x05, 3};
constexpr FlagBit PreClrForMode{0x08, 0}, ApdAble{0x08, 2};
constexpr FlagBit OnRunning{0x09, 3}, OnInterrupt{0x09, 4};
constexpr FlagBit CurAble{0x0C, 2}, CurOn{0x0C, 3};
constexpr FlagBit AppTextSave{0x0D, 1}, AppAutoScroll{0x0D, 2};
constexpr FlagBit IndicRun{0x12, 0}, IndicOnly{0x12, 2};
constexpr FlagBit Shift2nd{0x12, 3}, ShiftAlpha{0x12, 4};
constexpr FlagBit TextWrite{0x14, 7};
constexpr FlagBit FullScrnDraw{0x2B, 2};
constexpr FlagBit FracDrawLFont{0x32, 2};
constexpr FlagBit BufferOnly{0x3C, 0};
} // namespace flag

struct Keypad {
    std::uint8_t groupMask = 0xFF;       // port 01h as last written
    std::bitset<0x41> held;              // keys the window holds down
    std::deque<Key> presses;             // presses not yet taken (--keys, and the window's)
    std::optional<Key> queuedDown;       // a queued press held for a program reading port 01h
    std::uint64_t queuedUpAt = 0;        // when it is let go
    std::uint64_t nextQueuedAt = 0;      // the next queued press waits until the last was seen up
    std::uint64_t lastFruitlessRead = 0; // the last time a read of the keypad found nothing (+1)

    // Port 01h read at T-state now.
    std::uint8_t read(std::uint64_t now);
    bool down(Key key) const;
};

struct Machine {
    std::array<std::uint8_t, 0x10000> memory{};
    Z80EX_CONTEXT* cpu = nullptr;
    Lcd lcd;
    Variables variables;
    Keypad keys;
    std::array<std::uint8_t, TextRows * TextColumns> homeText{}; // what the large-font calls left
    std::uint64_t tStates = 0;
    std::uint8_t interruptMask = 0x0B; // port 03h
    std::uint8_t timerSpeed = 0x06;    // port 04h bits 1–2
    std::uint8_t linkPort = 0;
    std::uint8_t bankA = 0x1F, bankB = 0x41;
    bool timerPending = false;
    bool onPending = false;
    std::uint64_t nextTick = 0;
    std::uint64_t randomState = 0;
    std::string osError; // set by a routine that raises an OS error ("ERR:DIVIDE BY 0")

    std::uint16_t reg(Z80_REG_T r) const { return z80ex_get_reg(cpu, r); }
    void setReg(Z80_REG_T r, std::uint16_t value) { z80ex_set_reg(cpu, r, value); }
    std::uint8_t a() const { return static_cast<std::uint8_t>(reg(regAF) >> 8); }
    std::uint8_t f() const { return static_cast<std::uint8_t>(reg(regAF) & 0xFF); }
    void setA(std::uint8_t value) { setReg(regAF, static_cast<std::uint16_t>(value << 8 | f())); }
    void setF(std::uint8_t value) { setReg(regAF, static_cast<std::uint16_t>(a() << 8 | value)); }
    void setCarry(bool carry) { setF(static_cast<std::uint8_t>((f() & ~0x01) | (carry ? 0x01 : 0))); }
    void setZero(bool zero) { setF(static_cast<std::uint8_t>((f() & ~0x40) | (zero ? 0x40 : 0))); }

    std::uint16_t word(std::uint16_t address) const
    {
        return static_cast<std::uint16_t>(memory[address] | memory[static_cast<std::uint16_t>(address + 1)] << 8);
    }
    // Writes through here keep ROM unwritable, as the CPU's writes do.
    void poke(std::uint16_t address, std::uint8_t value)
    {
        if (address >= platform::RamStart)
            memory[address] = value;
    }
    void setWord(std::uint16_t address, std::uint16_t value)
    {
        poke(address, static_cast<std::uint8_t>(value & 0xFF));
        poke(static_cast<std::uint16_t>(address + 1), static_cast<std::uint8_t>(value >> 8));
    }
    bool flag(FlagBit f) const { return (memory[ram::Flags + f.offset] >> f.bit) & 1; }
    void setFlag(FlagBit f, bool on)
    {
        std::uint8_t& byte = memory[ram::Flags + f.offset];
        byte = static_cast<std::uint8_t>(on ? byte | 1 << f.bit : byte & ~(1 << f.bit));
    }
    Real op(int n) const { return Real::fromBytes(&memory[ram::Op(n)]); }
    void setOp(int n, const Real& value, std::uint8_t type = 0)
    {
        const RealBytes bytes = value.bytes(type);
        std::copy(bytes.begin(), bytes.end(), memory.begin() + ram::Op(n));
    }
    void push(std::uint16_t value)
    {
        const auto sp = static_cast<std::uint16_t>(reg(regSP) - 2);
        setReg(regSP, sp);
        setWord(sp, value);
    }
    std::uint16_t pop()
    {
        const std::uint16_t sp = reg(regSP);
        setReg(regSP, static_cast<std::uint16_t>(sp + 2));
        return word(sp);
    }
};

} // namespace quorvel::simulator
