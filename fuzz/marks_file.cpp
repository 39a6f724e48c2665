// The marks file reader on any text, random or a marks file mutated: it
// refuses or reads, never more; what it reads is written back to a text that
// reads the same; reading for a program gives marks that fit it; saving a
// record into the text keeps every other record and gives a readable file.

#include "analysis/marks_file.h"
#include "fuzz_support.h"

using namespace quorvel;

namespace {

// b_call(_ClrLCDFull), ld hl,"HI", b_call(_PutS), ret, "HI",0 and a fill.
const std::string Program = "EF4045219D9DEF0A45C94849000000";

std::size_t records(const MarksFileContents& contents)
{
    return contents.records.size() + contents.keptAside.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    MarksFileContents contents;
    std::string problem;
    const bool parsed = parseMarksText(text, contents, problem);
    QUORVEL_CHECK(parsed == problem.empty());
    if (parsed) {
        const std::string written = marksFileText(contents);
        MarksFileContents again;
        QUORVEL_CHECK(parseMarksText(written, again, problem));
        QUORVEL_CHECK(again == contents);
        QUORVEL_CHECK(marksFileText(again) == written);
    }

    for (const char* variable : {"", "GAME"}) {
        const MarksRead read = readMarksText(text, Program, variable);
        QUORVEL_CHECK(read.status != MarksRead::Status::Refused || !read.problem.empty());
        QUORVEL_CHECK(read.loaded() || read.marks.empty());
        QUORVEL_CHECK(!read.stale || read.status == MarksRead::Status::Refused);
        for (const Mark& mark : read.marks.marks)
            QUORVEL_CHECK(mark.length > 0 && std::uint64_t{mark.offset} + mark.length <= Program.size() / 2);
        for (const auto& [offset, name] : read.marks.labels)
            QUORVEL_CHECK(offset <= Program.size() / 2 && isLabelName(name));
        for (const auto& [offset, name] : read.stillFitting.labels)
            QUORVEL_CHECK(offset <= Program.size() / 2);

        // A save into the text: the file after it reads, and holds every record it had.
        Marks marks;
        marks.labels = {{0, "Start"}};
        marks.typedLines = {{3, {"; typed"}}};
        const MarksRecord record = marksRecord(Program, marks, variable);
        const MarksUpdate update = updateMarksText(text, record, read.loaded() ? std::optional(record) : std::nullopt);
        QUORVEL_CHECK(update.unreadable == !parsed);
        MarksFileContents saved;
        QUORVEL_CHECK(parseMarksText(update.text, saved, problem));
        QUORVEL_CHECK(readMarksText(update.text, Program, variable).marks == marks);
        if (parsed)
            QUORVEL_CHECK(records(saved) >= records(contents));
    }
    return 0;
}
