#pragma once

// The walk of DecompileWalk over hex text that arrives piece by piece (a file
// read in chunks), holding one chunk and a few digits at a time: a listing of
// any length then needs the same little memory.

#include "decompiler/decompile.h"
#include "core/hex_text.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvel {

class HexTextWalk {
public:
    // Fills buffer with the text's next bytes and returns how many: 0 at the
    // end of the text, a negative number when the text cannot be read.
    using Reader = std::function<std::ptrdiff_t(std::span<std::uint8_t> buffer)>;

    static constexpr std::size_t DefaultChunk = std::size_t{1} << 16;

    enum class Outcome {
        Walking,     // more lines may follow
        Done,        // every whole byte of the text decoded
        Undecodable, // failedByte() starts no instruction
        BadText,     // a character that is not hex text: problem() says which
        ReadError,   // the reader failed
    };

    // The text is taken as typed (HexTextRule::AsTyped): a last digit without
    // partner is left out, and unpairedDigit() gives it once the text ended.
    HexTextWalk(Reader read, const CommandSet& commands, const EntryPointSet& entryPoints,
                std::size_t chunkSize = DefaultChunk);

    // As DecompileWalk's: false once the outcome is no longer Walking. Lines
    // are numbered from 1 and their offsets count the whole text's digits.
    bool next() { return step(true); }
    bool skip() { return step(false); }
    const DecodedLine& line() const { return line_; }

    Outcome outcome() const { return outcome_; }
    const std::string& problem() const { return problem_; }
    // 1-based byte that starts no instruction; 0 unless Undecodable.
    std::int64_t failedByte() const { return failedByte_; }
    // The digits shown for the failure: from the failing byte on, as many as
    // the longest instruction has, cut at the end of the text.
    const std::string& failingDigits() const { return failingDigits_; }

    // As DecompileWalk's: bytes that start no instruction become data lines
    // (row 0) and the walk goes on, so the outcome is never Undecodable.
    // Call before the first step.
    void listUndecodableAsData() { dataLines_ = true; }
    std::int64_t firstDataByte() const { return firstDataByte_; }
    std::int64_t dataByteCount() const { return dataBytes_; }
    // The digits from the first data byte on, as failingDigits() gives them.
    const std::string& firstDataDigits() const { return firstDataDigits_; }

    // After Undecodable: reads the rest of the text, so that the whole text's
    // digits are counted and a character past the failing byte that is not
    // hex text is still found (a reader of the whole text refuses it first);
    // the outcome then turns to BadText or ReadError.
    void scanToEnd();

    // Once the text ended (Done, or Undecodable after scanToEnd): the number
    // of digits taken (even), and the digit left out, if any.
    std::size_t digitCount() const { return digitCount_; }
    std::optional<char> unpairedDigit() const { return unpaired_; }

private:
    bool step(bool render);
    bool refill();
    bool readPiece();
    void endText();

    Reader read_;
    const CommandSet* commands_;
    const EntryPointSet* entryPoints_;
    std::vector<std::uint8_t> chunk_;
    HexTextScanner scanner_;
    // The digits scanned and not yet walked past; digits_[0] is the text's
    // digit base_. The walk keeps the longest instruction's 8 digits ahead of
    // it until the text ends, so it decodes exactly as over the whole text.
    std::string digits_;
    std::size_t base_ = 0;
    std::optional<DecompileWalk> walk_;
    bool ended_ = false;
    std::int32_t nextLineNumber_ = 1;
    Outcome outcome_ = Outcome::Walking;
    std::string problem_;
    std::int64_t failedByte_ = 0;
    std::string failingDigits_;
    bool dataLines_ = false;
    std::int64_t firstDataByte_ = 0;
    std::int64_t dataBytes_ = 0;
    std::string firstDataDigits_;
    std::size_t digitCount_ = 0;
    std::optional<char> unpaired_;
    DecodedLine line_;
};

} // namespace quorvel
