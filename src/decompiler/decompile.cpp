#include "decompiler/decompile.h"

#include <algorithm>

namespace quorvel {

DecompileWalk::DecompileWalk(std::string_view programText, const CommandSet& commands,
                             const EntryPointSet& entryPoints, std::size_t startDigit,
                             std::int32_t firstLineNumber)
    : text_(programText), commands_(&commands), entryPoints_(&entryPoints), offset_(startDigit),
      nextLineNumber_(firstLineNumber)
{
}

bool DecompileWalk::step(bool render)
{
    const std::size_t digits = text_.size();
    // offset_ counts digits, two a byte: the walk ends after a failure or when no whole byte is
    // left.
    if (failedByte_ != 0 || offset_ + 2 > digits)
        return false;
    const std::size_t bytesLeft = (digits - offset_) / 2;
    commands_->CheckDecodable();
    // Every window here starts with the same byte: lengths no row of that byte has are not tried.
    const unsigned lengths = commands_->LengthsStartingWith(text_.substr(offset_, 2));
    // Longest first, so the first match is the longest; capped at the bytes left so a window never
    // runs past the end.
    for (std::size_t length = std::min<std::size_t>(4, bytesLeft); length >= 1; --length) {
        if (!(lengths & (1u << (2 * length))))
            continue;
        const std::string_view window = text_.substr(offset_, 2 * length);
        const std::int32_t row = commands_->FindRow(window);
        if (row <= 0)
            continue;
        if (render)
            this->render(row, window);
        else
            command_.clear();
        line_ = {nextLineNumber_++, offset_, row, command_, window};
        offset_ += 2 * length;
        return true;
    }
    // One-based: offset 10 digits is byte 6.
    const auto byte = static_cast<std::int64_t>(offset_ / 2 + 1);
    if (!dataLines_) {
        failedByte_ = byte;
        return false;
    }
    // 0 means none yet, as bytes count from 1.
    if (firstDataByte_ == 0)
        firstDataByte_ = byte;
    ++dataBytes_;
    dataLine(render);
    return true;
}

void DecompileWalk::dataLine(bool render)
{
    const std::string_view digits = text_.substr(offset_, 2);
    command_.clear();
    if (render)
        command_.append("db ").append(digits).append("h");
    line_ = {nextLineNumber_++, offset_, 0, command_, digits};
    offset_ += 2;
}

void DecompileWalk::render(std::int32_t row, std::string_view window)
{
    commands_->RenderRow(row, window, command_);
    // A row whose word is a ROM call has its rendered text passed to the entry point set, which
    // writes back into command_.
    if (commands_->facts(row).wordUse == WordUse::RomCall)
        entryPoints_->LookupEntryPoint(command_, command_);
}

DecompileResult decompile(std::string_view programText, const CommandSet& commands,
                          const EntryPointSet& entryPoints)
{
    DecompileResult result;
    // At most one line a byte; pages of the reserve that stay unused cost nothing.
    result.lines.reserve(programText.size() / 2);
    DecompileWalk walk(programText, commands, entryPoints);
    while (walk.next()) {
        const DecodedLine& line = walk.line();
        result.lines.push_back({line.lineNumber, std::string(line.command), std::string(line.opCode)});
    }
    // A failure drops every line decoded before it, so a result holds either lines or a failed
    // byte.
    if (walk.failedByte() != 0) {
        result.failedByte = walk.failedByte();
        result.lines.clear();
    }
    return result;
}

} // namespace quorvel
