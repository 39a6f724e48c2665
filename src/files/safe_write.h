#pragma once

// Writing a file so that nothing is lost, for every file quorvel-cli writes and
// for the window's saves (POSIX calls, no Qt):
//
// - Symbolic links along the path are followed to the name finally written,
//   and the links stay. In a folder that everyone may write to and that has
//   the sticky bit (/tmp), a link is followed only when it belongs to the
//   writer or to the folder's owner, as the kernel's fs.protected_symlinks
//   rule says (whether or not the kernel enforces it): another user's link
//   there is refused, naming the link and where it leads, so that no one can
//   plant a name that makes Quorvel overwrite a file of their choosing.
// - A regular file is written whole into a new file beside it that has no
//   name while it is written (O_TMPFILE; where the file system cannot, a
//   hidden ".qv-XXXXXX" removed on SIGINT, SIGTERM and SIGHUP), which gets the
//   old file's extended attributes (ACLs among them), mode and, where the
//   system allows, its owner and group, is flushed to the disk, and is renamed
//   over the file; then the folder is flushed too. A reader never sees half a
//   file, and a failure or a signal, even SIGKILL, leaves the old one whole.
// - A file with more than one name (a hard link) is replaced the same way:
//   the name written gets the new contents and the file's other names keep
//   the old ones, which the note says. (Copying into the shared file in place
//   would keep the names together, but a SIGKILL during the copy would tear
//   every one of them.)
// - A read-only file is refused ("is read-only"), by its mode bits, so also
//   when running as root, who may write anything.
// - A character device or a FIFO (/dev/null, /dev/stdout, a pipe made with
//   mkfifo) is written straight into, never replaced; a FIFO that nothing
//   reads from is refused rather than waited on; a folder, a block device or a
//   socket is refused with the reason.
// - A signal whose action the caller set (SIGHUP ignored under nohup, a
//   handler of its own) keeps that action during the write.

#include <cstdint>
#include <span>
#include <string>

namespace quorvel::files {

// Writes bytes to path as above. Empty on success, otherwise why not, as a
// sentence to put after "cannot write PATH: " ("no such folder: out/new",
// "is read-only", "No space left on device"). When note is given it receives
// what the user should know of a write that went through a link or left other
// names of the file behind ("written to games/real.8xp, where the link leads");
// empty when there is nothing to say.
std::string writeFileSafely(const std::string& path, std::span<const std::uint8_t> bytes,
                            std::string* note = nullptr);

// The same in steps, for a writer that makes its contents piece by piece and
// for tests that end the process half way. Only one may be open at a time in
// a process (the signal handlers remove one temporary file).
class SafeFile {
public:
    SafeFile() = default;
    ~SafeFile(); // abandons an unfinished write: the temporary file goes, the target is untouched
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Finds out what path is and opens what will be written: the temporary
    // file, or the device or FIFO itself. False after problem() says why.
    bool open(const std::string& path);
    bool write(std::span<const std::uint8_t> bytes);
    // Flushes and puts the contents in place. False after problem() says why;
    // the target then holds what it held before (but for a device or FIFO,
    // which problem() says).
    bool commit();

    const std::string& problem() const { return problem_; }
    // What the user should know of the write, from open() on: see writeFileSafely.
    const std::string& note() const { return note_; }
    // The name finally written, every link resolved.
    const std::string& target() const { return target_; }
    // The temporary file's path while it has one, else empty (a file being
    // written with O_TMPFILE has none until it is put in place).
    const std::string& temporaryPath() const { return temporary_; }

private:
    enum class Mode { None, Replace, Direct };

    bool fail(std::string problem);
    bool failErrno(int error);
    void discard();

    Mode mode_ = Mode::None;
    int descriptor_ = -1;
    bool unnamed_ = false;  // O_TMPFILE: the temporary file has no name yet
    std::string target_;    // the final target, symbolic links resolved
    std::string temporary_;
    std::string problem_;
    std::string note_;
};

} // namespace quorvel::files
