/*
 * Splices the user's typed lines into a written source document while keeping its line table and
 * line indices in step. insertTypedLines cuts the text into one piece per line entry and puts the
 * head lines before the first org line. Each typed line goes before the first later line that
 * holds a place at or past its offset. Old indices are then mapped to new ones for labelLines and
 * uses.
 */
#include "source/source_document.h"

#include <string_view>

namespace quorvel {

namespace {

// Takes org or ORG, after optional blanks and a dot, followed by a space or tab, so "organ" is
// refused.
bool isOrgLine(std::string_view line)
{
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    if (line.starts_with('.'))
        line.remove_prefix(1);
    return line.size() > 3 && (line.substr(0, 3) == "org" || line.substr(0, 3) == "ORG") &&
           (line[3] == ' ' || line[3] == '\t');
}

} // namespace

void insertTypedLines(SourceDocument& document, const Marks& marks)
{
    if (marks.typedLines.empty() && marks.headLines.empty())
        return;
    std::vector<std::string_view> lines;
    {
        std::string_view text = document.text;
        // Exactly one piece per entry of document.lines is taken, and pieces are empty once the
        // text runs out.
        for (std::size_t i = 0; i < document.lines.size(); ++i) {
            const std::size_t end = text.find('\n');
            lines.push_back(text.substr(0, end));
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        }
    }
    std::size_t org = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (isOrgLine(lines[i])) {
            org = i;
            break;
        }
    if (org == lines.size())
        org = 0;

    std::string text;
    text.reserve(document.text.size() + 64 * (marks.typedLines.size() + marks.headLines.size()));
    std::vector<SourceLine> out;
    out.reserve(document.lines.size() + marks.typedLines.size() + marks.headLines.size());
    std::vector<std::uint32_t> moved(lines.size());
    auto typed = marks.typedLines.begin();
    const auto putTyped = [&](std::uint32_t offset, const std::vector<std::string>& each) {
        for (const std::string& line : each) {
            text += line;
            text += '\n';
            out.push_back({offset, 0, SourceLine::Kind::Typed});
        }
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SourceLine& line = document.lines[i];
        if (i == org)
            putTyped(0, marks.headLines);
        const bool holdsPlace = line.length > 0 || line.kind == SourceLine::Kind::Label;
        if (i > org && holdsPlace) {
            for (; typed != marks.typedLines.end() && typed->first <= line.offset; ++typed)
                putTyped(line.offset, typed->second);
        }
        moved[i] = static_cast<std::uint32_t>(out.size());
        text += lines[i];
        text += '\n';
        out.push_back(line);
    }
    // Typed lines keyed past every line go last, at the offset just past the last line's bytes.
    const std::uint32_t end = document.lines.empty() ? 0 : document.lines.back().offset + document.lines.back().length;
    for (; typed != marks.typedLines.end(); ++typed)
        putTyped(end, typed->second);
    // Each piece was written with a newline, and the last one is dropped when the original text
    // had none.
    if (!document.text.ends_with('\n') && text.ends_with('\n'))
        text.pop_back();
    document.text = std::move(text);
    document.lines = std::move(out);
    // labelLines and uses index the old line table, so every index must be below its old size.
    for (auto& [name, line] : document.labelLines)
        line = moved[line];
    for (auto& [name, uses] : document.uses)
        for (std::uint32_t& line : uses)
            line = moved[line];
}

SourceDocument writeUserSource(std::string_view programDigits, const SourceTables& tables, const Marks& marks)
{
    SourceDocument document = writeSource(programDigits, tables, marks);
    insertTypedLines(document, marks);
    return document;
}

} // namespace quorvel
