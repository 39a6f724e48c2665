// Stand-in for data/equates.cpp until it is on this branch.
#include "data/equates.h"

#include <algorithm>
#include <cctype>

namespace quorvel {

EquateSet::EquateSet(std::vector<Equate> equates) : equates_(std::move(equates)) {}

// Tries an exact match over every equate first, then a case-insensitive match of the same length.
// An exact spelling therefore wins over an earlier case variant. Returns a pointer into equates_,
// or nullptr when nothing matches.
const Equate* EquateSet::find(std::string_view name) const
{
    for (const Equate& e : equates_)
        if (e.name == name)
            return &e;
    for (const Equate& e : equates_)
        if (e.name.size() == name.size() &&
            std::equal(e.name.begin(), e.name.end(), name.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return &e;
    return nullptr;
}

} // namespace quorvel
