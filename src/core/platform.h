#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Facts of the TI-83 Plus that every part of Quorvel reasons with.
namespace quorvel::platform {

// Where the OS copies an assembly program and starts it: the first byte of userMem.
inline constexpr std::uint32_t LoadAddress = 0x9D95;
// The CPU must never execute at or past this address (the OS resets the calculator).
inline constexpr std::uint32_t ExecutionLimit = 0xC000;
// The most bytes of a program that all lie below ExecutionLimit: 8,811.
inline constexpr std::size_t MaxExecutableBytes = ExecutionLimit - LoadAddress;
// The first address of RAM; below it the flash pages of the OS are mapped.
inline constexpr std::uint32_t RamStart = 0x8000;
// The window from here up to RamStart shows one flash page at a time: the OS's
// routines, and the library a shell (Ion, MirageOS, Doors CS) keeps there for
// the programs it runs, called through vectors at 4083h and on.
inline constexpr std::uint32_t FlashPageWindow = 0x4000;
// Ion on the TI-83 Plus copies its library's vectors into RAM at lVectors
// (cmdShadow+80): ionVersion, ionRandom, ionPutSprite, ionLargeSprite,
// ionGetPixel, ionFastCopy, ionDetect, ionDecompress, a jp of 3 bytes each.
inline constexpr std::uint32_t IonVectors = 0x96BE;
inline constexpr std::uint32_t IonVectorsEnd = IonVectors + 8 * 3;

// Whether a program run by a shell reaches the shell's library at address.
constexpr bool isShellLibrary(std::uint32_t address)
{
    return (address >= FlashPageWindow && address < RamStart) || (address >= IonVectors && address < IonVectorsEnd);
}
// The last address of the Z80's 64 KiB; a program whose bytes run past it cannot be loaded.
inline constexpr std::uint32_t LastAddress = 0xFFFF;
// The longest Z80 instruction, in bytes (DD CB d op, FD CB d op).
inline constexpr std::size_t LongestInstruction = 4;
// The most bytes that fit between LoadAddress and the end of memory.
inline constexpr std::size_t MaxLoadableBytes = LastAddress + 1 - LoadAddress;

// The AsmComp token (BBh 6Dh, a two-byte token): an assembled program's
// bytes follow it, and it leads the binary the assemblers make of a source
// Quorvel writes.
inline constexpr std::uint8_t TwoByteToken = 0xBB;
inline constexpr std::uint8_t AsmCompToken = 0x6D;
inline constexpr std::array<std::uint8_t, 2> AsmCompTokenBytes = {TwoByteToken, AsmCompToken};

// Restart vectors of the OS: rst 28h makes a ROM call (b_call) with the entry
// point's word after it; a B_JUMP calls 50h the same way.
inline constexpr std::uint8_t BCallVector = 0x28;
inline constexpr std::uint8_t BJumpVector = 0x50;
// call 59h (APP_PUSH_ERRORH, what the SDK's AppOnErr writes) installs the
// routine at HL as the error handler: the OS jumps there on an error.
inline constexpr std::uint16_t PushErrorHandler = 0x59;
// call 5Ch (APP_POP_ERRORH, the SDK's AppOffErr) removes it again.
inline constexpr std::uint16_t PopErrorHandler = 0x5C;

} // namespace quorvel::platform
