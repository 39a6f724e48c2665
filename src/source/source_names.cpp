#include "source/source_names.h"

namespace quorvel {

SourceNames::SourceNames(std::vector<RamAddress> ram, std::vector<IyFlag> flags)
    : ram_(std::move(ram)), flags_(std::move(flags))
{
    for (std::size_t i = 0; i < ram_.size(); ++i)
        ramByAddress_.emplace(ram_[i].address, i);
    for (std::size_t i = 0; i < flags_.size(); ++i) {
        groupByOffset_.emplace(flags_[i].offset, i);
        if (flags_[i].bit >= 0)
            flagByOffsetAndBit_.emplace(flags_[i].offset * 8 + flags_[i].bit, i);
    }
}

const RamAddress* SourceNames::ramName(std::uint16_t address) const
{
    const auto found = ramByAddress_.find(address);
    return found == ramByAddress_.end() ? nullptr : &ram_[found->second];
}

const IyFlag* SourceNames::group(int offset) const
{
    const auto found = groupByOffset_.find(offset);
    return found == groupByOffset_.end() ? nullptr : &flags_[found->second];
}

const IyFlag* SourceNames::flag(int offset, int bit) const
{
    const auto found = flagByOffsetAndBit_.find(offset * 8 + bit);
    return found == flagByOffsetAndBit_.end() ? nullptr : &flags_[found->second];
}

SourceNames loadSourceNames(const std::filesystem::path& folder)
{
    std::vector<RamAddress> ram = readRamAddresses(folder / RamFileName);
    return SourceNames(std::move(ram), readIyFlags(folder / IyFlagFileName));
}

} // namespace quorvel
