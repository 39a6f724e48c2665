#include "files/safe_write.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::files {

namespace {

// ---- Removing the temporary file when a signal ends the process ----

// The path is kept in a static buffer so that the handler only reads memory
// and calls unlink(), both safe in a signal handler.
char pendingTemporary[PATH_MAX + 1];
volatile std::sig_atomic_t temporaryPending = 0;

constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousActions[std::size(CleanupSignals)];

extern "C" void removeTemporaryAndDie(int signal)
{
    if (temporaryPending)
        ::unlink(pendingTemporary);
    temporaryPending = 0;
    // End as the signal says, with the action there was before (the default, usually).
    for (std::size_t i = 0; i < std::size(CleanupSignals); ++i)
        if (CleanupSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    ::raise(signal);
}

void watchTemporary(const std::string& path)
{
    if (path.size() > PATH_MAX)
        return;
    std::memcpy(pendingTemporary, path.c_str(), path.size() + 1);
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    for (int signal : CleanupSignals)
        sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < std::size(CleanupSignals); ++i)
        ::sigaction(CleanupSignals[i], &action, &previousActions[i]);
    temporaryPending = 1;
}

void stopWatchingTemporary()
{
    if (!temporaryPending)
        return;
    temporaryPending = 0;
    for (std::size_t i = 0; i < std::size(CleanupSignals); ++i)
        ::sigaction(CleanupSignals[i], &previousActions[i], nullptr);
}

// ---- Paths ----

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// path with every symbolic link along the chain at its end followed, to the
// name that is finally written (which need not exist yet). Empty, with errno
// set, when the chain loops or a link cannot be read.
std::string finalTarget(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path; // not there (yet), or no link: this is the target
        char link[PATH_MAX + 1];
        const ssize_t length = ::readlink(path.c_str(), link, PATH_MAX);
        if (length < 0)
            return {};
        const std::string_view to(link, static_cast<std::size_t>(length));
        path = to.starts_with('/') ? std::string(to) : folderOf(path) + "/" + std::string(to);
    }
    errno = ELOOP;
    return {};
}

bool writeAll(int descriptor, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t count = ::write(descriptor, data, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            if (count == 0)
                errno = EIO;
            return false;
        }
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

void syncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor); // some file systems cannot; the rename itself is done
    ::close(descriptor);
}

} // namespace

SafeFile::~SafeFile()
{
    discard();
}

bool SafeFile::fail(std::string problem)
{
    discard();
    problem_ = std::move(problem);
    return false;
}

bool SafeFile::failErrno(int error)
{
    return fail(std::strerror(error));
}

void SafeFile::discard()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        stopWatchingTemporary();
        temporary_.clear();
    }
    mode_ = Mode::None;
}

bool SafeFile::open(const std::string& path)
{
    discard();
    problem_.clear();
    size_ = 0;
    if (path.empty())
        return fail("no file name given");
    target_ = finalTarget(path);
    if (target_.empty())
        return failErrno(errno);

    struct stat status {};
    const bool exists = ::stat(target_.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return failErrno(errno);
    const std::string folder = folderOf(target_);
    if (!exists) {
        struct stat folderStatus {};
        if (::stat(folder.c_str(), &folderStatus) != 0)
            return fail("no such folder: " + folder);
        if (!S_ISDIR(folderStatus.st_mode))
            return fail(folder + " is not a folder");
    } else if (S_ISDIR(status.st_mode)) {
        return fail("it is a folder");
    } else if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
        // Written into, never replaced: a device stays a device, a pipe a pipe.
        descriptor_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (descriptor_ < 0)
            return failErrno(errno);
        mode_ = Mode::Direct;
        return true;
    } else if (!S_ISREG(status.st_mode)) {
        return fail(S_ISBLK(status.st_mode) ? "it is a block device, not a file"
                                            : "it is not a regular file, a device or a FIFO");
    } else if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return fail("is read-only");
    } else if (::access(target_.c_str(), W_OK) != 0) {
        return failErrno(errno);
    }

    temporary_ = folder + "/.qv-XXXXXX";
    descriptor_ = ::mkstemp(temporary_.data());
    if (descriptor_ < 0) {
        const int error = errno;
        temporary_.clear();
        return failErrno(error);
    }
    watchTemporary(temporary_);
    if (exists) {
        // The old file's owner where the system allows it (root; a group of
        // one's own), then its mode (after: changing the owner may clear set-id bits).
        if (::fchown(descriptor_, status.st_uid, status.st_gid) != 0)
            (void)::fchown(descriptor_, static_cast<uid_t>(-1), status.st_gid);
        if (::fchmod(descriptor_, status.st_mode & 07777) != 0)
            return failErrno(errno);
        mode_ = status.st_nlink > 1 ? Mode::CopyInPlace : Mode::Replace;
    } else {
        // mkstemp makes the file private; give it the permissions a new file gets.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(descriptor_, 0666 & ~mask) != 0)
            return failErrno(errno);
        mode_ = Mode::Replace;
    }
    return true;
}

bool SafeFile::write(std::span<const std::uint8_t> bytes)
{
    if (mode_ == Mode::None)
        return false;
    if (!writeAll(descriptor_, bytes.data(), bytes.size()))
        return failErrno(errno);
    size_ += bytes.size();
    return true;
}

bool SafeFile::commit()
{
    if (mode_ == Mode::None)
        return false;
    if (mode_ == Mode::Direct) {
        const int closed = ::close(descriptor_);
        descriptor_ = -1;
        mode_ = Mode::None;
        return closed == 0 || errno == EINTR || fail(std::strerror(errno));
    }
    if (::fsync(descriptor_) != 0)
        return failErrno(errno);

    if (mode_ == Mode::Replace) {
        if (::close(descriptor_) != 0) {
            descriptor_ = -1;
            return failErrno(errno);
        }
        descriptor_ = -1;
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            return failErrno(errno);
        stopWatchingTemporary();
        temporary_.clear();
        mode_ = Mode::None;
        syncFolder(folderOf(target_));
        return true;
    }

    // A hard link: the contents are whole and on the disk beside it; now copy
    // them into the file itself, after making room for them.
    const int target = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (target < 0)
        return failErrno(errno);
    const auto size = static_cast<off_t>(size_);
    int error = size > 0 ? ::posix_fallocate(target, 0, size) : 0;
    if (error == EOPNOTSUPP || error == EINVAL)
        error = 0; // a file system without it: the copy finds a full disk itself
    if (error != 0) {
        ::close(target);
        return failErrno(error);
    }
    bool copied = ::lseek(descriptor_, 0, SEEK_SET) == 0;
    std::uint8_t buffer[1 << 14];
    for (std::size_t done = 0; copied && done < size_;) {
        const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        copied = count > 0 && writeAll(target, buffer, static_cast<std::size_t>(count));
        done += static_cast<std::size_t>(std::max<ssize_t>(count, 0));
    }
    copied = copied && ::ftruncate(target, size) == 0 && ::fsync(target) == 0;
    error = errno;
    if (::close(target) != 0 && copied) {
        copied = false;
        error = errno;
    }
    if (!copied)
        return fail(std::string(std::strerror(error)) + " (while copying into the file in place, to keep its other names: "
                    "it may be incomplete)");
    discard();
    return true;
}

std::string writeFileSafely(const std::string& path, std::span<const std::uint8_t> bytes)
{
    SafeFile file;
    if (file.open(path) && file.write(bytes) && file.commit())
        return {};
    return file.problem();
}

} // namespace quorvel::files
