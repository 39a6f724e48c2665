/*
 * Checks and derives calculator program names: one predicate for a given name, and a builder that
 * turns a file name into a name meeting the same rule, or into an empty string.
 */
#include "files/program_name.h"

#include "core/text.h"

#include <algorithm>

namespace quorvel::files {

namespace {

bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool isValidName(std::string_view name)
{
    // "A1" passes; "1A", "abc" and any name of nine characters fail.
    return !name.empty() && name.size() <= 8 && isUpperLetter(name.front()) &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return isUpperLetter(c) || isDigit(c); });
}

std::string nameFromFileName(std::string_view fileName)
{
    // Both slash kinds are folder separators here, so "C:\games\12ab.hex" is cut to "12ab" before
    // the loop, which then gives "AB".
    if (const auto slash = fileName.find_last_of("/\\"); slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    // "prog.8xp" loses its extension; a leading dot (".hidden") is no extension.
    if (const auto dot = fileName.rfind('.'); dot != std::string_view::npos && dot > 0)
        fileName = fileName.substr(0, dot);

    std::string name;
    for (char c : fileName) {
        c = upperAscii(c);
        if (isDigit(c) && name.empty())
            continue; // the calculator wants a letter first
        if (isUpperLetter(c) || isDigit(c))
            name.push_back(c);
        if (name.size() == 8)
            break;
    }
    return name;
}

} // namespace quorvel::files
