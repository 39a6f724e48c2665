/*
 * Separates a program text's digits from its separators and converts positions between counting
 * every character and counting digits only. The constructor stores, for each separator in order,
 * how many digits come before it. That list never decreases, so each lookup is a binary search
 * over it. digitsOf builds the same digit string without the map.
 */
#include "decompiler/program_digits.h"

#include "core/text.h"

#include <algorithm>

namespace quorvel {

ProgramDigits::ProgramDigits(std::string_view text) : textLength_(text.size())
{
    digits_.reserve(text.size());
    for (const char c : text) {
        if (isDigitSeparator(c))
            separators_.push_back(digits_.size());
        else
            digits_.push_back(upperAscii(c));
    }
}

std::size_t ProgramDigits::digitsBefore(std::size_t position) const
{
    position = std::min(position, textLength_);
    // Separator k sits at text position separators_[k] + k; those before
    // position are the ones with separators_[k] + k < position.
    std::size_t low = 0;
    std::size_t high = separators_.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (separators_[middle] + middle < position)
            low = middle + 1;
        else
            high = middle;
    }
    // Subtract the separators that come before position. In "AB CD", position 3 passes one
    // separator, so 3 - 1 = 2 digits.
    return position - low;
}

std::size_t ProgramDigits::positionOfDigit(std::size_t index) const
{
    if (index >= digits_.size())
        return textLength_;
    // Every separator with no more than index digits before it comes first.
    const auto before = std::upper_bound(separators_.begin(), separators_.end(), index) - separators_.begin();
    return index + static_cast<std::size_t>(before);
}

std::size_t ProgramDigits::positionAfterDigits(std::size_t count) const
{
    if (count == 0)
        return 0;
    count = std::min(count, digits_.size());
    // A count that is too large lands after the last digit. In "AB CD", count 2 gives 1 + 1 = 2,
    // which is before the blank.
    return count == 0 ? 0 : positionOfDigit(count - 1) + 1;
}

TextSpan ProgramDigits::textSpan(std::size_t first, std::size_t count) const
{
    first = std::min(first, digits_.size());
    count = std::min(count, digits_.size() - first);
    if (count == 0)
        return {positionAfterDigits(first), 0};
    const std::size_t start = positionOfDigit(first);
    // In "AB CD", textSpan(1, 2) gives start 1 and length 3 + 1 - 1 = 3, covering "B C".
    return {start, positionOfDigit(first + count - 1) + 1 - start};
}

TextSpan ProgramDigits::textSpan(const DigitSpan& span) const
{
    // A negative start or length is taken as 0.
    return textSpan(static_cast<std::size_t>(std::max<std::int64_t>(span.start, 0)),
                    static_cast<std::size_t>(std::max<std::int64_t>(span.length, 0)));
}

std::string digitsOf(std::string_view text)
{
    std::string digits;
    digits.reserve(text.size());
    for (const char c : text)
        if (!isDigitSeparator(c))
            digits.push_back(upperAscii(c));
    return digits;
}

} // namespace quorvel
