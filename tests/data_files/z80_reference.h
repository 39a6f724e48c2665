#pragma once

// Runs the command table's output past independent Z80 tools: GNU objdump for
// z80 (Debian's binutils-z80) as disassembler, pasmo and z80asm as assemblers.
//
// What the harness translates, and nothing else:
// - Operand notation. The decoder writes an operand as upper-case hex digits
//   and "h" ("FFh", "1234h"); for the assemblers a 0 is put in front
//   ("0FFh"). A displacement "(ix+80h)" is the raw byte, which assemblers read
//   as +128: it is written signed ("(ix-128)"). A relative jump's operand is
//   the raw offset byte, which assemblers read as a target address: it is
//   written as "$+2+d" with d signed ("jr nz,$+2-2" for "jr nz,FEh").
// - b_call(addr) is not a Z80 instruction but the TI-83 Plus ROM-call macro:
//   the assembler source defines it as the calculator's include file does,
//   rst 28h followed by the address word.
// The fixed text of every command ("rst 38H", "ld (ix+xx),0FFH", "EXX",
// "sll b") goes to the assemblers exactly as the table writes it.
//
// Meanings are compared after both texts are written in one notation: numbers
// in decimal (relative jumps as their target address), displacements signed,
// letters lower case, and objdump's name "sli" read as "sll".

#include "core/executable_folder.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::testing_support {

// The full path of a program found on PATH, or nothing.
std::optional<std::string> findProgram(const std::string& name);

// A fresh folder under the system's temporary folder, removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string readBinaryFile(const std::filesystem::path& path);
void writeBinaryFile(const std::filesystem::path& path, const std::string& bytes);

// "3E05" <-> the bytes 3E 05.
std::string bytesFromHex(const std::string& hex);
std::string hexFromBytes(const std::string& bytes);

// Where the decoder's text holds its operand, by the rule the encoder reads it
// with: the last run of four upper-case hex digits and "h", else the last run
// of two. position is 0-based; digits is 2 or 4.
struct OperandPlace {
    std::size_t position = 0;
    std::size_t digits = 0;
};
std::optional<OperandPlace> findOperand(const std::string& text);

// The decoder's text as the assemblers take it (see the top of this file).
std::string assemblerText(const std::string& decodedText);

// The meaning of a decoded instruction that starts at address, for comparison
// with objdump's text at the same address.
std::string meaningOfDecoded(const std::string& decodedText, std::uint32_t address);
std::string meaningOfObjdump(const std::string& objdumpText);

// One instruction as objdump shows it; text starts with "defb" when objdump
// reads the bytes as no instruction.
struct Disassembly {
    int length = 0;
    std::string text;
    bool valid() const { return text.rfind("defb", 0) != 0; }
};

// Disassembles bytes loaded at address 0 and returns every line by its address.
// Throws std::runtime_error when objdump cannot be run.
std::map<std::uint32_t, Disassembly> disassemble(const std::string& objdump, const std::string& bytes);

// Instructions for an assembler, each put at its own 8-byte slot.
struct AssemblyResult {
    bool ok = false;
    std::string messages;          // the assembler's own output when it failed
    std::vector<std::size_t> rejected; // which texts its messages name, by index
    std::vector<std::string> slots; // 8 bytes an instruction, zero-filled
};
enum class Assembler { Pasmo, Z80asm };
AssemblyResult assemble(Assembler kind, const std::string& program, const std::vector<std::string>& texts);

// Where the assembled slots are loaded; relative jumps are assembled there.
inline constexpr std::uint32_t SlotOrigin = 0x1000;
inline constexpr std::size_t SlotSize = 8;

} // namespace quorvel::testing_support
