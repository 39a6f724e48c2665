// The ROM routines that find, create, recall, store and delete variables.

#include "simulator/rom_routines.h"

#include "simulator/fonts.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace quorvel::simulator::rom {

// Copies the 9 bytes at OP1 into a VariableName, with the type byte first; callers that need a
// fixed type overwrite name[0] afterwards.
VariableName op1Name(const Machine& m)
{
    VariableName name;
    std::copy_n(m.memory.begin() + ram::Op1, 9, name.begin());
    return name;
}

// Sets the registers a successful lookup hands back: carry clear, A is the type byte at the entry,
// HL is the entry, and DE is the start of the data.
void found(Machine& m, const Variable& v)
{
    m.setCarry(false);
    m.setA(m.memory[v.entry]);
    m.setReg(regBC, static_cast<std::uint16_t>(bc(m) & 0x00FF)); // B = 0: in RAM
    m.setReg(regHL, v.entry);
    m.setReg(regDE, v.data);
}

// On a miss, only carry is set; A, BC, DE and HL keep whatever they held before.
RomResult findSymbol(Machine& m, bool typeMatters)
{
    const std::optional<Variable> v = m.variables.find(op1Name(m), typeMatters);
    if (v)
        found(m, *v);
    else
        m.setCarry(true);
    return RomResult::Done;
}

RomResult chkFindSym(Machine& m) { return findSymbol(m, true); }
RomResult findSym(Machine& m) { return findSymbol(m, false); }

RomResult recallReal(Machine& m, std::uint8_t token)
{
    // An entry of 0 means the variable could not be had, and this is reported as a memory error.
    const Variable v = m.variables.real(token);
    if (v.entry == 0)
        return error(m, "ERR:MEMORY");
    // All 9 bytes of the stored value land in OP1, its type byte included.
    std::copy_n(m.memory.begin() + v.data, 9, m.memory.begin() + ram::Op1);
    return RomResult::Done;
}

RomResult storeReal(Machine& m, std::uint8_t token)
{
    const Variable v = m.variables.real(token);
    if (v.entry == 0)
        return error(m, "ERR:MEMORY");
    std::copy_n(m.memory.begin() + ram::Op1, 9, m.memory.begin() + v.data);
    // Only bit 7 of the first byte survives; for example, 8Ch becomes 80h.
    m.memory[v.data] &= 0x80; // the sign stays; the type is a real's
    return RomResult::Done;
}

RomResult rclAns(Machine& m) { return recallReal(m, 0x72); }
RomResult rclX(Machine& m) { return recallReal(m, 'X'); }
RomResult rclY(Machine& m) { return recallReal(m, 'Y'); }
RomResult stoX(Machine& m) { return storeReal(m, 'X'); }
RomResult stoY(Machine& m) { return storeReal(m, 'Y'); }
RomResult stoAns(Machine& m) { return storeReal(m, 0x72); }
RomResult stoTheta(Machine& m) { return storeReal(m, 0x5B); }
RomResult stoR(Machine& m) { return storeReal(m, 'R'); }

// Unlike FindSym, a miss here stops the program with ERR:UNDEFINED instead of setting carry; the
// name's type is not matched.
RomResult rclVarSym(Machine& m)
{
    const std::optional<Variable> v = m.variables.find(op1Name(m), false);
    if (!v)
        return error(m, "ERR:UNDEFINED");
    std::copy_n(m.memory.begin() + v->data, 9, m.memory.begin() + ram::Op1);
    return RomResult::Done;
}

RomResult createReal(Machine& m)
{
    VariableName name = op1Name(m);
    name[0] = RealObj;
    // A real takes 9 bytes of data, which are not filled here; the caller writes them through DE.
    const std::optional<Variable> v = m.variables.create(name, 9);
    if (!v)
        return error(m, "ERR:MEMORY");
    // OP1 is saved to OP4 before HL and DE are set to the new entry and data.
    std::copy_n(m.memory.begin() + ram::Op1, 9, m.memory.begin() + ram::Op(4));
    m.setReg(regHL, v->entry);
    m.setReg(regDE, v->data);
    return RomResult::Done;
}

// OP1 = name, HL = elements: the size word holds the element count, not bytes.
RomResult createRList(Machine& m)
{
    VariableName name = op1Name(m);
    name[0] = ListObj;
    const std::uint16_t count = hl(m);
    // At the limit of 999 the list takes 2 + 9 × 999 = 8993 bytes, so the size never overflows 16
    // bits.
    if (count > 999)
        return error(m, "ERR:INVALID DIM");
    const std::optional<Variable> v = m.variables.create(name, static_cast<std::uint16_t>(2 + 9 * count));
    if (!v)
        return error(m, "ERR:MEMORY");
    // The first word of the data holds the count, and the elements follow it.
    m.setWord(v->data, count);
    std::copy_n(m.memory.begin() + ram::Op1, 9, m.memory.begin() + ram::Op(4));
    m.setReg(regHL, v->entry);
    m.setReg(regDE, v->data);
    return RomResult::Done;
}

RomResult delVar(Machine& m)
{
    // HL is the entry (Chk)FindSym gave; anything else matches no variable and is left alone.
    if (const std::optional<Variable> v = m.variables.withEntry(hl(m)))
        m.variables.remove(*v);
    return RomResult::Done;
}

RomResult arcUnarc(Machine& m)
{
    // Archive memory is not modelled: a variable stays in RAM, where the program finds it either way.
    if (!m.variables.find(op1Name(m)))
        return error(m, "ERR:UNDEFINED");
    return RomResult::Done;
}

RomResult incLstSize(Machine& m)
{
    // The low 5 bits of A choose the element size: 18 bytes for a complex list and 9 for a real
    // one.
    const bool complex = (m.a() & 0x1F) == CListObj;
    const std::optional<Variable> list = m.variables.withData(de(m));
    // DE must point at the data of a variable whose type bits name a list; anything else is
    // reported as undefined.
    if (!list || ((list->name[0] & 0x1F) != ListObj && (list->name[0] & 0x1F) != CListObj))
        return error(m, "ERR:UNDEFINED");
    const std::optional<Variable> grown = m.variables.grow(*list, complex ? 18 : 9);
    if (!grown)
        return error(m, "ERR:MEMORY");
    // Growing may move the data, so the count is read at grown->data; for example, 4 becomes 5 and
    // is returned in HL.
    const auto count = static_cast<std::uint16_t>(m.word(grown->data) + 1);
    m.setWord(grown->data, count);
    m.setReg(regHL, count);
    m.setReg(regDE, grown->data);
    return RomResult::Done;
}

RomResult memChk(Machine& m)
{
    // HL receives whatever freeBytes reports as the room left for variables.
    m.setReg(regHL, m.variables.freeBytes());
    return RomResult::Done;
}

} // namespace quorvel::simulator::rom
