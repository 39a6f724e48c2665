#include "files/safe_write.h"

#include "core/text.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
bool handlerInstalled[std::size(CleanupSignals)];

extern "C" void removeTemporaryAndDie(int signal)
{
    if (temporaryPending)
        ::unlink(pendingTemporary);
    temporaryPending = 0;
    // End as the signal says: the handler was installed only over the default action.
    for (std::size_t i = 0; i < std::size(CleanupSignals); ++i)
        if (CleanupSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    ::raise(signal);
}

// The signals the cleanup handles, blocked while a temporary file gets or
// loses its name, so that none can end the process between the two.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : CleanupSignals)
            sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// Called with the signals held. Only a signal left at its default action
// gets the handler: one the caller ignores (SIGHUP under nohup) stays
// ignored, and one the caller handles stays the caller's.
void watchTemporary(const std::string& path)
{
    std::memcpy(pendingTemporary, path.c_str(), path.size() + 1);
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    for (int signal : CleanupSignals)
        sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < std::size(CleanupSignals); ++i) {
        handlerInstalled[i] = false;
        if (::sigaction(CleanupSignals[i], nullptr, &previousActions[i]) != 0)
            continue;
        if ((previousActions[i].sa_flags & SA_SIGINFO) == 0 && previousActions[i].sa_handler == SIG_DFL)
            handlerInstalled[i] = ::sigaction(CleanupSignals[i], &action, nullptr) == 0;
    }
    temporaryPending = 1;
}

void stopWatchingTemporary()
{
    if (!temporaryPending)
        return;
    temporaryPending = 0;
    for (std::size_t i = 0; i < std::size(CleanupSignals); ++i)
        if (handlerInstalled[i])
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

// A link's text as a message shows it: control characters as <NNh>.
std::string shown(std::string_view text)
{
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            out += "<" + hexByteDigits(byte) + "h>";
        else
            out.push_back(c);
    }
    return out;
}

// A path walked one name at a time: its names so far, each a real folder
// (no link among them), so that ".." after them is their parent.
class WalkedPath {
public:
    explicit WalkedPath(bool absolute) : absolute_(absolute) {}

    void restart() // a link to an absolute path
    {
        names_.clear();
        absolute_ = true;
    }
    void enter(const std::string& name) { names_.push_back(name); }
    void leave()
    {
        if (!names_.empty() && names_.back() != "..")
            names_.pop_back();
        else if (!absolute_)
            names_.push_back("..");
    }
    std::string path() const
    {
        std::string joined = absolute_ ? "/" : "";
        for (std::size_t i = 0; i < names_.size(); ++i)
            joined += (i == 0 ? "" : "/") + names_[i];
        return joined.empty() ? "." : joined;
    }
    std::string with(const std::string& name) const
    {
        const std::string folder = path();
        if (folder == ".")
            return name;
        return folder.back() == '/' ? folder + name : folder + "/" + name;
    }

private:
    bool absolute_;
    std::vector<std::string> names_;
};

void pushNames(std::deque<std::string>& pending, std::string_view path)
{
    // In front of what is still to walk, in their order.
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start && path.substr(start, end - start) != ".")
            names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    pending.insert(pending.begin(), names.begin(), names.end());
}

struct Resolved {
    std::string path;    // the name to write, with no link along it
    std::string problem; // why not, when it is refused
    std::string fileLink; // the first link met in the file's own place, not along its folders
};

