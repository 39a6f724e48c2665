// The written source with its line map: which bytes each line holds, where
// labels are defined and used, and the user's marks, labels and comments.

#include "core/executable_folder.h"
#include "data_files/committed_tables.h"
#include "source/source_document.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorvel {
namespace {

using namespace testing_support;

const SourceNames& names()
{
    static const SourceNames loaded = loadSourceNames(executableFolder());
    return loaded;
}

SourceDocument documentOf(const std::string& digits, const Marks& marks = {})
{
    return writeSource(digits, {committedCommands(), committedEntryPoints(), names()}, marks);
}

std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The map has one entry per line of text, and the lines with bytes cover the
// program once, in order.
void expectWholeMap(const SourceDocument& document, std::uint32_t size)
{
    const std::vector<std::string> lines = textLines(document.text);
    ASSERT_EQ(document.lines.size(), lines.size());
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SourceLine& line = document.lines[i];
        if (line.length == 0)
            continue;
        EXPECT_EQ(line.offset, next) << "line " << i << ": " << lines[i];
        EXPECT_NE(line.kind, SourceLine::Kind::Other) << lines[i];
        next = line.offset + line.length;
    }
    EXPECT_EQ(next, size);
    for (const auto& [name, line] : document.labelLines) {
        ASSERT_LT(line, lines.size());
        EXPECT_EQ(lines[line], name + ":");
        EXPECT_EQ(document.lines[line].kind, SourceLine::Kind::Label);
    }
    for (const auto& [name, uses] : document.uses)
        for (const std::uint32_t line : uses) {
            ASSERT_LT(line, lines.size());
            EXPECT_NE(lines[line].find(name), std::string::npos) << lines[line];
        }
}

TEST(SourceDocument, MapsEveryLineToItsBytesAndLabels)
{
    // call 9D9Ch ; ld hl,9DA0h ; ret ; 9D9C: ld a,5 ; ret ; 9D9F: db 0 ; 9DA0: "Hello",0
    const std::string digits = "CD9C9D21A09DC93E05C90048656C6C6F00";
    const SourceDocument document = documentOf(digits);
    expectWholeMap(document, 17);
    const std::vector<std::string> lines = textLines(document.text);
    ASSERT_TRUE(document.labelLines.contains("sub_9D9C"));
    ASSERT_TRUE(document.labelLines.contains("str_9DA0"));
    ASSERT_EQ(document.uses.at("sub_9D9C").size(), 1u);
    EXPECT_EQ(lines[document.uses.at("sub_9D9C")[0]], "\tcall sub_9D9C");
    EXPECT_EQ(document.lines[document.labelLines.at("sub_9D9C") + 1].kind, SourceLine::Kind::Code);

    // lineOf: the line holding a byte; the middle of an instruction is its line.
    EXPECT_EQ(lines[document.lineOf(0)], "\tcall sub_9D9C");
    EXPECT_EQ(lines[document.lineOf(2)], "\tcall sub_9D9C");
    EXPECT_EQ(lines[document.lineOf(7)], "\tld a,05h");
    EXPECT_EQ(lines[document.lineOf(12)], "\tdb \"Hello\",0");
    EXPECT_EQ(document.lines[document.lineOf(12)].kind, SourceLine::Kind::Data);
    EXPECT_EQ(SourceDocument{}.lineOf(5), 0u);
}

TEST(SourceDocument, TakesTheUsersMarksLabelsAndComments)
{
    // ret ; then bytes nothing reaches: ld a,1 ; ret ; 41h 42h 43h 00h ; 0102h
    const std::string digits = "C93E01C941424300" "0201";
    Marks marks;
    marks.marks = {{1, 3, MarkKind::Code}, {4, 4, MarkKind::Text}, {8, 2, MarkKind::Words}};
    marks.labels = {{1, "setOne"}, {4, "letters"}};
    marks.comments = {{1, "A := 1"}, {8, "a word"}};
    const SourceDocument document = documentOf(digits, marks);
    expectWholeMap(document, 10);
    const std::string& text = document.text;
    EXPECT_NE(text.find("setOne:\n\tld a,01h\t\t; A := 1\n\tret\n"), std::string::npos) << text;
    EXPECT_NE(text.find("letters:\n\tdb \"ABC\",0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tdw 0102h\t\t; a word\n"), std::string::npos) << text;
    EXPECT_TRUE(document.labelLines.contains("setOne"));

    // Names an assembler would refuse, or that clash, give way to the writer's own.
    Marks clashing;
    clashing.labels = {{1, "two words"}, {3, "L9D95"}, {4, "same"}, {5, "same"}};
    const SourceDocument renamed = documentOf("18023E01C9C9", clashing);
    EXPECT_EQ(renamed.text.find("two words"), std::string::npos) << renamed.text;
    EXPECT_NE(renamed.text.find("same:\n"), std::string::npos) << renamed.text;
    EXPECT_EQ(renamed.labelLines.count("same"), 1u);

    // A mark of data holds even where the flow would go.
    Marks data;
    data.marks = {{0, 2, MarkKind::Bytes}};
    const SourceDocument bytes = documentOf("3E01C9", data);
    EXPECT_NE(bytes.text.find("\tdb 3Eh,01h\n"), std::string::npos) << bytes.text;
    EXPECT_EQ(bytes.text.find("ld a"), std::string::npos) << bytes.text;
}

} // namespace
} // namespace quorvel
