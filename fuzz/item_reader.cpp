// The item-stream reader on arbitrary bytes, read as records of 1, 2 (entrydb.txt)
// and 6 (z80new2.txt) items.

#include "data/item_reader.h"
#include "fuzz_support.h"

using namespace quorvel;
using quorvel::fuzzing::asText;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = asText(data, size);

    // Every item takes at least one byte or ends the stream, so the walk ends.
    // Line ends are CR LF, LF or CR, inside quotes too: a whole stream read
    // leaves the reader on the line after its last line end.
    ItemReader reader(bytes);
    std::size_t items = 0;
    int lastLine = 1;
    bool whole = true;
    while (!reader.atEnd()) {
        QUORVEL_CHECK(items <= size);
        try {
            const std::string item = reader.next();
            QUORVEL_CHECK(item.size() <= size);
        } catch (const std::runtime_error&) {
            whole = false;
            break;
        }
        ++items;
        QUORVEL_CHECK(reader.line() >= lastLine);
        lastLine = reader.line();
    }
    if (whole) {
        int lines = 1;
        for (std::size_t i = 0; i < size; ++i)
            if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == size || bytes[i + 1] != '\n')))
                ++lines;
        QUORVEL_CHECK(reader.line() == lines);
    }

    for (int fieldCount : {1, 2, 6}) {
        try {
            const auto records = readRecords(bytes, fieldCount, "fuzz.txt");
            QUORVEL_CHECK(records.size() <= static_cast<std::size_t>(MaxRecords));
            for (const auto& record : records)
                QUORVEL_CHECK(record.size() == static_cast<std::size_t>(fieldCount));
        } catch (const DataFileError& error) {
            QUORVEL_CHECK(error.file() == "fuzz.txt");
            QUORVEL_CHECK(error.line() >= 1);
        }
    }
    return 0;
}
