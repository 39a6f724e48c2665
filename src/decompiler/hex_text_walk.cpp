#include "decompiler/hex_text_walk.h"

#include "decompiler/error_location.h"

#include <algorithm>

namespace quorvel {

namespace {

// The walk looks at most this far ahead of the line it decodes.
constexpr std::size_t LookAhead = static_cast<std::size_t>(FailureDigits);

} // namespace

HexTextWalk::HexTextWalk(Reader read, const CommandSet& commands, const EntryPointSet& entryPoints,
                         std::size_t chunkSize)
    : read_(std::move(read)), commands_(&commands), entryPoints_(&entryPoints),
      chunk_(std::max<std::size_t>(chunkSize, 1))
{
    // The buffer holds up to eight unwalked digits plus what one chunk scans to, at most one digit
    // per byte read.
    digits_.reserve(chunk_.size() + LookAhead);
}

bool HexTextWalk::step(bool render)
{
    if (outcome_ != Outcome::Walking)
        return false;
    for (;;) {
        // Decoding only with eight digits ahead, or at the end, gives every line the same bytes to
        // choose from as a walk over the whole text.
        if (walk_ && (ended_ || walk_->offset() + LookAhead <= digits_.size())) {
            if (render ? walk_->next() : walk_->skip()) {
                line_ = walk_->line();
                if (line_.row == 0) {
                    if (firstDataByte_ == 0) {
                        // Counted here because each refill starts a new walk; digit 10 of a buffer
                        // at base 20 is whole-text byte 16.
                        firstDataByte_ = static_cast<std::int64_t>((base_ + line_.offset) / 2 + 1);
                        firstDataDigits_ = digits_.substr(line_.offset, LookAhead);
                    }
                    ++dataBytes_;
                }
                line_.offset += base_;
                nextLineNumber_ = line_.lineNumber + 1;
                return true;
            }
            if (walk_->failedByte() == 0) {
                outcome_ = Outcome::Done;
                return false;
            }
            // base_ is even: the walk stops only between whole instructions.
            failedByte_ = static_cast<std::int64_t>(base_ / 2) + walk_->failedByte();
            failingDigits_ = digits_.substr(walk_->offset(), LookAhead);
            outcome_ = Outcome::Undecodable;
            return false;
        }
        if (!refill())
            return false;
    }
}

bool HexTextWalk::refill()
{
    if (walk_) {
        const std::size_t walked = walk_->offset();
        // The walk views digits_, so it is dropped before digits_ is erased or grown, and rebuilt
        // at offset 0 afterwards.
        walk_.reset();
        digits_.erase(0, walked);
        base_ += walked;
    }
    if (!readPiece())
        return false;
    walk_.emplace(digits_, *commands_, *entryPoints_, 0, nextLineNumber_);
    if (dataLines_)
        walk_->listUndecodableAsData();
    return true;
}

bool HexTextWalk::readPiece()
{
    const std::ptrdiff_t count = read_(std::span<std::uint8_t>(chunk_));
    if (count < 0) {
        outcome_ = Outcome::ReadError;
        return false;
    }
    if (count == 0) {
        if (!scanner_.finish()) {
            outcome_ = Outcome::BadText;
            problem_ = scanner_.problem();
            return false;
        }
        // The next pass of step sees ended_ and lets the new walk decode the rest without
        // look-ahead.
        endText();
        return true;
    }
    const std::size_t kept = digits_.size();
    digits_.resize(kept + static_cast<std::size_t>(count));
    const char* const end =
        scanner_.scan(std::span<const std::uint8_t>(chunk_.data(), static_cast<std::size_t>(count)),
                      digits_.data() + kept);
    if (!end) {
        outcome_ = Outcome::BadText;
        problem_ = scanner_.problem();
        return false;
    }
    // Shrinks to the digits the scanner actually wrote.
    digits_.resize(static_cast<std::size_t>(end - digits_.data()));
    return true;
}

void HexTextWalk::endText()
{
    ended_ = true;
    digitCount_ = base_ + digits_.size();
    // An odd count leaves a digit without partner: "3E0" keeps "3E" and gives '0' as
    // unpairedDigit().
    if (digitCount_ % 2 != 0) {
        unpaired_ = digits_.back();
        digits_.pop_back();
        --digitCount_;
    }
}

void HexTextWalk::scanToEnd()
{
    if (outcome_ != Outcome::Undecodable)
        return;
    walk_.reset();
    while (!ended_) {
        // Only the count and the last digit matter from here on.
        if (digits_.size() > 1) {
            // Keeps the last digit so endText can still find an unpaired one, and moves base_ on
            // so digitCount covers every digit read.
            const std::size_t counted = digits_.size() - 1;
            base_ += counted;
            digits_.erase(0, counted);
        }
        if (!readPiece())
            return;
    }
}

} // namespace quorvel
