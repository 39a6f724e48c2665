#include "app/cli_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::cli {

namespace {

constexpr int ExitBadFile = 1;
constexpr int ExitCannotRead = 2;

ProgramInput failed(int status)
{
    ProgramInput input;
    input.exitStatus = status;
    return input;
}

std::string reason(int error)
{
    switch (error) {
    case ENOENT:
        return "no such file";
    case EISDIR:
        return "it is a folder";
    case EACCES:
    case EPERM:
        return "permission denied";
    default:
        return std::strerror(error);
    }
}

// Reads at most limit + 1 bytes, so that a stream longer than any program is
// recognised without holding all of it. False, with errno set, on a read error.
bool readBounded(int descriptor, std::size_t limit, std::string& bytes)
{
    char buffer[65536];
    while (bytes.size() <= limit) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
}

} // namespace

std::string printable(std::string_view text)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string shown;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            shown.push_back(c);
        else
            shown += std::string("<") + Digits[byte >> 4] + Digits[byte & 0x0F] + "h>";
    }
    return shown;
}

ProgramInput readProgramInput(const std::string& source, files::HexTextRule rule)
{
    const bool standardInput = source == "-";
    const std::string shownName = standardInput ? std::string("standard input") : printable(source);
    std::string bytes;
    if (standardInput) {
        if (!readBounded(STDIN_FILENO, files::MaxFileSize, bytes)) {
            std::cerr << "quorvel-cli: cannot read standard input: " << reason(errno) << '\n';
            return failed(ExitCannotRead);
        }
    } else {
        const int descriptor = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            std::cerr << "quorvel-cli: cannot read " << shownName << ": " << reason(errno) << '\n';
            return failed(ExitCannotRead);
        }
        struct stat status {};
        bool readable = ::fstat(descriptor, &status) == 0;
        int error = errno;
        if (readable && S_ISDIR(status.st_mode)) {
            readable = false;
            error = EISDIR;
        }
        // A regular file's size is known before reading: a file too large to
        // be a program is refused without reading it.
        const bool tooLarge = readable && S_ISREG(status.st_mode) &&
                              static_cast<std::uintmax_t>(status.st_size) > files::MaxFileSize;
        if (readable && !tooLarge) {
            // Room for the whole file at once: growing by doubling would hold
            // two copies of a large program at the peak.
            if (S_ISREG(status.st_mode))
                bytes.reserve(static_cast<std::size_t>(status.st_size) + 1);
            readable = readBounded(descriptor, files::MaxFileSize, bytes);
            error = errno;
        }
        ::close(descriptor);
        if (!readable) {
            std::cerr << "quorvel-cli: cannot read " << shownName << ": " << reason(error) << '\n';
            return failed(ExitCannotRead);
        }
        if (tooLarge) {
            std::cerr << "quorvel-cli: " << shownName << ": is " << status.st_size
                      << " bytes, larger than any calculator program (at most "
                      << files::MaxFileSize << " bytes are read)\n";
            return failed(ExitBadFile);
        }
    }

    if (bytes.size() > files::MaxFileSize) { // a stream, cut off once past the limit
        std::cerr << "quorvel-cli: " << shownName << ": is larger than any calculator program (more than "
                  << files::MaxFileSize << " bytes)\n";
        return failed(ExitBadFile);
    }
    files::ReadResult result = files::readProgram(bytes, rule);
    if (!result.ok()) {
        std::cerr << "quorvel-cli: " << shownName << ": " << result.problem << '\n';
        return failed(ExitBadFile);
    }
    // Notes on standard input read as they always have ("quorvel-cli: the last
    // digit, 7, ..."); a file's name their source.
    for (const std::string& note : result.program.notes)
        std::cerr << "quorvel-cli: " << (standardInput ? "" : shownName + ": ") << note << '\n';
    ProgramInput input;
    input.program = std::move(result.program);
    return input;
}

} // namespace quorvel::cli
