#include "decompiler/listing.h"

#include "core/comdec.h"

namespace quorvel {

std::int64_t nextAddress(std::int64_t address, std::size_t opCodeDigits)
{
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

std::string addressText(std::int64_t address)
{
    return Comdec::ConvertBase(std::to_string(address), 10, 16) + ":";
}

} // namespace quorvel
