/*
 * Computes listing addresses and writes listing lines. lineAddresses chains nextAddress from
 * ProgramOrigin, one opcode length at a time. appendListingLine writes a non-negative address
 * through writeListingLine in place and builds other lines with string appends; addressText uses
 * appendAddress alone.
 */
#include "decompiler/listing.h"

#include "core/comdec.h"

#include <algorithm>
#include <charconv>

namespace quorvel {

std::int64_t nextAddress(std::int64_t address, std::size_t opCodeDigits)
{
    // Works in half addresses: 100 with 1 digit gives 201, odd, and keeps 100 as the even
    // neighbour; 101 with 1 digit gives 203 and rounds up to 102.
    const std::int64_t doubled = 2 * address + static_cast<std::int64_t>(opCodeDigits);
    if (doubled % 2 == 0)
        return doubled / 2;
    const std::int64_t below = (doubled - 1) / 2;
    return below % 2 == 0 ? below : below + 1;
}

std::vector<std::int64_t> lineAddresses(const ListingRecords& records)
{
    std::vector<std::int64_t> addresses;
    addresses.reserve(records.size());
    std::int64_t address = ProgramOrigin;
    for (const ListingRecord& record : records) {
        addresses.push_back(address);
        address = nextAddress(address, record.OpCode.size());
    }
    return addresses;
}

namespace {

// The address in upper-case hex without leading zeros, as ConvertBase writes it, and a colon.
void appendAddress(std::string& out, std::int64_t address)
{
    // A negative address goes through ConvertBase from its decimal text, since the nibble loop
    // below reads the value as unsigned.
    if (address < 0) {
        out += Comdec::ConvertBase(std::to_string(address), 10, 16) + ":";
        return;
    }
    char digits[17];
    char* end = digits + sizeof digits;
    char* first = end;
    auto value = static_cast<std::uint64_t>(address);
    // Writes nibbles from the low end backwards; the do-while still writes one digit for address
    // 0.
    do {
        *--first = Comdec::DigitAlphabet[value & 15];
        value >>= 4;
    } while (value != 0);
    out.append(first, end);
    out += ':';
}

} // namespace

std::string addressText(std::int64_t address)
{
    std::string text;
    appendAddress(text, address);
    return text;
}

void appendListingLine(std::string& out, std::int32_t lineNumber, std::int64_t address,
                       std::string_view command, std::string_view opCode)
{
    if (address < 0) { // never from a walk; written the long way
        out += std::to_string(lineNumber) + '\t';
        appendAddress(out, address);
        out.append("\t").append(command).append("\t").append(opCode).append("\n");
        return;
    }
    const std::size_t start = out.size();
    // Grows by the most the line can take, writes in place, then shrinks to the real end.
    out.resize(start + listingLineRoom(command, opCode));
    char* const end = writeListingLine(out.data() + start, lineNumber, address, command, opCode);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

char* writeListingLine(char* out, std::int32_t lineNumber, std::int64_t address,
                       std::string_view command, std::string_view opCode)
{
    // Eleven characters fit any int32, sign included.
    char* p = std::to_chars(out, out + 11, lineNumber).ptr;
    *p++ = '\t';
    char digits[16];
    char* first = digits + sizeof digits;
    // Read as unsigned, so only a non-negative address prints as intended.
    auto value = static_cast<std::uint64_t>(address);
    do {
        *--first = Comdec::DigitAlphabet[value & 15];
        value >>= 4;
    } while (value != 0);
    p = std::copy(first, digits + sizeof digits, p);
    *p++ = ':';
    *p++ = '\t';
    p = std::copy(command.begin(), command.end(), p);
    *p++ = '\t';
    p = std::copy(opCode.begin(), opCode.end(), p);
    *p++ = '\n';
    return p;
}

} // namespace quorvel
