#include "core/file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

FileRead failure(FileRead::Outcome outcome, int error = 0)
{
    FileRead read;
    read.outcome = outcome;
    read.error = error;
    return read;
}

// Closes the descriptor whatever path the read takes.
struct Descriptor {
    int value;
    ~Descriptor()
    {
        if (value >= 0)
            ::close(value);
    }
};

const char* kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO (a named pipe)";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

} // namespace

int openRegularFile(const std::string& path, std::size_t limit, FileRead& refused)
{
    // O_NONBLOCK: opening a FIFO without a writer returns at once instead of
    // waiting for one; the descriptor is refused below before any read.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.value < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            refused = failure(FileRead::Outcome::Missing, error);
        else if (error == EISDIR)
            refused = failure(FileRead::Outcome::Folder, error);
        else
            refused = failure(FileRead::Outcome::CannotRead, error);
        return -1;
    }
    struct stat status {};
    if (::fstat(file.value, &status) != 0) {
        refused = failure(FileRead::Outcome::CannotRead, errno);
        return -1;
    }
    if (S_ISDIR(status.st_mode)) {
        refused = failure(FileRead::Outcome::Folder, EISDIR);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        refused = failure(FileRead::Outcome::NotAFile);
        refused.size = status.st_mode; // kept for the message: which kind of thing it is
        return -1;
    }
    if (static_cast<unsigned long long>(status.st_size) > limit) {
        refused = failure(FileRead::Outcome::TooLarge);
        refused.size = static_cast<unsigned long long>(status.st_size);
        return -1;
    }
    // A regular file never blocks; the flag goes so reads behave as usual.
    ::fcntl(file.value, F_SETFL, ::fcntl(file.value, F_GETFL) & ~O_NONBLOCK);
    refused = {};
    refused.outcome = FileRead::Outcome::Read;
    refused.size = static_cast<unsigned long long>(status.st_size);
    return std::exchange(file.value, -1);
}

FileRead readRegularFile(const std::string& path, std::size_t limit)
{
    FileRead read;
    const Descriptor file{openRegularFile(path, limit, read)};
    if (file.value < 0)
        return read;

    // Room for the size seen plus one byte, to notice a file that grew.
    read.bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(read.size), limit) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == read.bytes.size()) {
            if (used > limit)
                break;
            read.bytes.resize(std::min(limit + 1, std::max<std::size_t>(used * 2, 4096)));
        }
        const ssize_t count = ::read(file.value, read.bytes.data() + used, read.bytes.size() - used);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failure(FileRead::Outcome::CannotRead, errno);
        }
        used += static_cast<std::size_t>(count);
    }
    if (used > limit) {
        // It grew while being read: its size is not known, only that it is too large.
        return failure(FileRead::Outcome::TooLarge);
    }
    read.bytes.resize(used);
    read.size = used;
    return read;
}

std::string readProblem(const FileRead& read, std::size_t limit, const std::string& what)
{
    switch (read.outcome) {
    case FileRead::Outcome::Read:
        return {};
    case FileRead::Outcome::Missing:
        return "no such file";
    case FileRead::Outcome::Folder:
        return "it is a folder";
    case FileRead::Outcome::NotAFile:
        return std::string("it is ") + kindOf(static_cast<mode_t>(read.size)) + ", not a file; only files are read";
    case FileRead::Outcome::TooLarge:
        return "it is " + (read.size != 0 ? std::to_string(read.size) : "more than " + std::to_string(limit)) +
               " bytes, larger than any " + what + " (at most " + std::to_string(limit) + " bytes are read)";
    case FileRead::Outcome::CannotRead:
        if (read.error == EACCES || read.error == EPERM)
            return "permission denied";
        return std::strerror(read.error);
    }
    return {};
}

} // namespace quorvel
