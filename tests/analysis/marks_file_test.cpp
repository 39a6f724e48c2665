/*
 * Checks how a program's marks (typed regions, labels, comments, typed lines, head lines and
 * breakpoints) are written as JSON text and read back against the program's hex bytes.
 * marksFileText and marksRecord build the text. readMarksText and readMarksFile check it against
 * the program by size and CRC-32 and return a MarksRead whose status is loaded, absent or refused,
 * with a problem message when refused. updateMarksText merges one program's record into an
 * existing file, keeps other programs' records, and sets aside a record that no longer fits. The
 * tests round-trip sample marks through these calls, or alter one piece of good text and check the
 * refusal message.
 */
#include "analysis/marks_file.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <tuple>
#include <string>
#include <utility>

#include <sys/stat.h>

namespace quorvel {
namespace {

// b_call(_ClrLCDFull), ld hl,"HI" pointer, b_call(_PutS), ret, "HI",0
const std::string Program = "EF4045219D9DEF0A45C94849000000";

// Builds marks that fit the 15-byte Program. The text region at 10..12 and the fill at 13..14 end
// exactly at byte 15, and the label at 15 sits on the program's end, so the refusal cases below
// can push one value just past a limit.
Marks sampleMarks()
{
    Marks marks;
    // The two regions touch (10 + 3 = 13) without overlapping, so moving the second one to offset
    // 11 is enough to cause the overlap refusal below.
    marks.marks = {{10, 3, MarkKind::Text}, {13, 2, MarkKind::Fill}};
    marks.labels = {{0, "Start"}, {10, "Greeting"}, {15, "_end"}};
    // The second comment carries a quote, a tab, a backslash and a two-byte UTF-8 letter, so the
    // round trip exercises JSON escaping.
    marks.comments = {{0, "clear the screen"}, {3, "a \"quoted\" word, a tab\tand \\ and ü"}};
    return marks;
}

// Adds code, bytes and words regions to the sample so every MarkKind is written, plus typed lines
// and head lines, and expects the read marks to equal what was written.
TEST(MarksFile, RoundTripsEveryKindOfMark)
{
    Marks marks = sampleMarks();
    // Inserting these in front keeps the regions in ascending offset order: 0..2, 3..5 and 6..9,
    // then 10 and 13 from the sample.
    marks.marks.insert(marks.marks.begin(),
                       {{0, 3, MarkKind::Code}, {3, 3, MarkKind::Bytes}, {6, 4, MarkKind::Words}});
    // A typed-lines entry holds several lines for one offset, including an empty line and one with
    // tabs and quotes.
    marks.typedLines = {{0, {"; typed", ""}}, {15, {"size:\tequ 15\t; \"all\""}}};
    marks.headLines = {"#define SPEED 3"};
    const std::string text = marksFileText(Program, marks);
    const MarksRead read = readMarksText(text, Program);
    ASSERT_TRUE(read.loaded()) << read.problem << "\n" << text;
    EXPECT_EQ(read.marks, marks);
    // Edits kept unassembled come back as they were.
    MarksFileContents contents{{marksRecord(Program, marks, "GAME", "\tld a,\n\tret\n")}, {}};
    // Reading with the variable name picks that record and returns its unassembled edit text byte
    // for byte, even when that text is incomplete.
    const MarksRead draft = readMarksText(marksFileText(contents), Program, "GAME");
    ASSERT_TRUE(draft.loaded()) << draft.problem;
    EXPECT_EQ(draft.unassembled, "\tld a,\n\tret\n");
    // Lower-case digits are the same program.
    std::string lower = Program;
    // Every hex digit is lowered and the text must still match, so the size and CRC check works on
    // byte values, not on the spelling of the hex.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(readMarksText(text, lower).loaded());
}

// Searches the output for exact substrings, so any change to spacing or field order in the writer
// breaks this test.
TEST(MarksFile, IsReadableJsonWithTheProgramsSizeAndCrc)
{
    const std::string text = marksFileText(Program, sampleMarks());
    EXPECT_NE(text.find("\"quorvel-marks\": 2"), std::string::npos) << text;
    EXPECT_NE(text.find("\"size\": 15"), std::string::npos) << text;
    EXPECT_NE(text.find("{\"offset\": 10, \"length\": 3, \"kind\": \"text\"}"), std::string::npos) << text;
    EXPECT_NE(text.find("{\"offset\": 0, \"name\": \"Start\"}"), std::string::npos) << text;
    // The CRC-32 check value of the standard.
    const std::string check = "123456789";
    EXPECT_EQ(crc32({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
    // programCrc32 takes hex text; these digits are the hex spelling of the same nine characters,
    // so it must give the same value as crc32 on raw bytes.
    EXPECT_EQ(programCrc32("313233343536373839"), 0xCBF43926u);
    EXPECT_EQ(programCrc32("3132333435363738393"), 0xCBF43926u); // a last unpaired digit is no byte
}

TEST(MarksFile, LeavesOutWhatRunsPastTheProgram)
{
    Marks marks;
    marks.marks = {{12, 10, MarkKind::Bytes}, {40, 2, MarkKind::Words}};
    marks.labels = {{15, "End"}, {16, "Beyond"}};
    marks.comments = {{99, "gone"}};
    // Reading refuses an entry that runs past the end (see the refusal cases below), so the
    // trimming seen here happens when marksFileText writes. Bytes at 12 with length 10 keep 15 -
    // 12 = 3 bytes. The words at 40 go. The label at 15 stays because 15 is the end offset itself.
    // The label at 16 and the comment at 99 go.
    const MarksRead read = readMarksText(marksFileText(Program, marks), Program);
    ASSERT_TRUE(read.loaded()) << read.problem;
    EXPECT_EQ(read.marks.marks, (std::vector<Mark>{{12, 3, MarkKind::Bytes}}));
    EXPECT_EQ(read.marks.labels, (std::map<std::uint32_t, std::string>{{15, "End"}}));
    EXPECT_TRUE(read.marks.comments.empty());
}

TEST(MarksFile, AcceptsJsonAsPeopleWriteIt)
{
    // Other spacing and order, escapes, fields left out, unknown fields kept out of the way.
    const std::string text = "\xEF\xBB\xBF{\"comments\":[{\"text\":\"caf\\u00e9 \\ud83d\\ude00\",\"offset\":2}],"
                             "\"program\":{\"crc32\":\"" +
                             [] {
                                 char crc[9];
                                 // %08x gives eight lower-case hex digits, so the reader must
                                 // accept lower-case digits in the crc32 string.
                                 std::snprintf(crc, sizeof crc, "%08x", programCrc32(Program));
                                 return std::string(crc);
                             }() +
                             "\",\"size\":15,\"note\":null},\r\n\t\"quorvel-marks\" : 1 , \"extra\": [true, false, -1.5e3]}";
    // Version 1 is accepted alongside the written version 2, while 3 is refused below. The leading
    // UTF-8 byte order mark is skipped. The program object has no bytes field, so only size and
    // CRC are checked.
    const MarksRead read = readMarksText(text, Program);
    ASSERT_TRUE(read.loaded()) << read.problem;
    EXPECT_EQ(read.marks.comments.at(2), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_TRUE(read.marks.marks.empty());
}

TEST(MarksFile, RefusesAFileThatIsNotOneOrDoesNotFit)
{
    const std::string good = marksFileText(Program, sampleMarks());
    // Replaces the first occurrence of from in the good text; the EXPECT_NE flags any case whose
    // anchor no longer appears after a change to the writer.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const struct {
        std::string text;
        std::string program;
        std::string problem;
    } cases[] = {
        {good, Program + "00", "made for a program of 15 bytes, and this one has 16"},
        {good, "00" + Program.substr(2), "made for other bytes"},
        {"", Program, "line 1, column 1: the text ends where a value should be"},
        {"[]", Program, "not a JSON object"},
        {"{\"marks\": []}", Program, "no \"quorvel-marks\""},
        {replaced("\"quorvel-marks\": 2", "\"quorvel-marks\": 3"), Program, "another version"},
        {good + "x", Program, "text after the end"},
        {replaced("\"size\": 15,", "\"size\": 15,,"), Program, "line 5, column"},
        {replaced("\"bytes\": \"EF", "\"bytes\": \"FF"), Program, "do not have the CRC-32 given"},
        {replaced("\"bytes\": \"EF", "\"bytes\": \"E"), Program, "is not the program's 15 bytes"},
        {replaced("\"programs\": [", "\"programs\": [" + good.substr(good.find("    {"), good.rfind("    }") - good.find("    {") + 5) + ","),
         Program, "a second record for the program \"\""},
        {replaced("\"size\": 15", "\"size\": 015"), Program, "not a JSON number"},
        {replaced("\"size\": 15", "\"size\": 15.5"), Program, "not a whole number"},
        {replaced("\"size\": 15", "\"size\": \"15\""), Program, "\"size\" is not a whole number"},
        {replaced("\"size\": 15", "\"size\": 15, \"size\": 15"), Program, "\"size\" is given twice"},
        {replaced("\"kind\": \"text\"", "\"kind\": \"sprite\""), Program, "\"sprite\" is not a kind of mark"},
        {replaced("\"length\": 3", "\"length\": 0"), Program, "marks entry 1 has length 0"},
        {replaced("\"offset\": 13, \"length\": 2", "\"offset\": 13, \"length\": 3"), Program,
         "marks entry 2 runs past the program's end"},
        {replaced("\"offset\": 13", "\"offset\": 11"), Program, "marks entry 2 overlaps"},
        {replaced("\"Greeting\"", "\"2nd\""), Program, "\"2nd\" cannot be a label"},
        {replaced("\"Greeting\"", "\"hl\""), Program, "\"hl\" cannot be a label"},
        {replaced("\"Greeting\"", "\"Start\""), Program, "\"Start\" names two places"},
        {replaced("clear the screen", "two\\nlines"), Program, "comments entry 1 holds a line break"},
        {replaced("clear the screen", "bad \\x escape"), Program, "an unknown escape"},
        {replaced("clear the screen", "lone \\ud800"), Program, "a lone UTF-16 surrogate"},
        {replaced("clear the screen", "raw \x01 byte"), Program, "a control character"},
        {replaced("\"marks\": [", "\"marks\": {\"a\": 1}, \"x\": ["), Program, "\"marks\" is not a list"},
        {std::string(40, '[') + std::string(40, ']'), Program, "nested too deeply"},
    };
    // Every refusal must also leave marks empty, so a caller never gets half-read marks.
    for (const auto& c : cases) {
        const MarksRead read = readMarksText(c.text, c.program);
        EXPECT_EQ(read.status, MarksRead::Status::Refused) << c.problem;
        EXPECT_NE(read.problem.find(c.problem), std::string::npos) << "expected: " << c.problem << "\ngot: " << read.problem;
        EXPECT_TRUE(read.marks.empty()) << c.problem;
    }
}

TEST(MarksFile, IsFoundBesideTheProgramFile)
{
    testing_support::TempFolder folder;
    const std::filesystem::path program = folder / "GAME.8xp";
    // The marks file path is the program's full file name with .quorvel appended.
    EXPECT_EQ(marksFilePath(program), folder / "GAME.8xp.quorvel");
    // A missing marks file reads as Absent, not Refused.
    EXPECT_EQ(readMarksFile(marksFilePath(program), Program).status, MarksRead::Status::Absent);
    // The temporary ofstream writes and closes at the end of this statement, so the file is
    // complete before it is read.
    std::ofstream(marksFilePath(program)) << marksFileText(Program, sampleMarks());
    const MarksRead read = readMarksFile(marksFilePath(program), Program);
    ASSERT_TRUE(read.loaded()) << read.problem;
    EXPECT_EQ(read.marks, sampleMarks());
    EXPECT_EQ(readMarksFile(folder.path(), Program).status, MarksRead::Status::Refused); // a folder
}

// A FIFO or a device in the marks file's place is refused at once: reading
// it would wait for a writer for good, or never end.
TEST(MarksFile, AFifoOrADeviceIsRefusedWithoutWaiting)
{
    testing_support::TempFolder folder;
    const std::filesystem::path fifo = folder / "GAME.8xp.quorvel";
    // mkfifo puts a named pipe at the marks file's path, so the reader must check the file type
    // before it opens anything.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {fifo, "cannot be read: it is a FIFO (a named pipe), not a file; only files are read"},
        {"/dev/zero", "cannot be read: it is a device, not a file; only files are read"},
    };
    for (const auto& [path, problem] : cases) {
        const MarksRead read = readMarksFile(path, Program);
        EXPECT_EQ(read.status, MarksRead::Status::Refused);
        // The problem must match exactly; it does not include the path.
        EXPECT_EQ(read.problem, problem);
    }
}

// A group's two programs, each with its record.
const std::string Other = "3E01C9";

TEST(MarksFile, KeepsARecordForEachProgramOfAGroup)
{
    Marks first = sampleMarks();
    Marks second;
    second.labels = {{2, "done"}};
    // Starts from no file (nullopt) and no previous record; there is something to write, so
    // unchanged is false.
    MarksUpdate update = updateMarksText(std::nullopt, marksRecord(Program, first, "FIRST"), std::nullopt);
    ASSERT_FALSE(update.unchanged);
    update = updateMarksText(update.text, marksRecord(Other, second, "SECOND"), std::nullopt);
    // Adding a record for a different program sets nothing aside.
    EXPECT_EQ(update.keptAside, "");
    const std::string file = update.text;
    for (const auto& [variable, program, marks] :
         {std::tuple{"FIRST", Program, first}, std::tuple{"SECOND", Other, second}}) {
        const MarksRead read = readMarksText(file, program, variable);
        ASSERT_TRUE(read.loaded()) << variable << ": " << read.problem;
        EXPECT_EQ(read.marks, marks) << variable;
    }
    // A variable name with no record reads as Absent, not Refused.
    EXPECT_EQ(readMarksText(file, Program, "THIRD").status, MarksRead::Status::Absent);

    // Saving one program again leaves the other's record as it was, and a
    // save with nothing changed gives the file's own text.
    second.comments = {{0, "one"}};
    // previous describes the SECOND record as it stood before the new comment: no marks, the one
    // label, no comments.
    const MarksRecord previous = marksRecord(Other, {{}, {{2, "done"}}, {}}, "SECOND");
    update = updateMarksText(file, marksRecord(Other, second, "SECOND"), previous);
    EXPECT_TRUE(readMarksText(update.text, Program, "FIRST").loaded());
    EXPECT_EQ(readMarksText(update.text, Other, "SECOND").marks, second);
    // When the new and previous records are equal, the update reports unchanged.
    EXPECT_TRUE(updateMarksText(update.text, marksRecord(Other, second, "SECOND"), marksRecord(Other, second, "SECOND"))
                    .unchanged);
    // Empty marks with no file yet also count as unchanged, since there is nothing to write.
    EXPECT_TRUE(updateMarksText(std::nullopt, marksRecord(Other, {}, "SECOND"), std::nullopt).unchanged);
}

TEST(MarksFile, KeepsAStaleRecordAsideAndOffersWhatStillFits)
{
    // The program rebuilt elsewhere with a byte put in front: the record no longer fits.
    const std::string rebuilt = "00" + Program;
    const std::string file = marksFileText(MarksFileContents{{marksRecord(Program, sampleMarks(), "GAME")}, {}});
    // The record says 15 bytes but the rebuilt program has 16. The read is refused, but it offers
    // the old record as stale and a shifted copy in stillFitting.
    const MarksRead read = readMarksText(file, rebuilt, "GAME");
    ASSERT_EQ(read.status, MarksRead::Status::Refused);
    EXPECT_NE(read.problem.find("made for a program of 15 bytes"), std::string::npos) << read.problem;
    ASSERT_TRUE(read.stale.has_value());
    // Start, Greeting and the comments are found one byte on; "_end" stood
    // on the program's end, which holds no bytes to find it by.
    EXPECT_EQ(read.stillFitting.labels, (std::map<std::uint32_t, std::string>{{1, "Start"}, {11, "Greeting"}}));
    // The comment at 0 moved to 1 as well; only its presence is checked.
    EXPECT_EQ(read.stillFitting.comments.count(1), 1u);

    // A save does not write over it: it is kept aside, with why, and said so.
    Marks fresh;
    fresh.labels = {{1, "Start"}};
    // Saving fresh marks for the rebuilt program moves the unfitting record into keptAside with a
    // reason, and the update's keptAside text reports it.
    const MarksUpdate update = updateMarksText(file, marksRecord(rebuilt, fresh, "GAME"), std::nullopt);
    EXPECT_NE(update.keptAside.find("made for 15 bytes"), std::string::npos) << update.keptAside;
    MarksFileContents saved;
    std::string problem;
    // parseMarksText reads the whole file into records and kept-aside entries, reporting failure
    // through problem.
    ASSERT_TRUE(parseMarksText(update.text, saved, problem)) << problem;
    ASSERT_EQ(saved.keptAside.size(), 1u);
    EXPECT_EQ(saved.keptAside[0].marks, sampleMarks());
    EXPECT_FALSE(saved.keptAside[0].reason.empty());
    // A read for GAME returns the new record, not the one kept aside.
    EXPECT_EQ(readMarksText(update.text, rebuilt, "GAME").marks, fresh);
    // Kept aside for good: later saves carry it on.
    const MarksUpdate later = updateMarksText(update.text, marksRecord(rebuilt, {}, "GAME"),
                                              marksRecord(rebuilt, fresh, "GAME"));
    ASSERT_TRUE(parseMarksText(later.text, saved, problem)) << problem;
    EXPECT_EQ(saved.keptAside.size(), 1u);

    // A file that is no marks file is not parsed over: the caller keeps a copy.
    EXPECT_TRUE(updateMarksText(std::string("not json"), marksRecord(rebuilt, fresh), std::nullopt).unreadable);
}

// Names may mix letters, digits and underscores but not start with a digit. A, HL, nz and ix are
// refused in upper or lower case. Non-ASCII letters, spaces, hyphens, the empty name and a
// 65-character name are refused.
TEST(MarksFile, KnowsWhatCanBeALabel)
{
    for (const char* name : {"Start", "_loop", "L9DA0", "a1", "draw_sprite2"})
        EXPECT_TRUE(isLabelName(name)) << name;
    for (const char* name : {"", "1st", "two words", "A", "HL", "nz", "ix", "x-y", "caf\xC3\xA9"})
        EXPECT_FALSE(isLabelName(name)) << name;
    EXPECT_FALSE(isLabelName(std::string(65, 'x')));
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// The calculator window's breakpoints ride along as one list of offsets; a
// file without them is written and read as before.
TEST(MarksFile, KeepsBreakpointsAsAListOfOffsets)
{
    Marks marks = sampleMarks();
    // Without breakpoints the key is left out entirely, so files without them look as before.
    EXPECT_EQ(marksFileText(Program, marks).find("breakpoints"), std::string::npos);
    marks.breakpoints = {0, 3, 6};
    const std::string good = marksFileText(Program, marks);
    // Breakpoints are written as a one-line array of byte offsets.
    EXPECT_NE(good.find("\"breakpoints\": [0, 3, 6]"), std::string::npos) << good;
    const MarksRead read = readMarksText(good, Program);
    ASSERT_TRUE(read.loaded()) << read.problem << "\n" << good;
    EXPECT_EQ(read.marks, marks);

    // Each list replaces [0, 3, 6] in the good text. Offsets must be whole numbers below the
    // 15-byte size and strictly ascending, so a repeated offset is refused as not in order.
    const struct {
        std::string list;
        std::string problem;
    } refused[] = {
        {"[0, 15]", "not the offset of a byte"},
        {"[-1]", "not the offset of a byte"},
        {"[\"3\"]", "not the offset of a byte"},
        {"[6, 3]", "not in order"},
        {"[3, 3]", "not in order"},
        {"{}", "\"breakpoints\" is not a list"},
    };
    for (const auto& c : refused) {
        std::string text = good;
        // 9 is the length of "[0, 3, 6]".
        text.replace(text.find("[0, 3, 6]"), 9, c.list);
        const MarksRead bad = readMarksText(text, Program);
        EXPECT_EQ(bad.status, MarksRead::Status::Refused) << c.list;
        EXPECT_NE(bad.problem.find(c.problem), std::string::npos) << c.list << ": " << bad.problem;
    }
}

} // namespace
} // namespace quorvel
