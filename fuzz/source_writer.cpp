// The analysis and the source writer on any program bytes, with marks taken
// from the input's first bytes: the line map covers the program once and in
// order, labels stand where the map says, the text alone is the document's text.
//
// Input: a count byte (its low two bits: 0 to 3 marks), 5 bytes a mark (offset
// and length, 16-bit low byte first, and the kind), then the program's bytes.

#include "analysis/analysis.h"
#include "fuzz_support.h"
#include "source/source_document.h"

#include <algorithm>
#include <sstream>

using namespace quorvel;

namespace {

const SourceNames& names()
{
    static const SourceNames loaded = loadSourceNames(executableFolder());
    return loaded;
}

std::string hexDigits(const std::uint8_t* data, std::size_t size)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string digits;
    digits.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        digits += Hex[data[i] >> 4];
        digits += Hex[data[i] & 15];
    }
    return digits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Marks marks;
    std::size_t at = 0;
    if (size > 0) {
        const unsigned count = data[0] & 3;
        at = 1;
        for (unsigned i = 0; i < count && at + 5 <= size; ++i, at += 5) {
            Mark mark;
            mark.offset = static_cast<std::uint32_t>(data[at] | data[at + 1] << 8);
            mark.length = static_cast<std::uint32_t>(data[at + 2] | data[at + 3] << 8);
            mark.kind = static_cast<MarkKind>(data[at + 4] % 5);
            // Marks are kept by offset and never overlap.
            if (!marks.marks.empty() && mark.offset < marks.marks.back().offset + marks.marks.back().length)
                continue;
            marks.marks.push_back(mark);
            marks.labels[mark.offset] = "mark" + std::to_string(i);
            marks.comments[mark.offset] = "the user's mark";
        }
    }
    const std::string digits = hexDigits(data + at, size - at);
    const auto programSize = static_cast<std::uint32_t>(size - at);
    const ProgramTables& tables = fuzzing::realTables();
    const SourceTables sourceTables{tables.commands, tables.entryPoints, names()};

    const Analysis analysis = analyse(digits, tables.commands, marks);
    QUORVEL_CHECK(analysis.size == programSize);
    std::uint32_t next = 0;
    for (const Piece& piece : analysis.pieces) {
        QUORVEL_CHECK(piece.offset == next && piece.length > 0);
        next += piece.length;
    }
    QUORVEL_CHECK(next == programSize);
    // What the user marked as data stays data.
    for (const Mark& mark : marks.marks)
        if (mark.kind != MarkKind::Code)
            for (std::uint32_t i = mark.offset; i < std::min(programSize, mark.offset + mark.length); ++i)
                QUORVEL_CHECK(!analysis.isCode(i));

    const SourceDocument document = writeSource(digits, sourceTables, marks);
    std::vector<std::string> lines;
    std::istringstream in(document.text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    QUORVEL_CHECK(lines.size() == document.lines.size());
    next = 0;
    for (const SourceLine& line : document.lines) {
        if (line.length == 0)
            continue;
        QUORVEL_CHECK(line.offset == next);
        next += line.length;
    }
    QUORVEL_CHECK(next == programSize);
    for (const auto& [name, line] : document.labelLines)
        QUORVEL_CHECK(line < lines.size() && lines[line].starts_with(name + ":"));
    for (const auto& [name, uses] : document.uses)
        for (const std::uint32_t line : uses)
            QUORVEL_CHECK(line < lines.size() && lines[line].find(name) != std::string::npos);
    for (std::uint32_t offset = 0; offset < programSize; offset += 1 + offset / 4) {
        const SourceLine& line = document.lines[document.lineOf(offset)];
        QUORVEL_CHECK(line.offset <= offset && offset < line.offset + line.length);
    }
    if (marks.marks.empty())
        QUORVEL_CHECK(assemblerSource(digits, sourceTables) == document.text);
    return 0;
}
