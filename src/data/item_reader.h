#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// A data file that could not be read as records: names the file, the line
// (1-based, 0 when the file could not be opened) and the problem.
class DataFileError : public std::runtime_error {
public:
    DataFileError(std::string file, int line, std::string problem);

    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& problem() const { return problem_; }

private:
    std::string file_;
    int line_;
    std::string problem_;
};

// Reads the comma-separated item stream of the data files. Items end at a
// comma, a line end (CR LF, LF or CR) or the end of the file; blanks before an
// item are skipped; a quoted item runs to the next quote, commas and line ends
// included. Records take the next items wherever they stand, so line ends only
// separate items.
class ItemReader {
public:
    explicit ItemReader(std::string_view bytes) : bytes_(bytes) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }
    // Line of the next unread character, counted from 1.
    int line() const { return line_; }
    // The next item; throws std::runtime_error with the problem when none can
    // be read (the stream has ended, or a quote is never closed).
    std::string next();

private:
    void skipLineEnd();

    std::string_view bytes_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// The largest number of records a table holds: its count is a 16-bit signed number.
inline constexpr int MaxRecords = 32767;

// Splits bytes into records of fieldCount items each. Throws DataFileError
// naming fileName when the stream ends inside a record or a 32768th record begins.
std::vector<std::vector<std::string>> readRecords(std::string_view bytes, int fieldCount,
                                                  const std::string& fileName);

// Reads a whole file as records; an unreadable file is a DataFileError too.
std::vector<std::vector<std::string>> readRecordFile(const std::filesystem::path& path,
                                                     int fieldCount);

} // namespace quorvel