// path with every symbolic link along it followed, where following it is
// safe: in a sticky folder that everyone may write to, only a link of the
// writer's own or of the folder's owner.
Resolved resolveForWriting(const std::string& path)
{
    Resolved resolved;
    std::deque<std::string> pending;
    pushNames(pending, path);
    WalkedPath walked(path.starts_with('/'));
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        if (name == "..") {
            walked.leave();
            continue;
        }
        const bool last = pending.empty();
        const std::string candidate = walked.with(name);
        struct stat status {};
        if (::lstat(candidate.c_str(), &status) != 0) {
            const int error = errno;
            if (error == ENOENT && last) {
                walked.enter(name); // a new file
                break;
            }
            resolved.problem = error == ENOENT ? "no such folder: " + shown(candidate)
                                               : shown(candidate) + ": " + std::strerror(error);
            return resolved;
        }
        if (!S_ISLNK(status.st_mode)) {
            if (!last && !S_ISDIR(status.st_mode)) {
                resolved.problem = shown(candidate) + " is not a folder";
                return resolved;
            }
            walked.enter(name);
            continue;
        }
        if (++links > 40) {
            resolved.problem = std::strerror(ELOOP);
            return resolved;
        }
        char text[PATH_MAX + 1];
        const ssize_t length = ::readlink(candidate.c_str(), text, PATH_MAX);
        if (length <= 0) {
            resolved.problem = shown(candidate) + ": " + std::strerror(length < 0 ? errno : ENOENT);
            return resolved;
        }
        const std::string_view to(text, static_cast<std::size_t>(length));
        const std::string folder = walked.path();
        struct stat folderStatus {};
        if (::stat(folder.c_str(), &folderStatus) != 0) {
            resolved.problem = shown(folder) + ": " + std::strerror(errno);
            return resolved;
        }
        const bool shared = (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
        if (shared && status.st_uid != ::geteuid() && status.st_uid != folderStatus.st_uid) {
            resolved.problem = "the link " + shown(candidate) + " leads to " + shown(to) +
                               ", and it belongs to another user (uid " + std::to_string(status.st_uid) + ") in " +
                               shown(folder) +
                               ", a folder everyone may write to: a link there is followed only when it is the "
                               "writer's or the folder owner's, so nothing was written";
            return resolved;
        }
        if (last && resolved.fileLink.empty())
            resolved.fileLink = candidate;
        if (to.starts_with('/'))
            walked.restart();
        pushNames(pending, to);
    }
    resolved.path = walked.path();
    return resolved;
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

// Copies the old file's extended attributes (user attributes, POSIX ACLs)
// to the new one. Those the writer may not set (another user's security
// labels) are named in the answer; empty when all were kept.
std::string copyExtendedAttributes(const std::string& from, int to)
{
    std::vector<char> names(4096);
    ssize_t length = ::llistxattr(from.c_str(), names.data(), names.size());
    if (length < 0 && errno == ERANGE) {
        length = ::llistxattr(from.c_str(), nullptr, 0);
        if (length > 0) {
            names.resize(static_cast<std::size_t>(length));
            length = ::llistxattr(from.c_str(), names.data(), names.size());
        }
    }
    if (length <= 0)
        return {}; // none, or a file system without them
    std::string lost;
    std::vector<char> value(4096);
    for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        ssize_t size = ::lgetxattr(from.c_str(), name.c_str(), value.data(), value.size());
        if (size < 0 && errno == ERANGE) {
            size = ::lgetxattr(from.c_str(), name.c_str(), nullptr, 0);
            if (size > 0) {
                value.resize(static_cast<std::size_t>(size));
                size = ::lgetxattr(from.c_str(), name.c_str(), value.data(), value.size());
            }
        }
        if (size < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0)
            lost += (lost.empty() ? "" : ", ") + shown(name);
    }
    return lost;
}

// A name for a file written with O_TMPFILE, given just before it replaces the
// target, with the signals held. False with errno set when none can be given.
bool nameTemporary(int descriptor, const std::string& folder, std::string& name)
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string handle = "/proc/self/fd/" + std::to_string(descriptor);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6] = {};
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return false;
        name = folder + "/.qv-";
        for (unsigned char byte : random)
            name.push_back(Letters[byte % (sizeof Letters - 1)]);
        if (::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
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
        const SignalsHeld held;
        ::unlink(temporary_.c_str());
        stopWatchingTemporary();
        temporary_.clear();
    }
    unnamed_ = false;
    mode_ = Mode::None;
}

