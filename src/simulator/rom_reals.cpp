// The ROM routines of the floating-point registers OP1 to OP6 and the arithmetic on them.

#include "simulator/rom_routines.h"

#include "simulator/fonts.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace quorvel::simulator::rom {

RomResult setXXOp1(Machine& m)
{
    // Puts A, from 0 to 255, into OP1 as an integer real.
    m.setOp(1, Real::fromInteger(m.a()));
    return RomResult::Done;
}

RomResult setXXOp2(Machine& m)
{
    m.setOp(2, Real::fromInteger(m.a()));
    return RomResult::Done;
}

// Puts all of HL, from 0 to 65535, into OP2.
RomResult setXXXXOp2(Machine& m)
{
    m.setOp(2, Real::fromInteger(hl(m)));
    return RomResult::Done;
}

// Writes OP1's 9 bytes to DE onward through poke. Afterwards DE points just past the copy and HL
// just past OP1's ninth byte.
RomResult movFrOp1(Machine& m)
{
    std::uint16_t to = de(m);
    for (int i = 0; i < 9; ++i)
        m.poke(to++, m.memory[static_cast<std::size_t>(ram::Op1 + i)]);
    m.setReg(regDE, to);
    m.setReg(regHL, static_cast<std::uint16_t>(ram::Op1 + 9));
    return RomResult::Done;
}

RomResult op1ExOp2(Machine& m)
{
    // Swaps all 11 bytes of each register, not only the 9 a real uses.
    std::swap_ranges(m.memory.begin() + ram::Op(1), m.memory.begin() + ram::Op(1) + 11, m.memory.begin() + ram::Op(2));
    return RomResult::Done;
}

RomResult convOp1(Machine& m)
{
    const Real value = m.op(1);
    // Negative nonzero values and those with an exponent above 3 raise ERR:DOMAIN. A value that
    // passes but that toWord cannot give turns into 0.
    if (value.negative && !value.isZero())
        return error(m, "ERR:DOMAIN");
    if (!value.isZero() && value.exponent > 3)
        return error(m, "ERR:DOMAIN");
    const std::uint16_t word = value.toWord().value_or(0);
    m.setReg(regDE, word);
    // A gets the low byte of the same word DE gets.
    m.setA(static_cast<std::uint8_t>(word & 0xFF));
    return RomResult::Done;
}

RomResult storeResult(Machine& m, const Real& result)
{
    // On overflow OP1 keeps its old value.
    if (!inRange(result))
        return error(m, "ERR:OVERFLOW");
    m.setOp(1, result);
    return RomResult::Done;
}

RomResult fpAdd(Machine& m) { return storeResult(m, add(m.op(1), m.op(2))); }
RomResult fpSub(Machine& m) { return storeResult(m, subtract(m.op(1), m.op(2))); }
RomResult fpMult(Machine& m) { return storeResult(m, multiply(m.op(1), m.op(2))); }

RomResult fpDiv(Machine& m)
{
    const std::optional<Real> quotient = divide(m.op(1), m.op(2));
    // divide gives no value when it cannot form a quotient, and that raises ERR:DIVIDE BY 0.
    if (!quotient)
        return error(m, "ERR:DIVIDE BY 0");
    return storeResult(m, *quotient);
}

RomResult fpSquare(Machine& m) { return storeResult(m, multiply(m.op(1), m.op(1))); }
RomResult plus1(Machine& m) { return storeResult(m, add(m.op(1), Real::fromInteger(1))); }
RomResult minus1(Machine& m) { return storeResult(m, subtract(m.op(1), Real::fromInteger(1))); }
RomResult times2(Machine& m) { return storeResult(m, add(m.op(1), m.op(1))); }

// Only flips the sign flag, so zero becomes a negative zero; the range check still applies.
RomResult invOp1S(Machine& m)
{
    Real value = m.op(1);
    value.negative = !value.negative;
    return storeResult(m, value);
}

RomResult cpOp1Op2(Machine& m)
{
    // Z is set when OP1 equals OP2, and carry is set when OP1 is the smaller.
    const int order = compare(m.op(1), m.op(2));
    m.setZero(order == 0);
    m.setCarry(order < 0);
    return RomResult::Done;
}

RomResult ckOp1Real(Machine& m)
{
    // The object type is the low 5 bits of OP1's first byte; A gets it, and Z is set for a real.
    const auto type = static_cast<std::uint8_t>(m.memory[ram::Op1] & 0x1F);
    m.setA(type);
    m.setZero(type == RealObj);
    return RomResult::Done;
}

RomResult ckOp1Fp0(Machine& m)
{
    m.setZero(m.op(1).isZero());
    return RomResult::Done;
}

// A real in (0, 1) from the calculator's seeds; the same sequence every run.
RomResult random(Machine& m)
{
    // A xorshift64 step with shifts 13, 7 and 17. The state lives in the Machine, so it carries
    // across calls.
    std::uint64_t& s = m.randomState;
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    Real value;
    // The mantissa lies in [10^13, 10^14): always 14 digits with a nonzero first digit.
    value.mantissa = 10'000'000'000'000ull + s % 90'000'000'000'000ull;
    value.exponent = -1;
    m.setOp(1, value);
    return RomResult::Done;
}

RomResult randInit(Machine& m)
{
    // Resets the state to a fixed constant, so the sequence starts over after each call.
    m.randomState = 0x2545F4914F6CDD1Dull;
    return RomResult::Done;
}

} // namespace quorvel::simulator::rom
