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

// readRecords without the vectors in between, for the tables read at start-up:
// begin(line) is called as each record begins, with the line it begins on, and
// store(field, item) with each of its items (field counted from 0). Throws
// exactly as readRecords does.
template <class Begin, class Store>
void readRecordsInto(std::string_view bytes, int fieldCount, const std::string& fileName,
                     Begin&& begin, Store&& store)
{
    ItemReader reader(bytes);
    std::size_t records = 0;
    while (!reader.atEnd()) {
        if (records >= static_cast<std::size_t>(MaxRecords))
            throw DataFileError(fileName, reader.line(),
                                "more than " + std::to_string(MaxRecords) + " records");
        ++records;
        const int recordLine = reader.line();
        begin(recordLine);
        for (int field = 0; field < fieldCount; ++field) {
            std::string item;
            try {
                item = reader.next();
            } catch (const std::runtime_error& error) {
                throw DataFileError(fileName, reader.line(),
                                    std::string(error.what()) + " (record " +
                                        std::to_string(records) + ", begun on line " +
                                        std::to_string(recordLine) + ", has " +
                                        std::to_string(field) + " of " +
                                        std::to_string(fieldCount) + " items)");
            }
            store(field, std::move(item));
        }
    }
}

// A whole file's bytes; an unreadable file is a DataFileError.
std::string readDataFile(const std::filesystem::path& path);

// Reads a whole file as records; an unreadable file is a DataFileError too.
std::vector<std::vector<std::string>> readRecordFile(const std::filesystem::path& path,
                                                     int fieldCount);

} // namespace quorvel
