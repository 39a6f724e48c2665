#pragma once

#include <string>

namespace quorvel {

// One row of z80new2.txt. The byte fields hold two upper-case hex digits or a
// placeholder: "XX" for an 8-bit operand or the low byte of a 16-bit one, "YY"
// for the high byte. Fields past Size are empty.
struct CommandRecord {
    std::string Mnemonic;
    std::string Size;
    std::string Byte1;
    std::string Byte2;
    std::string Byte3;
    std::string Byte4;
};

// The byte field numbered 1 to 4 (Byte1 to Byte4); any other number gives Byte4.
inline const std::string& byteField(const CommandRecord& record, int number)
{
    switch (number) {
    case 1: return record.Byte1;
    case 2: return record.Byte2;
    case 3: return record.Byte3;
    default: return record.Byte4;
    }
}

// One row of entrydb.txt: a ROM call's name and its address written as four
// upper-case hex digits and "h" ("4540h"), the form the decoder prints.
struct EntryPointRecord {
    std::string Name;
    std::string Address;
};

} // namespace quorvel
