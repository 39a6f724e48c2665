// Stand-in for writeSource until the analysis writes marks into its source:
// the source assemblerSource() writes, with its line map worked out from the
// flow analysis, the user's label names and comments put in. Marks of code
// and data are not applied here.

#include "analysis/flow.h"
#include "source/source_document.h"

#include <cctype>
#include <cstdio>

namespace quorvel {

namespace {

// Splits at each newline, keeping empty lines inside the text but adding no empty final piece.
// Example: "a\n\nb\n" gives "a", "", "b", and empty text gives none.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The byte count of a db or dw line's operands.
std::uint32_t dataLength(const std::string& operands, std::uint32_t itemSize)
{
    // A quoted character counts one byte, and each unquoted item counts itemSize; an unquoted
    // semicolon ends the count. Example: "Hi",0 as db counts 2 + 1 = 3, and 0,1 as dw counts 2 + 2
    // = 4.
    std::uint32_t length = 0;
    bool inString = false;
    bool inItem = false;
    for (const char c : operands) {
        if (c == ';' && !inString)
            break;
        if (inString) {
            if (c == '"')
                inString = false;
            else
                ++length;
            continue;
        }
        if (c == '"') {
            inString = true;
            inItem = false;
        } else if (c == ',') {
            inItem = false;
        } else if (!std::isspace(static_cast<unsigned char>(c)) && !inItem) {
            inItem = true;
            length += itemSize;
        }
    }
    return length;
}

bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

} // namespace

std::uint32_t SourceDocument::lineOf(std::uint32_t offset) const
{
    if (lines.empty())
        return 0;
    std::uint32_t fallback = static_cast<std::uint32_t>(lines.size() - 1);
    for (std::uint32_t i = 0; i < lines.size(); ++i) {
        const SourceLine& line = lines[i];
        if (line.length > 0 && offset >= line.offset && offset < line.offset + line.length)
            return i;
        // Comparing against the last index keeps the first line found that starts at or past
        // offset.
        if (line.length > 0 && line.offset >= offset && fallback == lines.size() - 1)
            fallback = i;
    }
    return fallback;
}

SourceDocument writeSource(std::string_view programDigits, const SourceTables& tables, const Marks& marks)
{
    const std::string text = assemblerSource(programDigits, tables);
    // An odd trailing digit is dropped and the rest is upper-cased, so analyseFlow sees whole
    // bytes.
    std::string digits(programDigits.substr(0, programDigits.size() & ~std::size_t{1}));
    for (char& c : digits)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const ProgramLayout layout = analyseFlow(digits, tables.commands);

    // The writer's names for labels are L and the address; the user's names replace them.
    std::map<std::string, std::string> renamed;
    for (const auto& [offset, name] : marks.labels) {
        char generated[8];
        // The buffer fits "L", four hex digits and the terminator, and the mask keeps the address
        // to four digits.
        std::snprintf(generated, sizeof generated, "L%04X", (LoadAddress + offset) & 0xFFFF);
        renamed.emplace(generated, name);
    }

    SourceDocument document;
    std::uint32_t offset = 0;
    bool body = false;
    bool afterRomCall = false;
    std::vector<std::string> written;
    for (std::string line : splitLines(text)) {
        SourceLine entry{offset, 0, SourceLine::Kind::Other};
        // Rename whole words.
        for (std::size_t i = 0; i < line.size();) {
            // Only positions that begin a word are looked up, so a generated name inside a longer
            // word stays.
            if (!isWordCharacter(line[i]) || (i > 0 && isWordCharacter(line[i - 1]))) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < line.size() && isWordCharacter(line[end]))
                ++end;
            const auto found = renamed.find(line.substr(i, end - i));
            if (found != renamed.end()) {
                line.replace(i, end - i, found->second);
                // Scanning resumes after the inserted name, so it is not renamed again.
                end = i + found->second.size();
            }
            i = end;
        }
        if (!body) {
            // Lines up to and including the first "\torg " line stay kind Other with no bytes.
            body = line.starts_with("\torg ");
        } else if (!line.empty() && line[0] != '\t' && line.back() == ':') {
            entry.kind = SourceLine::Kind::Label;
            // The key drops the colon, and the index into written is also the index into
            // document.lines.
            document.labelLines[line.substr(0, line.size() - 1)] = static_cast<std::uint32_t>(written.size());
        } else if (line.starts_with("\t")) {
            const bool isDb = line.starts_with("\tdb ");
            const bool isDw = line.starts_with("\tdw ");
            // A line is code when its offset has an analysed unit that is not a word of a table.
            const bool code = offset < layout.size && layout.unitAt[offset] >= 0 &&
                              !layout.units[static_cast<std::size_t>(layout.unitAt[offset])].tableWord;
            // This line holds the two bytes of the word that follows a one-byte rst 28h, whatever
            // its text says.
            if (afterRomCall) {
                entry.length = 2;
                entry.kind = SourceLine::Kind::Code;
            } else if (isDb || isDw) {
                // substr(4) skips the tab, db or dw and the space, and data inside an analysed
                // unit is still kind Code.
                entry.length = dataLength(line.substr(4), isDw ? 2 : 1);
                entry.kind = code ? SourceLine::Kind::Code : SourceLine::Kind::Data;
            } else if (line.starts_with("\trst 28h") && code &&
                       layout.units[static_cast<std::size_t>(layout.unitAt[offset])].length == 3) {
                entry.length = 1;
                entry.kind = SourceLine::Kind::Code;
            } else if (code) {
                entry.length = layout.units[static_cast<std::size_t>(layout.unitAt[offset])].length;
                entry.kind = SourceLine::Kind::Code;
            }
            // Only a one-byte rst 28h line sets this, and the next tab line clears it.
            afterRomCall = line.starts_with("\trst 28h") && entry.length == 1;
        }
        // A comment is placed only when its key equals the starting offset of a body line with
        // bytes; a line already holding a semicolon gets a plain "; " joiner.
        if (body && entry.length > 0) {
            const auto comment = marks.comments.find(offset);
            if (comment != marks.comments.end())
                line += (line.find(';') == std::string::npos ? "\t; " : "; ") + comment->second;
        }
        // Each line's offset is therefore the sum of the lengths of the lines before it.
        offset += entry.length;
        document.lines.push_back(entry);
        written.push_back(std::move(line));
    }
    // Uses are sought only on Code and Data lines, in the text before any semicolon.
    for (std::uint32_t i = 0; i < written.size(); ++i) {
        if (document.lines[i].kind == SourceLine::Kind::Label || document.lines[i].kind == SourceLine::Kind::Other)
            continue;
        const std::string& line = written[i];
        const std::size_t end = line.find(';');
        const std::string code = line.substr(0, end);
        for (const auto& [label, definition] : document.labelLines) {
            for (std::size_t at = code.find(label); at != std::string::npos; at = code.find(label, at + 1)) {
                const bool starts = at == 0 || !isWordCharacter(code[at - 1]);
                const bool ends = at + label.size() >= code.size() || !isWordCharacter(code[at + label.size()]);
                // A label counts only with no word character on either side, and each line is
                // listed once per label.
                if (starts && ends) {
                    document.uses[label].push_back(i);
                    break;
                }
            }
        }
    }
    // Every line gets a newline, so text with any lines ends in one.
    for (const std::string& line : written)
        document.text += line + "\n";
    return document;
}

} // namespace quorvel
