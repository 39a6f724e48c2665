#pragma once

#include "data/tables.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// One line of the command search: a command and its opcode bytes as stored,
// placeholders included ("3EXX").
struct SearchMatch {
    std::string command;
    std::string opCode;
};

// Every row whose Mnemonic begins with searchText (exact, case-sensitive; the
// empty text matches all), in table order. The opcode shows Byte1 up to the
// Size-th byte field; a Size other than 1 to 4 shows no bytes.
std::vector<SearchMatch> listMatches(const CommandTable& table, std::string_view searchText);

} // namespace quorvel
