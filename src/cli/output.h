#pragma once

// quorvel-cli's standard output: every command writes through one Output, which
// buffers, checks every write to the descriptor, and after a failure drops the
// rest and remembers the system's reason, so that the run ends with one message
// ("cannot write standard output: No space left on device") and status 1.

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace quorvel::cli {

class Output {
public:
    explicit Output(int descriptor);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(std::string_view text);
    void write(std::span<const unsigned char> bytes);

    // Room for at least room characters, written in place and handed back
    // with commit(end): a listing writes its lines straight into the buffer.
    char* reserve(std::size_t room);
    void commit(char* end);

    // Writes what is buffered; false once any write has failed.
    bool flush();
    bool failed() const { return error_ != 0; }
    // errno of the write that failed; 0 while none has.
    int error() const { return error_; }

private:
    void writeOut(const char* data, std::size_t size);

    int descriptor_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

// The lines quorvel-cli writes on standard error, each whole in one write and
// each starting with the program's name: text for an error or a note on the
// run, "warning: " and text for what was done but may not be what was meant.
void errorLine(std::string_view text);
void warningLine(std::string_view text);

} // namespace quorvel::cli
