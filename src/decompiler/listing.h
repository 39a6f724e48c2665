#pragma once

#include "core/listing_record.h"
#include "core/platform.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Where a TI-83 Plus assembly program is loaded and run: 9D95h.
inline constexpr std::int64_t ProgramOrigin = platform::LoadAddress;

// The address after a line that starts at address and holds opCodeDigits hex
// digits: half the digits on, rounded to the nearest whole address with halves
// going to the even one (a line of 3 digits moves 40341 to 40342, and 40342 to 40344).
std::int64_t nextAddress(std::int64_t address, std::size_t opCodeDigits);

// The address of every line, from ProgramOrigin on.
std::vector<std::int64_t> lineAddresses(const ListingRecords& records);

// The address as the listing shows it: upper-case hex and a colon ("9D95:").
std::string addressText(std::int64_t address);

// Appends one line of the listing as quorvel-cli prints it: line number,
// address text, command and opcode, separated by tabs and ended by a line feed.
void appendListingLine(std::string& out, std::int32_t lineNumber, std::int64_t address,
                       std::string_view command, std::string_view opCode);

// The same line written at out, which has room for listingLineRoom(command,
// opCode) characters, for a writer with a buffer of its own; returns its end.
// The address must not be negative (no walk gives one).
inline std::size_t listingLineRoom(std::string_view command, std::string_view opCode)
{
    // Sign and ten digits, sixteen hex digits and a colon, three tabs and a line feed.
    return 11 + 17 + 4 + command.size() + opCode.size();
}
char* writeListingLine(char* out, std::int32_t lineNumber, std::int64_t address,
                       std::string_view command, std::string_view opCode);

} // namespace quorvel
