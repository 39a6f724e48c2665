#pragma once

#include "data/tables.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvel {

// What a command-table row's instruction is, worked out once from its row when
// the table is loaded, so that no other part of Quorvel has to read it back out
// of the command text.

// The kind of the row's one operand (a row has at most one: the table spells
// out "ld (ix+xx),nn" as 256 rows of one operand each).
enum class OperandKind : std::uint8_t {
    None,
    Byte,         // 8-bit value, port or mask: "ld a,xx", "out (xx),a"
    Word,         // 16-bit value or address, low byte first: "ld hl,yyxx", "jp yyxx"
    Relative,     // signed displacement from the next instruction: "jr xx", "djnz xx"
    Displacement, // signed displacement from IX or IY: "ld a,(ix+xx)"
};

// How a Word operand is used.
enum class WordUse : std::uint8_t {
    None,
    Value,   // loaded as a number or pointer: "ld hl,yyxx"
    Memory,  // the address of a byte or word read or written: "ld (yyxx),hl", "ld a,(yyxx)"
    Target,  // where control goes: "jp yyxx", "call yyxx"
    RomCall, // the ROM entry point of "b_call(yyxx)"
};

// What happens to control after the instruction.
enum class Flow : std::uint8_t {
    Next,         // goes on with the next instruction
    Jump,         // jp/jr/djnz to its operand's target
    Call,         // call to its operand's target, then comes back
    Return,       // ret, reti, retn
    ComputedJump, // jp (hl), jp (ix), jp (iy): the target is in a register
    Restart,      // rst n: a call to restartVector
    RomCall,      // b_call: rst 28h and the entry point's word; comes back
    Halt,         // halt: waits for an interrupt, then goes on
};

// Registers an instruction names, for the few patterns the analysis follows
// (a pointer loaded and pushed, a return address popped, a compare).
enum class Register : std::uint8_t { None, A, B, C, D, E, H, L, I, R, AF, BC, DE, HL, SP, IX, IY, Other };

enum class Action : std::uint8_t {
    Other,
    Load,     // ld: destination := source
    Push,     // push register
    Pop,      // pop register
    Compare,  // cp
    ExchangeStack, // ex (sp),hl / ex (sp),ix / ex (sp),iy
    BitTest,  // bit n,...
    BitSet,   // set n,...
    BitReset, // res n,...
    InterruptMode, // im n
    BlockCopy,     // ldir, lddr: BC bytes from (HL) to (DE)
    TestA,         // or a, and a: A unchanged, the flags set from it
    Xor,           // xor r: A := A xor r (source)
    Increment,     // inc r: destination + 1
    Add,           // add destination,source (add hl,de; add ix,bc; add a,b)
};

struct InstructionFacts {
    std::uint8_t length = 0; // bytes
    OperandKind operand = OperandKind::None;
    std::uint8_t operandByte = 0;     // 0-based byte of the operand (its low byte) in the instruction
    std::uint8_t placeholderAt = 0;   // 0-based position of "xx"/"yyxx" in the command text
    std::uint8_t placeholderLength = 0; // 2 or 4; 0 without an operand
    WordUse wordUse = WordUse::None;
    Flow flow = Flow::Next;
    bool conditional = false;      // jp cc, jr cc, call cc, ret cc, djnz
    std::uint8_t restartVector = 0; // rst n: n
    Action action = Action::Other;
    Register destination = Register::None; // ld's destination, push/pop's pair; for "(hl)" and memory: None
    Register source = Register::None;      // ld's source register, if it is one
    Register indexRegister = Register::None; // IX or IY for a Displacement operand or (ix)/(iy)
    std::int8_t bitNumber = -1;    // bit/set/res: the bit; im: the mode
    // sll, the halves of IX and IY, in f,(c), out (c),0: instructions that
    // assemblers do not all accept by name.
    bool undocumented = false;
};

// One instruction decoded from a program's bytes.
struct Instruction {
    int row = 0; // the 1-based command-table row
    const InstructionFacts* facts = nullptr;
    std::uint16_t operand = 0; // the operand's raw value (a byte, or a word read low byte first)

    std::uint8_t length() const { return facts->length; }
    // A Relative or Displacement operand as a signed number.
    int displacement() const { return operand >= 0x80 ? static_cast<int>(operand) - 0x100 : operand; }
    // Where a Jump/Call/Restart instruction at address sends control
    // (16-bit, wrapping as the CPU wraps); nothing for other flows.
    std::optional<std::uint16_t> target(std::uint32_t address) const;
};

// The table's notation for an operand still to be given, in a row's text or
// in a command built from one that the user has not finished: "yyxx" for a
// word, "xx" for a byte, in lower case (the table spells the exchange "EXX"
// so that it holds none). Case counts, and "yyxx" also holds "xx".
struct Placeholder {
    std::size_t at = 0;
    std::size_t length = 0; // 4 for a word, 2 for a byte; 0: the text holds none
};
// The last word placeholder of text or, when it has none, its last byte placeholder.
Placeholder lastPlaceholder(std::string_view text);
bool holdsBytePlaceholder(std::string_view text);
bool holdsWordPlaceholder(std::string_view text);
// Whether text is the calculator's ROM call as the table spells it, "b_call(...)".
bool isRomCallText(std::string_view text);

// A small number as the table writes fixed values, decimal or hex with an h
// ("38H", "0a0h", "1", "7"), beginning with a decimal digit; -1 for other text.
int tableNumber(std::string_view text);

// A B_JUMP: call 50h with an entry point's word after it, a ROM routine
// that does not come back (_JForceCmdNoChar).
bool isBJump(const InstructionFacts& facts, std::uint16_t operand);

// Works out every row's facts. Rows the decoder cannot use (a Size that is not
// a number) get length 0.
std::vector<InstructionFacts> instructionFacts(const CommandTable& table);

} // namespace quorvel
