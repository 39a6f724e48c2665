#pragma once

// Small programs the tests run, with the tables they run on.

#include "core/executable_folder.h"
#include "core/program_tables.h"
#include "source/source_names.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::testing_support {

inline const ProgramTables& runTables()
{
    static const ProgramTables tables = loadProgramTables(executableFolder());
    return tables;
}

inline const SourceNames& ramNames()
{
    static const SourceNames names = loadSourceNames(executableFolder());
    return names;
}

inline std::vector<std::uint8_t> bytesOf(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// 9D95 Main:  call Sub      CD9D9D
// 9D98        ld a,1        3E01
// 9D9A        ld b,5        0605
// 9D9C        ret           C9
// 9D9D Sub:   ld c,7        0E07
// 9D9F        call Inner    CDA39D
// 9DA2        ret           C9
// 9DA3 Inner: ld d,9        1609
// 9DA5        ret           C9
inline const std::string Calls = "CD9D9D3E010605C90E07CDA39DC91609C9";

// 9D95 b_call(_GetKey), ld (appBackUpScreen),a, ret: the key code lands at 9872h.
inline const std::string OneKey = "EF7249327298C9";

// 9D95 Loop: ld a,FEh / out (1),a / in a,(1) / cp FFh / jr z,Loop; then
// ld (appBackUpScreen),a, ret: reads keypad group 0 (the arrows) until one is down.
inline const std::string ArrowPoll = "3EFED301DB01FEFF28F6327298C9";

// 9D95 jr $: runs for ever.
inline const std::string Forever = "18FE";

} // namespace quorvel::testing_support
