#pragma once

#include "data/equates.h"

namespace quorvel::assembler {

// A few of the SDK include's names, spelled as the include spells them.
inline const EquateSet& testEquates()
{
    static const EquateSet names({
        {"_PutS", 0x450A}, {"_PutC", 0x4504}, {"_ClrLCDFull", 0x4540}, {"_HomeUp", 0x4558},
        {"_JForceCmdNoChar", 0x4027}, {"_getkey", 0x4972}, {"plotSScreen", 0x9340}, {"userMem", 0x9D95},
        {"curRow", 0x844B}, {"textFlags", 0x05}, {"textInverse", 0x03}, {"kEnter", 0x05}, {"skEnter", 0x09},
        {"t2ByteTok", 0xBB}, {"tasmCmp", 0x6D}, {"rBR_CALL", 0x28}, {"rFINDSYM", 0x10},
    });
    return names;
}

} // namespace quorvel::assembler
