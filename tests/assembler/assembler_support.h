#pragma once

#include "data/equates.h"

#include <filesystem>
#include <string>

namespace quorvel::assembler {

// A few of the SDK include's names, spelled as the include spells them.
inline const EquateSet& testEquates()
{
    static const EquateSet names({
        {"_PutS", 0x450A}, {"_PutC", 0x4504}, {"_ClrLCDFull", 0x4540}, {"_HomeUp", 0x4558},
        {"_JForceCmdNoChar", 0x4027}, {"_getkey", 0x4972}, {"plotSScreen", 0x9340}, {"userMem", 0x9D95},
        {"curRow", 0x844B}, {"curCol", 0x844C}, {"textFlags", 0x05}, {"textInverse", 0x03}, {"kEnter", 0x05},
        {"kClear", 0x09}, {"skEnter", 0x09}, {"skClear", 0x0F}, {"t2ByteTok", 0xBB}, {"tasmCmp", 0x6D},
        {"rBR_CALL", 0x28}, {"rFINDSYM", 0x10}, {"_GetCSC", 0x4018}, {"_DispHL", 0x4507},
    });
    return names;
}

// The bytes pasmo makes of source (a file in folder, so that its includes are
// found beside it); throws with pasmo's messages when it fails.
std::string pasmoBytes(const std::string& source, const std::filesystem::path& folder = {});

} // namespace quorvel::assembler
