#pragma once

// Writing a file so that nothing is lost, for every file quorvel-cli writes and
// for the window's saves (POSIX calls, no Qt):
//
// - A symbolic link is followed to its final target, which is written; the link stays.
// - A regular file is written whole into a hidden temporary file beside it
//   (".qv-XXXXXX": short, so that the longest file name still has room), which
//   gets the old file's mode and, where the system allows, its owner and group,
//   is flushed to the disk, and is renamed over the file; then the folder is
//   flushed too. A reader never sees half a file, and a failure leaves the old one.
// - A file with more than one name (a hard link) keeps them all: the new
//   contents are first made whole in the temporary file, as above, then the
//   file is given room for them (so that a full disk is found before anything
//   is overwritten) and copied over in place, and the temporary file removed.
//   Renaming would leave the other names holding the old contents.
// - A read-only file is refused ("is read-only"), by its mode bits, so also
//   when running as root, who may write anything.
// - A character device or a FIFO (/dev/null, /dev/stdout, a pipe made with
//   mkfifo) is written straight into, never replaced; a folder, a block device
//   or a socket is refused with the reason.
// - While the temporary file exists, SIGINT, SIGTERM and SIGHUP remove it
//   before the process ends as the signal says.

#include <cstdint>
#include <span>
#include <string>

namespace quorvel::files {

// Writes bytes to path as above. Empty on success, otherwise why not, as a
// sentence to put after "cannot write PATH: " ("no such folder: out/new",
// "is read-only", "No space left on device").
std::string writeFileSafely(const std::string& path, std::span<const std::uint8_t> bytes);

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
    // file, or the device or FIFO itself (which may wait for a reader). False
    // after problem() says why.
    bool open(const std::string& path);
    bool write(std::span<const std::uint8_t> bytes);
    // Flushes and puts the contents in place. False after problem() says why;
    // the target then holds what it held before (but for a device or FIFO, or
    // a hard link whose copy failed half way, which problem() says).
    bool commit();

    const std::string& problem() const { return problem_; }
    // The temporary file's path while one exists, else empty.
    const std::string& temporaryPath() const { return temporary_; }

private:
    enum class Mode { None, Replace, CopyInPlace, Direct };

    bool fail(std::string problem);
    bool failErrno(int error);
    void discard();

    Mode mode_ = Mode::None;
    int descriptor_ = -1;
    std::string target_;    // the final target, symbolic links resolved
    std::string temporary_;
    std::size_t size_ = 0;
    std::string problem_;
};

} // namespace quorvel::files
