#include "cli/cli_input.h"

#include "cli/output.h"
#include "core/file_read.h"
#include "core/text.h"
#include "files/calculator_file.h"
#include "files/program_open.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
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

// A read error in the words every reader of files uses.
std::string reason(int error)
{
    FileRead read;
    read.outcome = error == EISDIR   ? FileRead::Outcome::Folder
                   : error == ENOENT ? FileRead::Outcome::Missing
                                     : FileRead::Outcome::CannotRead;
    read.error = error;
    return readProblem(read, 0, {});
}

// Reads at most limit + 1 bytes, so that a stream longer than any program is
// recognised without holding all of it. False, with errno set, on a read error.
bool readBounded(int descriptor, std::size_t limit, std::string& bytes)
{
    // Straight into the string: a 64 KiB buffer on the stack meant sixteen more
    // fresh pages, each a page fault, for a program of any size.
    if (bytes.capacity() == 0) // a stream: a file comes with room for its size
        bytes.reserve(std::min<std::size_t>(limit + 1, 1 << 16));
    while (bytes.size() <= limit) {
        if (bytes.size() == bytes.capacity())
            bytes.reserve(std::min(limit + 1, 2 * bytes.capacity()));
        const std::size_t used = bytes.size();
        bytes.resize(std::min(bytes.capacity(), limit + 1));
        const ssize_t count = ::read(descriptor, bytes.data() + used, bytes.size() - used);
        bytes.resize(used + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        if (count == 0)
            return true;
        if (count < 0 && errno != EINTR)
            return false;
    }
    return true;
}

// For input read past files::MaxFileSize, whose size was not known (or not
// that) before it was read.
void reportGrownTooLarge(const std::string& shownName)
{
    errorLine(shownName + ": " + files::grownTooLargeProblem(files::MaxFileSize));
}

} // namespace

std::string printable(std::string_view text)
{
    std::string shown;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            shown.push_back(c);
        else
            shown += "<" + hexByteDigits(byte) + "h>";
    }
    return shown;
}

namespace {

// A file opened to be read: a descriptor, or the status to exit with after
// the message saying why not (a device, a FIFO, a folder, a file larger than
// any program).
struct OpenedFile {
    int descriptor = -1;
    std::uintmax_t size = 0; // when it was opened
    int exitStatus = 0;
};

OpenedFile openChecked(const std::string& source, const std::string& shownName)
{
    // Only a regular file, whose size is known before reading: anything else,
    // and a file too large to be a program, is refused without a byte read.
    OpenedFile opened;
    FileRead refused;
    opened.descriptor = openRegularFile(source, files::MaxFileSize, refused);
    if (opened.descriptor >= 0) {
        opened.size = refused.size;
        return opened;
    }
    errorLine("cannot read " + shownName + ": " + files::openingProblem(refused, files::MaxFileSize));
    opened.exitStatus = refused.outcome == FileRead::Outcome::TooLarge ? ExitBadFile : ExitCannotRead;
    return opened;
}

// The rest of an opened file, whole; closes it. Nothing, after a message, when it cannot be read.
std::optional<std::string> readWhole(OpenedFile& opened, const std::string& shownName)
{
    std::string bytes;
    // Room for the whole file at once: growing by doubling would hold two
    // copies of a large program at the peak.
    bytes.reserve(static_cast<std::size_t>(opened.size) + 1);
    const bool readable = readBounded(opened.descriptor, files::MaxFileSize, bytes);
    const int error = errno;
    ::close(opened.descriptor);
    opened.descriptor = -1;
    if (!readable) {
        errorLine("cannot read " + shownName + ": " + reason(error));
        return std::nullopt;
    }
    return bytes;
}

// The program in the bytes of a whole input, after the messages and notes.
ProgramInput programFrom(const std::string& bytes, const std::string& shownName, bool standardInput,
                         files::HexTextRule rule, std::string_view variableName = {})
{
    files::ProgramOpening opening;
    opening.rule = rule;
    opening.variableName = variableName;
    opening.limit = files::MaxFileSize;
    files::OpenedProgram opened = files::openProgram(bytes, opening);
    if (opened.refusal == files::OpenedProgram::Refusal::WithoutNames)
        opened.problem += "; --var picks a program of a TI-83 Plus file";
    if (!opened.ok()) {
        errorLine(shownName + ": " + opened.problem);
        return failed(ExitBadFile);
    }
    files::Program& program = opened.document.program;
    // Notes on standard input read as they always have (the program's name,
    // then "the last digit, 7, ..."); a file's name their source.
    for (const std::string& note : program.notes)
        errorLine((standardInput ? "" : shownName + ": ") + note);
    ProgramInput input;
    input.program = std::move(program);
    input.shownName = shownName;
    return input;
}

ProgramInput readStandardInput(files::HexTextRule rule, std::string_view variableName = {})
{
    const std::string shownName = "standard input";
    std::string bytes;
    if (!readBounded(STDIN_FILENO, files::MaxFileSize, bytes)) {
        const std::string why = reason(errno);
        errorLine("cannot read " + shownName + ": " + why);
        return failed(ExitCannotRead);
    }
    return programFrom(bytes, shownName, true, rule, variableName);
}

} // namespace