bool SafeFile::open(const std::string& path)
{
    discard();
    problem_.clear();
    note_.clear();
    if (path.empty())
        return fail("no file name given");
    const Resolved resolved = resolveForWriting(path);
    if (!resolved.problem.empty())
        return fail(resolved.problem);
    target_ = resolved.path;
    if (!resolved.fileLink.empty())
        note_ = shown(resolved.fileLink) + " is a link: written to " + shown(target_) + ", where it leads";

    // The last name is no link (it was resolved above); should it have become
    // one since, it is replaced by the rename below, never followed.
    struct stat status {};
    const bool exists = ::lstat(target_.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return failErrno(errno);
    const std::string folder = folderOf(target_);
    if (!exists) {
        struct stat folderStatus {};
        if (::stat(folder.c_str(), &folderStatus) != 0)
            return fail("no such folder: " + shown(folder));
        if (!S_ISDIR(folderStatus.st_mode))
            return fail(shown(folder) + " is not a folder");
    } else if (S_ISDIR(status.st_mode)) {
        return fail("it is a folder");
    } else if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
        // Written into, never replaced: a device stays a device, a pipe a
        // pipe. Opened without waiting: a FIFO that nothing reads from would
        // hold the writer for good.
        descriptor_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor_ < 0) {
            if (errno == ENXIO && S_ISFIFO(status.st_mode))
                return fail("it is a FIFO (a named pipe) that nothing reads from");
            return failErrno(errno);
        }
        ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK);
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

    // Nameless while it is written, where the file system and /proc allow
    // it: a process ended by any signal, SIGKILL too, leaves nothing behind.
    descriptor_ = ::access("/proc/self/fd", X_OK) == 0
                      ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)
                      : -1;
    unnamed_ = descriptor_ >= 0;
    if (!unnamed_) {
        const std::string pattern = folder + "/.qv-XXXXXX";
        if (pattern.size() > PATH_MAX)
            return failErrno(ENAMETOOLONG);
        // The cleanup is in place before the file exists: no signal can come between.
        const SignalsHeld held;
        temporary_ = pattern;
        descriptor_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
        if (descriptor_ < 0) {
            const int error = errno;
            temporary_.clear();
            return failErrno(error);
        }
        watchTemporary(temporary_);
    }
    if (exists) {
        // The old file's owner where the system allows it (root; a group of
        // one's own), its extended attributes, then its mode (after: changing
        // the owner may clear set-id bits, and an ACL sets the group bits).
        if (::fchown(descriptor_, status.st_uid, status.st_gid) != 0)
            (void)::fchown(descriptor_, static_cast<uid_t>(-1), status.st_gid);
        if (const std::string lost = copyExtendedAttributes(target_, descriptor_); !lost.empty())
            note_ += (note_.empty() ? "" : "; ") + std::string("extended attributes not kept: ") + lost;
        if (::fchmod(descriptor_, status.st_mode & 07777) != 0)
            return failErrno(errno);
        if (status.st_nlink > 1)
            note_ += (note_.empty() ? "" : "; ") + shown(target_) + " had " + std::to_string(status.st_nlink) +
                     " names: this one now holds the new contents, the others keep the old";
    } else {
        // A new file gets the permissions a new file gets.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(descriptor_, 0666 & ~mask) != 0)
            return failErrno(errno);
    }
    mode_ = Mode::Replace;
    return true;
}

bool SafeFile::write(std::span<const std::uint8_t> bytes)
{
    if (mode_ == Mode::None)
        return false;
    if (!writeAll(descriptor_, bytes.data(), bytes.size()))
        return failErrno(errno);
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
    {
        // Named and renamed with the signals held: a name given is a name put in place.
        const SignalsHeld held;
        if (unnamed_) {
            std::string name;
            if (!nameTemporary(descriptor_, folderOf(target_), name))
                return failErrno(errno);
            temporary_ = std::move(name);
            watchTemporary(temporary_);
            unnamed_ = false;
        }
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            return failErrno(errno);
        stopWatchingTemporary();
        temporary_.clear();
    }
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    mode_ = Mode::None;
    syncFolder(folderOf(target_));
    // The contents were flushed before the rename; a late error of close
    // changes nothing that is on the disk.
    (void)closed;
    return true;
}

std::string writeFileSafely(const std::string& path, std::span<const std::uint8_t> bytes, std::string* note)
{
    SafeFile file;
    const bool written = file.open(path) && file.write(bytes) && file.commit();
    if (note)
        *note = written ? file.note() : std::string();
    return written ? std::string() : file.problem();
}

} // namespace quorvel::files
