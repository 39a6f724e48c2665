#pragma once

#include <string>
#include <string_view>

namespace quorvel::files {

// The calculator's rule for a program name, as the user is told it.
inline constexpr std::string_view NameRule = "1 to 8 letters and digits, starting with a letter";

// Whether name is a program name the calculator accepts: 1 to 8 of A-Z and
// 0-9, the first a letter. Lower case is not accepted: names are stored as
// the upper-case letter tokens.
bool isValidName(std::string_view name);

// A program name made from a file name ("games/my-prog2.8xp" gives "MYPROG2"):
// the file name without folder and extension, upper-cased, letters and digits
// kept, leading digits dropped, at most 8. Empty when nothing usable is left.
std::string nameFromFileName(std::string_view fileName);

} // namespace quorvel::files