ProgramInput readProgramInput(const std::string& source, files::HexTextRule rule, std::string_view variableName)
{
    if (source == "-")
        return readStandardInput(rule, variableName);
    const std::string shownName = printable(source);
    OpenedFile opened = openChecked(source, shownName);
    if (opened.descriptor < 0)
        return failed(opened.exitStatus);
    const std::optional<std::string> bytes = readWhole(opened, shownName);
    if (!bytes)
        return failed(ExitCannotRead);
    return programFrom(*bytes, shownName, false, rule, variableName);
}

ListingInput openListingInput(const std::string& source)
{
    ListingInput input;
    if (source == "-") {
        input.whole = readStandardInput(files::HexTextRule::AsTyped);
        return input;
    }
    const std::string shownName = printable(source);
    OpenedFile opened = openChecked(source, shownName);
    if (opened.descriptor < 0) {
        input.whole = failed(opened.exitStatus);
        return input;
    }
    // A file no larger than a calculator file is read whole: walking it twice
    // in memory costs less than reading it twice, and holds about as much as
    // the chunks would.
    if (opened.size > files::MaxCalculatorFileSize) {
        std::uint8_t start[4] = {};
        const ssize_t count = ::pread(opened.descriptor, start, sizeof start, 0);
        if (count < 0) {
            const std::string why = reason(errno);
            errorLine("cannot read " + shownName + ": " + why);
            ::close(opened.descriptor);
            input.whole = failed(ExitCannotRead);
            return input;
        }
        const std::span read(start, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        if (!files::isCalculatorFile(read) && !files::isAssembledProgram(read)) {
            input.file = StreamedFile(opened.descriptor, shownName);
            return input;
        }
    }
    const std::optional<std::string> bytes = readWhole(opened, shownName);
    input.whole = bytes ? programFrom(*bytes, shownName, false, files::HexTextRule::AsTyped)
                        : failed(ExitCannotRead);
    return input;
}

StreamedFile::StreamedFile(int descriptor, std::string shownName)
    : descriptor_(descriptor), shownName_(std::move(shownName))
{
}

StreamedFile::StreamedFile(StreamedFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), shownName_(std::move(other.shownName_)),
      readSoFar_(other.readSoFar_), exitStatus_(other.exitStatus_)
{
}

StreamedFile& StreamedFile::operator=(StreamedFile&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        shownName_ = std::move(other.shownName_);
        readSoFar_ = other.readSoFar_;
        exitStatus_ = other.exitStatus_;
    }
    return *this;
}

StreamedFile::~StreamedFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool StreamedFile::rewind()
{
    readSoFar_ = 0;
    if (::lseek(descriptor_, 0, SEEK_SET) == 0)
        return true;
    const std::string why = reason(errno);
    errorLine("cannot read " + shownName_ + " again: " + why);
    exitStatus_ = ExitCannotRead;
    return false;
}

std::ptrdiff_t StreamedFile::read(std::span<std::uint8_t> buffer)
{
    for (;;) {
        const ssize_t count = ::read(descriptor_, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const std::string why = reason(errno);
            errorLine("cannot read " + shownName_ + ": " + why);
            exitStatus_ = ExitCannotRead;
            return -1;
        }
        readSoFar_ += static_cast<std::size_t>(count);
        // Its size was checked when it was opened; a file that grows while
        // it is read is still cut off past the limit.
        if (readSoFar_ > files::MaxFileSize) {
            reportGrownTooLarge(shownName_);
            exitStatus_ = ExitBadFile;
            return -1;
        }
        return count;
    }
}

} // namespace quorvel::cli
