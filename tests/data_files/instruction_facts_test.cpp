// Every row's instruction facts, held to what the Z80's opcode bit fields say
// of the row's bytes: worked out here from the bytes alone, never from the
// command text the facts were read from.

#include "core/platform.h"
#include "core/text.h"
#include "data_files/committed_tables.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace quorvel {
namespace {

using testing_support::committedCommands;

// Facts worked out from one row's bits. Each default is the value for a row with no operand, jump
// or special action. bitNumber -1 means none, and it also carries the interrupt mode.
struct Expected {
    std::uint8_t length = 0;
    OperandKind operand = OperandKind::None;
    std::uint8_t operandByte = 0;
    WordUse wordUse = WordUse::None;
    Flow flow = Flow::Next;
    bool conditional = false;
    std::uint8_t restartVector = 0;
    Action action = Action::Other;
    Register pair = Register::None; // push/pop
    std::int8_t bitNumber = -1;
};

// Gives a number only for a field of exactly two upper-case hex digits, and nothing for anything
// else.
std::optional<int> literal(const std::string& field)
{
    if (field.size() != 2 || !isUpperHexDigit(field[0]) || !isUpperHexDigit(field[1]))
        return std::nullopt;
    return readHexByte(field).value;
}

// Whether an unprefixed opcode names (hl) as memory, which IX and IY turn
// into (ix+d) and (iy+d) with a displacement byte.
bool namesMemoryAtHl(int op)
{
    // x, y and z are the top two, middle three and low three bits. For example, 0x7E, ld a,(hl),
    // is x 1, y 7, z 6.
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    // 0x76 sits where ld (hl),(hl) would be, but it is halt.
    if (op == 0x76)
        return false;
    if (x == 1)
        return y == 6 || z == 6;
    if (x == 2)
        return z == 6;
    // Outside x 1 and x 2, only inc (hl), dec (hl) and ld (hl),n name (hl).
    return op == 0x34 || op == 0x35 || op == 0x36;
}

Expected expectedFacts(const CommandRecord& record)
{
    Expected e;
    int fields[4] = {-1, -1, -1, -1}; // byte value, -1 for XX, -2 for YY, -3 absent
    for (int i = 0; i < 4; ++i) {
        const std::string& field = byteField(record, i + 1);
        if (field.empty())
            fields[i] = -3;
        else if (field == "XX")
            fields[i] = -1;
        else if (field == "YY")
            fields[i] = -2;
        else
            fields[i] = *literal(field);
        // length is the position of the last field present, so 3E,XX with two empty fields gives
        // 2.
        if (fields[i] != -3)
            e.length = static_cast<std::uint8_t>(i + 1);
    }
    // xx is the index of the first XX field, and word records whether any field is YY, which makes
    // the operand 16-bit.
    int xx = -1;
    bool word = false;
    for (int i = 0; i < 4; ++i) {
        if (fields[i] == -1 && xx < 0)
            xx = i;
        word = word || fields[i] == -2;
    }
    const int first = fields[0];
    const bool index = first == 0xDD || first == 0xFD;
    // After a DD, FD, ED or CB prefix, the opcode is the second byte and the first becomes prefix:
    // DD,7E gives op 7E with prefix DD.
    const int op = index || first == 0xED || first == 0xCB ? fields[1] : first;
    const int prefix = index || first == 0xED || first == 0xCB ? first : 0;
    // DD CB and FD CB rows hold the displacement in byte 3 and the bit opcode in byte 4.
    const bool indexBits = index && fields[1] == 0xCB;

    // The kind is chosen in this order. Any YY makes a word. Unprefixed djnz 10, jr 18 and jr cc
    // (20, 28, 30 and 38, caught by mask E7) take a relative byte. The first XX of a DD CB or FD
    // CB row is a displacement, and so is an XX in byte 3 of an index row whose opcode names (hl),
    // as in DD 36 XX XX. Anything else is a plain byte.
    if (xx >= 0) {
        e.operandByte = static_cast<std::uint8_t>(xx);
        if (word)
            e.operand = OperandKind::Word;
        else if (prefix == 0 && (op == 0x10 || op == 0x18 || (op & 0xE7) == 0x20))
            e.operand = OperandKind::Relative;
        else if (indexBits || (index && xx == 2 && namesMemoryAtHl(op)))
            e.operand = OperandKind::Displacement;
        else
            e.operand = OperandKind::Byte;
    }

    if (prefix == 0) {
        const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
        // djnz jumps only while B is not zero after decrementing it, so it is always conditional.
        if (op == 0x10) {
            e.flow = Flow::Jump;
            e.conditional = true;
        } else if (op == 0x18 || (op & 0xE7) == 0x20) {
            e.flow = Flow::Jump;
            e.conditional = op != 0x18;
        } else if (op == 0x76) {
            e.flow = Flow::Halt;
        } else if (x == 3 && z == 0) {
            e.flow = Flow::Return;
            e.conditional = true;
        } else if (op == 0xC9) {
            e.flow = Flow::Return;
        } else if (op == 0xC3 || (x == 3 && z == 2)) {
            e.flow = Flow::Jump;
            e.conditional = op != 0xC3;
        } else if (op == 0xCD || (x == 3 && z == 4)) {
            e.flow = Flow::Call;
            e.conditional = op != 0xCD;
        } else if (op == 0xE9) {
            e.flow = Flow::ComputedJump;
        } else if (op == 0xEF && e.length == 3) {
            e.flow = Flow::RomCall; // rst 28h followed by the entry point's word
        } else if (x == 3 && z == 7) {
            e.flow = Flow::Restart;
            // rst jumps to y times 8: FF is x 3, y 7, z 7, giving vector 38h.
            e.restartVector = static_cast<std::uint8_t>(y * 8);
        }
        // x 3 with z 5 is push and z 1 is pop, but only for even y, since odd y gives other
        // instructions such as ret. y 0, 2, 4 and 6 pick BC, DE, HL and AF: F5 is y 6, push AF.
        if (x == 3 && (z == 1 || z == 5) && (y & 1) == 0) {
            static constexpr Register pairs[] = {Register::BC, Register::DE, Register::HL, Register::AF};
            e.action = z == 5 ? Action::Push : Action::Pop;
            e.pair = pairs[y >> 1];
        }
        // FE is cp n, and x 2 with y 7 is cp r or cp (hl), B8 to BF.
        if (op == 0xFE || (x == 2 && y == 7))
            e.action = Action::Compare;
        if (op == 0xB7 || op == 0xA7) // or a, and a
            e.action = Action::TestA;
    } else if (prefix == 0xED) {
        // Mask C7 with 45 matches x 1, z 5: 45, 4D, 55 and so on up to 7D.
        if ((op & 0xC7) == 0x45)
            e.flow = Flow::Return; // retn, reti and their copies
        if (op == 0xB0 || op == 0xB8) // ldir, lddr
            e.action = Action::BlockCopy;
        // x 1 with z 6 matches 46, 4E, 56, 5E, 66, 6E, 76 and 7E, and 4E and 6E are left out. Bits
        // 4 and 3 pick the mode: 46 and 66 give 0, 56 and 76 give 1, 5E and 7E give 2.
        if ((op & 0xC7) == 0x46 && op != 0x4E && op != 0x6E) {
            e.action = Action::InterruptMode;
            static constexpr std::int8_t modes[] = {0, 0, 1, 2};
            e.bitNumber = modes[(op >> 3) & 3];
        }
    } else if (prefix == 0xCB || indexBits) {
        // x 0 is a rotate or shift and keeps Other. x 1, 2 and 3 are bit, res and set, with y the
        // bit number: the DE in FDCB05DE is x 3, y 3, set 3.
        const int bits = indexBits ? fields[3] : op;
        const int x = bits >> 6;
        if (x != 0) {
            e.action = x == 1 ? Action::BitTest : x == 2 ? Action::BitReset : Action::BitSet;
            e.bitNumber = static_cast<std::int8_t>((bits >> 3) & 7);
        }
    } else { // DD, FD
        // With IX or IY, E9 is jp (ix) or jp (iy), E5 and E1 push and pop the index register, and
        // BE is cp (ix+d) or cp (iy+d).
        if (op == 0xE9)
            e.flow = Flow::ComputedJump;
        if (op == 0xE5 || op == 0xE1) {
            e.action = op == 0xE5 ? Action::Push : Action::Pop;
            e.pair = first == 0xDD ? Register::IX : Register::IY;
        }
        if (op == 0xBE)
            e.action = Action::Compare;
    }

    // A ROM call's word names the entry point, and a jump's or call's word is its target. A word
    // is a memory address for 22, 2A, 32 and 3A, for ED 43, 4B, 53, 5B, 63, 6B, 73 and 7B, and for
    // the index forms of 22 and 2A. Any other word is a plain value.
    if (e.operand == OperandKind::Word) {
        const bool memory = (prefix == 0 && (op == 0x22 || op == 0x2A || op == 0x32 || op == 0x3A)) ||
                            (prefix == 0xED && (op & 0xC7) == 0x43) || (index && (op == 0x22 || op == 0x2A));
        e.wordUse = e.flow == Flow::RomCall                              ? WordUse::RomCall
                    : e.flow == Flow::Jump || e.flow == Flow::Call       ? WordUse::Target
                    : memory                                             ? WordUse::Memory
                                                                         : WordUse::Value;
    }
    return e;
}

TEST(InstructionFacts, EveryRowAgreesWithItsOpcodeBits)
{
    const CommandSet& commands = committedCommands();
    const CommandTable& table = commands.table();
    int checked = 0;
    for (int row = 1; row <= table.count(); ++row) {
        const CommandRecord& record = table.row(row);
        const InstructionFacts& facts = commands.facts(row);
        const Expected e = expectedFacts(record);
        SCOPED_TRACE("row " + std::to_string(row) + ": " + record.Mnemonic);
        EXPECT_EQ(facts.length, e.length);
        EXPECT_EQ(facts.operand, e.operand);
        // operandByte is checked only when there is an operand, action and bitNumber only when the
        // bits name an action, and destination only for push and pop. Otherwise the loaded facts
        // are left unchecked.
        if (e.operand != OperandKind::None) {
            EXPECT_EQ(facts.operandByte, e.operandByte);
        }
        EXPECT_EQ(facts.wordUse, e.wordUse);
        EXPECT_EQ(facts.flow, e.flow);
        EXPECT_EQ(facts.conditional, e.conditional);
        EXPECT_EQ(facts.restartVector, e.restartVector);
        if (e.action != Action::Other) {
            EXPECT_EQ(facts.action, e.action);
            EXPECT_EQ(facts.bitNumber, e.bitNumber);
        }
        if (e.action == Action::Push || e.action == Action::Pop) {
            EXPECT_EQ(facts.destination, e.pair);
        }
        // The operand's placeholder is where the command text shows it.
        if (facts.operand != OperandKind::None) {
            // The placeholder is located within the mnemonic: in ld a,xx it covers xx at index 5.
            EXPECT_EQ(record.Mnemonic.substr(facts.placeholderAt, facts.placeholderLength),
                      facts.operand == OperandKind::Word ? "yyxx" : "xx");
        }
        ++checked;
    }
    // More than 1200 rows must have been checked, so an empty or cut-short table cannot pass.
    EXPECT_GT(checked, 1200);
}

// decodeAt decodes what the walk decodes, and reads the operand low byte first.
TEST(InstructionFacts, DecodeAtAgreesWithTheTableLookup)
{
    const CommandSet& commands = committedCommands();
    std::mt19937 random(testing_support::testSeed());
    const auto instances = testing_support::operandInstances(commands.table(), random);
    for (const auto& instance : instances) {
        // A 00 byte is appended after the instance, so decodeAt at 0 must still pick the row that
        // matches the instance's own bytes.
        const std::string program = instance.opcode + "00";
        const std::optional<Instruction> decoded = commands.decodeAt(program, 0);
        ASSERT_TRUE(decoded.has_value()) << instance.opcode;
        const int alone = commands.FindRow(instance.opcode);
        if (alone <= 0)
            continue; // rows that share their bytes with another: the walk takes another length
        EXPECT_EQ(decoded->row, alone) << instance.opcode;
        const InstructionFacts& facts = *decoded->facts;
        if (facts.operand == OperandKind::None)
            continue;
        // operandByte is a byte index, so twice it is the digit offset. The word is read low byte
        // first: C3A09D gives 9DA0.
        const std::string low = instance.opcode.substr(2 * facts.operandByte, 2);
        std::uint16_t expected = readHexByte(low).value;
        if (facts.operand == OperandKind::Word)
            expected |= static_cast<std::uint16_t>(readHexByte(instance.opcode, 2 * facts.operandByte + 2).value << 8);
        EXPECT_EQ(decoded->operand, expected) << instance.opcode;
    }
    // A lone ED prefix has no opcode after it, so nothing decodes.
    EXPECT_FALSE(commands.decodeAt("ED", 0).has_value());
    EXPECT_FALSE(commands.decodeAt("00", 1).has_value());
}

TEST(InstructionFacts, TargetsWrapAsTheCpuDoes)
{
    const CommandSet& commands = committedCommands();
    const auto at = [&](const char* digits) { return *commands.decodeAt(digits, 0); };
    // A relative jump counts from the end of the two-byte jr, so FE, which is -2, lands on the jr
    // itself.
    EXPECT_EQ(at("18FE").target(platform::LoadAddress), platform::LoadAddress);  // jr $
    // From 0010h, the next byte is at 0012h, and 80 is -128. So 0012h minus 80h wraps below 0000h
    // to FF92h.
    EXPECT_EQ(at("1880").target(0x0010), 0xFF92);                               // back past 0000h
    EXPECT_EQ(at("C3A09D").target(0x1234), 0x9DA0);
    // rst targets its vector whatever the address, and ret has no target at all.
    EXPECT_EQ(at("FF").target(0x1234), 0x38);
    EXPECT_FALSE(at("C9").target(0x1234).has_value());
}

} // namespace
} // namespace quorvel
