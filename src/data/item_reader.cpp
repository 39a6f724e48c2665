/*
 * Reads the data files' bytes and splits them into items and records, reporting each failure as a
 * DataFileError that gives the file, the line and the problem. readDataFile loads a whole file in
 * binary, so CR bytes reach the reader unchanged. ItemReader::next walks those bytes one item at a
 * time; its position and line count are advanced by skipLineEnd and by the quoted-item scan.
 * readRecords collects each record's items into a vector through the callbacks of readRecordsInto,
 * and readRecordFile chains readDataFile into readRecords.
 */
#include "data/item_reader.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace quorvel {

namespace {

std::string describe(const std::string& file, int line, const std::string& problem)
{
    std::ostringstream text;
    text << file;
    if (line > 0)
        text << ", line " << line;
    text << ": " << problem;
    return text.str();
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

DataFileError::DataFileError(std::string file, int line, std::string problem)
    : std::runtime_error(describe(file, line, problem)), file_(std::move(file)), line_(line),
      problem_(std::move(problem))
{
}

void ItemReader::skipLineEnd()
{
    // Must be called with pos_ on a CR or LF. A CR LF pair is consumed as one line end, so it
    // counts one line, not two.
    if (bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n')
        ++pos_;
    ++pos_;
    ++line_;
}

std::string ItemReader::next()
{
    if (atEnd())
        throw std::runtime_error("the file ends inside a record");
    // When blanks run to the end of the bytes, the else branch below yields an empty item.
    while (!atEnd() && isBlank(bytes_[pos_]))
        ++pos_;

    std::string item;
    if (!atEnd() && bytes_[pos_] == '"') {
        const int openedOn = line_;
        // Quotes have no escape, so a quoted item cannot hold a quote character.
        const std::size_t close = bytes_.find('"', pos_ + 1);
        if (close == std::string_view::npos) {
            line_ = openedOn;
            throw std::runtime_error("a quoted item is never closed");
        }
        // The item is the text strictly between the quotes, with leading and trailing blanks kept.
        item.assign(bytes_.substr(pos_ + 1, close - pos_ - 1));
        // Line ends inside quotes count as anywhere else: CR LF, LF or a lone CR.
        for (std::size_t i = 0; i < item.size(); ++i)
            if (item[i] == '\n' || (item[i] == '\r' && (i + 1 == item.size() || item[i + 1] != '\n')))
                ++line_;
        pos_ = close + 1;
        // Anything between the closing quote and the next delimiter is not part of any item.
        while (!atEnd() && bytes_[pos_] != ',' && !isLineEnd(bytes_[pos_]))
            ++pos_;
    } else {
        const std::size_t start = pos_;
        while (!atEnd() && bytes_[pos_] != ',' && !isLineEnd(bytes_[pos_]))
            ++pos_;
        std::size_t end = pos_;
        // Trailing blanks are trimmed as leading ones were skipped, so " ab \t," gives "ab".
        while (end > start && isBlank(bytes_[end - 1]))
            --end;
        item.assign(bytes_.substr(start, end - start));
    }

    // Exactly one delimiter is consumed, so "a,,b" yields "a", "" and "b", and an empty line
    // yields one empty item.
    if (!atEnd()) {
        if (bytes_[pos_] == ',')
            ++pos_;
        else
            skipLineEnd();
    }
    return item;
}

std::vector<std::vector<std::string>> readRecords(std::string_view bytes, int fieldCount,
                                                  const std::string& fileName)
{
    std::vector<std::vector<std::string>> records;
    readRecordsInto(
        bytes, fieldCount, fileName,
        [&](int) { records.emplace_back().reserve(static_cast<std::size_t>(fieldCount)); },
        [&](int, std::string&& item) { records.back().push_back(std::move(item)); });
    return records;
}

std::string readDataFile(const std::filesystem::path& path)
{
    std::error_code error;
    // The error_code overload does not throw. A missing path gives false here and is then reported
    // by the failed open below.
    if (std::filesystem::is_directory(path, error))
        throw DataFileError(path.string(), 0, "is a folder, not a file");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw DataFileError(path.string(), 0, "cannot be opened for reading");
    // In blocks rather than a character at a time; the tables are read at every start.
    std::string bytes;
    char block[16384];
    // A short last read sets failbit but still leaves its bytes in gcount, so they are appended.
    // The loop ends once a read returns nothing.
    while (file.read(block, sizeof block) || file.gcount() > 0)
        bytes.append(block, static_cast<std::size_t>(file.gcount()));
    // Only badbit marks a real read failure; end of file alone leaves the bytes already gathered
    // as the result.
    if (file.bad())
        throw DataFileError(path.string(), 0, "cannot be read");
    return bytes;
}

std::vector<std::vector<std::string>> readRecordFile(const std::filesystem::path& path,
                                                     int fieldCount)
{
    return readRecords(readDataFile(path), fieldCount, path.string());
}

} // namespace quorvel
