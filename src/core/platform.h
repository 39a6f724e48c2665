#pragma once

#include <cstddef>
#include <cstdint>

// Facts of the TI-83 Plus that every part of Quorvel reasons with.
namespace quorvel::platform {

// Where the OS copies an assembly program and starts it: the first byte of userMem.
inline constexpr std::uint32_t LoadAddress = 0x9D95;
// The CPU must never execute at or past this address (the OS resets the calculator).
inline constexpr std::uint32_t ExecutionLimit = 0xC000;
// The last address of the Z80's 64 KiB; a program whose bytes run past it cannot be loaded.
inline constexpr std::uint32_t LastAddress = 0xFFFF;
// The longest Z80 instruction, in bytes (DD CB d op, FD CB d op).
inline constexpr std::size_t LongestInstruction = 4;
// The most bytes that fit between LoadAddress and the end of memory.
inline constexpr std::size_t MaxLoadableBytes = LastAddress + 1 - LoadAddress;

} // namespace quorvel::platform
