#pragma once

#include <cstddef>
#include <string>

// The one way Quorvel opens a file to read it: program files, marks files,
// sources and their includes all come through here, in the windows and in
// quorvel-cli alike.
//
// Only a regular file is read. A device (/dev/zero never ends), a FIFO (with
// no writer it blocks for good), a socket or a folder is refused before a
// byte is read, and the open itself never waits. At most `limit` bytes are
// kept: a file that is or grows larger is refused, never read to its end.
namespace quorvel {

struct FileRead {
    enum class Outcome {
        Read,       // bytes holds the whole file
        Missing,    // no such file
        Folder,     // a folder, not a file
        NotAFile,   // a device, FIFO or socket
        TooLarge,   // larger than the limit (size holds its size, 0 when it grew while read)
        CannotRead, // permission or an input/output error (error holds errno)
    };
    Outcome outcome = Outcome::CannotRead;
    std::string bytes;
    unsigned long long size = 0;
    int error = 0;

    bool ok() const { return outcome == Outcome::Read; }
};

FileRead readRegularFile(const std::string& path, std::size_t limit);

// The first half of readRegularFile, for a reader that takes the file piece
// by piece: the same checks, then a descriptor open for reading (blocking
// reads), which the caller closes. -1 when refused, with refused telling why
// as readRegularFile would; size is the file's size when it was opened.
int openRegularFile(const std::string& path, std::size_t limit, FileRead& refused);

// Why a read failed, as words after the file's name: "no such file", "it is a
// FIFO (a named pipe), not a file", "it is 9000000 bytes, larger than any
// marks file (at most 16777216 bytes are read)". `what` names the kind of
// file the caller expected, for the size message.
std::string readProblem(const FileRead& read, std::size_t limit, const std::string& what);

} // namespace quorvel
