#include "cli/output.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

namespace quorvel::cli {

namespace {

// One buffer of the size a pipe takes at once: a listing of a few MiB goes out
// in writes of this size.
constexpr std::size_t BufferSize = std::size_t{1} << 16;

// The program's name, the start of every line it writes on standard error.
constexpr std::string_view Prefix = "quorvel-cli: ";

void writeErrorLine(std::string_view label, std::string_view text)
{
    std::string line;
    line.reserve(Prefix.size() + label.size() + text.size() + 1);
    line.append(Prefix).append(label).append(text).push_back('\n');
    std::cerr << line << std::flush;
}

} // namespace

void errorLine(std::string_view text) { writeErrorLine({}, text); }

void warningLine(std::string_view text) { writeErrorLine("warning: ", text); }

Output::Output(int descriptor)
    : descriptor_(descriptor), capacity_(BufferSize),
      buffer_(std::make_unique_for_overwrite<char[]>(BufferSize))
{
}

void Output::writeOut(const char* data, std::size_t size)
{
    while (size > 0 && error_ == 0) {
        const ssize_t count = ::write(descriptor_, data, size);
        if (count < 0) {
            if (errno != EINTR)
                error_ = errno;
            continue;
        }
        if (count == 0) { // a write that takes nothing and says nothing: give up rather than spin
            error_ = EIO;
            continue;
        }
        data += count;
        size -= static_cast<std::size_t>(count);
    }
}

bool Output::flush()
{
    writeOut(buffer_.get(), used_);
    used_ = 0;
    return error_ == 0;
}

void Output::write(std::string_view text)
{
    if (error_ != 0)
        return;
    if (used_ + text.size() > capacity_)
        flush();
    if (text.size() >= capacity_) {
        writeOut(text.data(), text.size());
        return;
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
}

void Output::write(std::span<const unsigned char> bytes)
{
    write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

char* Output::reserve(std::size_t room)
{
    if (used_ + room > capacity_) {
        flush();
        if (room > capacity_) { // a line longer than the whole buffer
            buffer_ = std::make_unique_for_overwrite<char[]>(room);
            capacity_ = room;
        }
    }
    return buffer_.get() + used_;
}

void Output::commit(char* end)
{
    // After a failure the lines still go into the buffer, to be dropped at the next flush.
    used_ = static_cast<std::size_t>(end - buffer_.get());
    if (error_ != 0)
        used_ = 0;
}

} // namespace quorvel::cli
