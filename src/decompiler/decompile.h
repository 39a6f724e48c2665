#pragma once

#include "core/command_set.h"
#include "core/entry_points.h"
#include "decompiler/listing.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// The outcome of walking a whole program text: its lines, or the byte at which
// no instruction fitted.
struct DecompileResult {
    ListingRecords lines;
    // 1-based byte position where decoding stopped; 0 when the whole text decoded.
    std::int64_t failedByte = 0;

    bool succeeded() const { return failedByte == 0; }
};

// Walks programText (already upper-cased) from its first byte: at each byte the
// longest of 4, 3, 2 and 1 bytes that exactly one command matches is taken, and
// 3-byte ROM calls are named from the entry points. A last unpaired digit is
// ignored. Stops at the first byte nothing explains; never skips or backtracks.
// Throws TableRowError when the command table has a row the decoder cannot use.
DecompileResult decompile(std::string_view programText, const CommandSet& commands,
                          const EntryPointSet& entryPoints);

// One line as a DecompileWalk hands it over. command and opCode view the walk's
// storage and the program text: they hold until the walk moves on.
struct DecodedLine {
    std::int32_t lineNumber = 0;
    std::size_t offset = 0; // the line's first digit in the program text
    std::int32_t row = 0;   // the command-table row that decoded it
    std::string_view command;
    std::string_view opCode;
};

// The walk of decompile() one line at a time, keeping none, so that a listing
// of any length streams out as it is decoded. It may start at any line
// boundary that a walk over the same text reached (the walk only looks ahead
// from where it stands), with that line's number. The text must outlive it.
class DecompileWalk {
public:
    DecompileWalk(std::string_view programText, const CommandSet& commands,
                  const EntryPointSet& entryPoints, std::size_t startDigit = 0,
                  std::int32_t firstLineNumber = 1);

    // Decodes the next line into line(); false at the end of the text, or at a
    // byte nothing explains, which failedByte() then names. Throws like decompile().
    bool next() { return step(true); }
    // next() without writing the command text (line().command stays empty):
    // for a pass that only finds out whether, and where, the program decodes.
    bool skip() { return step(false); }
    // From here on a byte that starts no instruction does not stop the walk:
    // it is handed over as a data line (row 0, command "db 3Ah", its two
    // digits as opCode) and the walk goes on at the next byte.
    void listUndecodableAsData() { dataLines_ = true; }
    // The 1-based byte of the first data line, 0 while there is none, and
    // how many there were.
    std::int64_t firstDataByte() const { return firstDataByte_; }
    std::int64_t dataByteCount() const { return dataBytes_; }

    const DecodedLine& line() const { return line_; }
    // The first digit of the line that next() decodes.
    std::size_t offset() const { return offset_; }
    // 1-based byte at which the walk stopped; 0 while it has not failed.
    std::int64_t failedByte() const { return failedByte_; }

private:
    bool step(bool render);
    void render(std::int32_t row, std::string_view window);
    void dataLine(bool render);

    std::string_view text_;
    const CommandSet* commands_;
    const EntryPointSet* entryPoints_;
    std::size_t offset_;
    std::int32_t nextLineNumber_;
    std::int64_t failedByte_ = 0;
    bool dataLines_ = false;
    std::int64_t firstDataByte_ = 0;
    std::int64_t dataBytes_ = 0;
    std::string command_;
    DecodedLine line_;
};

} // namespace quorvel
