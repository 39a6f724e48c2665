/*
 * Keeps the state behind the Source window: the program's hex digits, the user's corrections
 * (marks, label names, comments, typed lines) and the source written from both. setProgram and
 * adoptEdits change the digits, and the correction methods change the marks through change().
 * Every change ends in rewrite(), which writes the document again and rebuilds lineStarts_ so that
 * line lookups stay in step with document_.text. Corrections and jumps are kept by byte offset
 * rather than by line, so they survive the source being written again. adoptEdits matches the old
 * text against the edited text line by line to carry each correction to where its line's bytes now
 * stand.
 */
#include "source/source_view_state.h"

#include "analysis/marks_file.h"
#include "core/platform.h"
#include "core/text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace quorvel {

namespace {

// A name character is an ASCII letter, digit or underscore; the cast keeps std::isalnum defined
// for bytes above 127.
bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }


// The marks cut to a program of size bytes, as the writer takes them.
Marks fitted(const Marks& marks, std::uint32_t size)
{
    // Marks starting at or past size are dropped and the rest end at size: with size 10, a mark at
    // 8 of length 5 becomes 8 of length 2. Labels and comments may sit at size itself, just after
    // the last byte. Typed lines past the end are gathered at size in their order.
    Marks out;
    for (const Mark& mark : marks.marks)
        if (mark.offset < size)
            out.marks.push_back({mark.offset, std::min(mark.length, size - mark.offset), mark.kind});
    for (const auto& [offset, name] : marks.labels)
        if (offset <= size)
            out.labels.emplace(offset, name);
    for (const auto& [offset, text] : marks.comments)
        if (offset <= size)
            out.comments.emplace(offset, text);
    for (const auto& [offset, lines] : marks.typedLines)
        out.typedLines[std::min(offset, size)].insert(out.typedLines[std::min(offset, size)].end(), lines.begin(),
                                                      lines.end());
    // Head lines have no offset and are kept whole.
    out.headLines = marks.headLines;
    return out;
}

// One trailing newline is dropped first, so text ending in '\n' gives no empty last line:
// "a\r\nb\n" gives "a" and "b", and an empty text gives one empty line. The views point into text,
// so it must outlive them.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    if (text.ends_with('\n'))
        text.remove_suffix(1);
    for (;;) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Where a line's comment starts (its ';' outside strings and characters), or npos.
std::size_t commentStart(std::string_view line)
{
    // A double quote skips to its closing quote, and an unclosed string means no comment. A
    // character literal is only taken as the three characters 'x'; any other single quote is
    // passed over as an ordinary character.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos)
                return std::string_view::npos;
            i = close;
        } else if (line[i] == '\'' && i + 2 < line.size() && line[i + 2] == '\'') {
            i += 2; // 'x'; a lone quote is af'
        } else if (line[i] == ';') {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The comment of a line as the user reads it: after the ';', without the blanks round it.
std::string commentOfLine(std::string_view line)
{
    // Extra ';' are dropped too, so ";; note " gives "note".
    const std::size_t at = commentStart(line);
    if (at == std::string_view::npos)
        return {};
    std::string_view comment = line.substr(at + 1);
    while (comment.starts_with(';'))
        comment.remove_prefix(1);
    return std::string(trimmed(comment));
}

// The label a line defines at its start ("name:"), when the rest of the line
// is nothing or bytes; a name given a value or a macro is no label.
std::string labelOfLine(std::string_view line, bool givesBytes)
{
    // Only the code before any comment counts. The name must start the line with no blank before
    // it, be followed directly by ':' and not start with a digit. With givesBytes true, "loop: ld
    // a,b" gives "loop"; "x: equ 5" on a line without bytes gives empty. isLabelName must accept
    // the name last.
    const std::size_t comment = commentStart(line);
    const std::string_view code = line.substr(0, comment);
    std::size_t end = 0;
    while (end < code.size() && isWordCharacter(code[end]))
        ++end;
    if (end == 0 || end >= code.size() || code[end] != ':' || std::isdigit(static_cast<unsigned char>(code[0])))
        return {};
    const std::string_view rest = trimmed(code.substr(end + 1));
    if (!rest.empty() && !givesBytes)
        return {};
    const std::string name(code.substr(0, end));
    return isLabelName(name) ? name : std::string();
}

// The longest run of lines both keep in order, where the two differ little.
void matchSmall(const std::vector<std::string_view>& a, std::size_t a0, std::size_t a1,
                const std::vector<std::string_view>& b, std::size_t b0, std::size_t b1, std::vector<std::int32_t>& oldOf)
{
    // A longest-common-subsequence table filled backwards: at(i, j) is the longest match of a from
    // a0+i and b from b0+j. Ranges over four million cells are left unmatched, because the table
    // holds (n+1)(m+1) 32-bit entries.
    const std::size_t n = a1 - a0;
    const std::size_t m = b1 - b0;
    if (n == 0 || m == 0 || n * m > 4'000'000)
        return;
    std::vector<std::uint32_t> table((n + 1) * (m + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return table[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = a[a0 + i] == b[b0 + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    // Walks the table forwards. Equal lines are recorded as a match; otherwise it steps the side
    // that keeps the longer remaining match, skipping a line of a on ties.
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (a[a0 + i] == b[b0 + j]) {
            oldOf[b0 + j] = static_cast<std::int32_t>(a0 + i);
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
}

// Patience matching: lines found once on each side anchor the match, in the
// order both keep; what lies between is matched the same way.
void matchRange(const std::vector<std::string_view>& a, std::size_t a0, std::size_t a1,
                const std::vector<std::string_view>& b, std::size_t b0, std::size_t b1, std::vector<std::int32_t>& oldOf)
{
    // Equal lines at both ends are matched first. This is the common case of a small edit, and it
    // shrinks the range the maps and the table must cover.
    while (a0 < a1 && b0 < b1 && a[a0] == b[b0])
        oldOf[b0++] = static_cast<std::int32_t>(a0++);
    while (a0 < a1 && b0 < b1 && a[a1 - 1] == b[b1 - 1])
        oldOf[--b1] = static_cast<std::int32_t>(--a1);
    if (a0 == a1 || b0 == b1)
        return;
    struct Seen {
        std::uint32_t inA = 0, inB = 0;
        std::size_t atA = 0, atB = 0;
    };
    // Counts each text on each side and keeps its last place. For a text counted once, the last
    // place is its only place, so atA is right for unique lines.
    std::unordered_map<std::string_view, Seen> seen;
    for (std::size_t i = a0; i < a1; ++i) {
        Seen& entry = seen[a[i]];
        ++entry.inA;
        entry.atA = i;
    }
    for (std::size_t j = b0; j < b1; ++j) {
        const auto found = seen.find(b[j]);
        if (found != seen.end()) {
            ++found->second.inB;
            found->second.atB = j;
        }
    }
    // unique holds lines found exactly once in each range, in their order in b. Lines of b that
    // are not in a never enter seen, so they can never be unique.
    std::vector<std::pair<std::size_t, std::size_t>> unique; // (in b, in a), by b
    for (std::size_t j = b0; j < b1; ++j)
        if (const auto found = seen.find(b[j]); found != seen.end() && found->second.inA == 1 && found->second.inB == 1)
            unique.emplace_back(j, found->second.atA);
    // Without anchors, the whole range falls to the table match, which leaves large ranges
    // unmatched.
    if (unique.empty()) {
        matchSmall(a, a0, a1, b, b0, b1, oldOf);
        return;
    }
    // The longest run of them whose places in a increase.
    std::vector<std::size_t> tails;       // index into unique of the smallest tail of each length
    // Longest increasing run by patience sorting. tails[len-1] is the entry that ends a run of
    // that length with the smallest place in a, and before links each entry to the one ahead of
    // it. For example, places 3, 1, 2 in a leave tails with the entries at 1 and 2, giving a run
    // of two.
    std::vector<std::size_t> before(unique.size(), SIZE_MAX);
    for (std::size_t k = 0; k < unique.size(); ++k) {
        const auto place = std::lower_bound(tails.begin(), tails.end(), unique[k].second,
                                            [&](std::size_t t, std::size_t value) { return unique[t].second < value; });
        if (place != tails.begin())
            before[k] = *(place - 1);
        if (place == tails.end())
            tails.push_back(k);
        else
            *place = k;
    }
    std::vector<std::size_t> chain;
    // Follows the links back from the end of the longest run, then reverses them into order.
    for (std::size_t k = tails.back(); k != SIZE_MAX; k = before[k])
        chain.push_back(k);
    std::reverse(chain.begin(), chain.end());
    std::size_t fromA = a0;
    std::size_t fromB = b0;
    // Each anchor is matched and the gap before it is matched recursively, so the anchors split
    // the work into smaller ranges.
    for (const std::size_t k : chain) {
        const auto [j, i] = unique[k];
        matchRange(a, fromA, i, b, fromB, j, oldOf);
        oldOf[j] = static_cast<std::int32_t>(i);
        fromA = i + 1;
        fromB = j + 1;
    }
    matchRange(a, fromA, a1, b, fromB, b1, oldOf);
}

} // namespace

// Keeps its own copy of the tables; the document stays empty until setProgram or loadMarks writes
// it.
SourceViewState::SourceViewState(const SourceTables& tables) : tables_(tables) {}

void SourceViewState::setProgram(std::string_view programText)
{
    // Keeps only hex digits, upper-cased, and skips white space. The first other character stops
    // the scan and sets problem_, and the digits are then emptied so the source written is empty.
    std::string digits;
    digits.reserve(programText.size());
    problem_.clear();
    for (const char c : programText) {
        if (isHexDigit(c)) {
            digits.push_back(upperAscii(c));
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            problem_ = std::string("The program text holds '") + c + "', which is not a hex digit.";
            break;
        }
    }
    if (!problem_.empty())
        digits.clear();
    // A last unpaired digit is dropped: "A0B" becomes "A0".
    if (digits.size() % 2 != 0)
        digits.pop_back();
    // Writing again is skipped only when the digits are the same and a document already exists.
    if (digits == digits_ && !document_.lines.empty())
        return;
    digits_ = std::move(digits);
    rewrite();
}

void SourceViewState::rewrite()
{
    try {
        // Marks are cut to the program's size in bytes for the writer only. If the program
        // shrinks, marks_ keeps the marks past its end, and they come back when the program grows.
        // When the writer throws, the document is empty and problem_ holds the reason.
        document_ = writeUserSource(digits_, tables_, fitted(marks_, static_cast<std::uint32_t>(digits_.size() / 2)));
    } catch (const std::exception& error) {
        document_ = SourceDocument();
        problem_ = std::string("No source can be written: ") + error.what();
    }
    // lineStarts_ holds each line's start in document_.text plus one entry past the end, so line i
    // spans entries i to i+1. The loop relies on document_.lines having one entry per
    // '\n'-separated line of the text.
    lineStarts_.clear();
    lineStarts_.reserve(document_.lines.size() + 1);
    std::size_t start = 0;
    for (std::size_t i = 0; i < document_.lines.size(); ++i) {
        lineStarts_.push_back(start);
        const std::size_t end = document_.text.find('\n', start);
        start = end == std::string::npos ? document_.text.size() : end + 1;
    }
    lineStarts_.push_back(start);
}

std::string_view SourceViewState::lineText(std::uint32_t line) const
{
    if (line >= document_.lines.size())
        return {};
    std::string_view text = std::string_view(document_.text).substr(lineStarts_[line], lineStarts_[line + 1] - lineStarts_[line]);
    if (text.ends_with('\n'))
        text.remove_suffix(1);
    return text;
}

std::optional<std::uint32_t> SourceViewState::addressOf(std::uint32_t line) const
{
    // Adds the line's offset to the platform's load address.
    if (line >= document_.lines.size() || document_.lines[line].length == 0)
        return std::nullopt;
    return platform::LoadAddress + document_.lines[line].offset;
}

std::optional<DigitSpanOfLine> SourceViewState::digitsOf(std::uint32_t line) const
{
    if (line >= document_.lines.size() || document_.lines[line].length == 0)
        return std::nullopt;
    const SourceLine& entry = document_.lines[line];
    // Each byte is two hex digits, so a line at offset 3 holding 2 bytes stands for digits 6 to 9:
    // start 6, length 4.
    return DigitSpanOfLine{std::size_t{entry.offset} * 2, std::size_t{entry.length} * 2};
}

std::optional<std::uint32_t> SourceViewState::lineOfDigit(std::size_t digit) const
{
    if (digits_.empty() || document_.lines.empty())
        return std::nullopt;
    // Digits past the end are clamped to the last digit. Digit 7 is byte 3, and
    // SourceDocument::lineOf maps the byte to its line.
    const auto byte = static_cast<std::uint32_t>(std::min(digit, digits_.size() - 1) / 2);
    return document_.lineOf(byte);
}

std::string SourceViewState::wordAt(std::uint32_t line, std::uint32_t column) const
{
    const std::string_view text = lineText(line);
    const std::size_t comment = text.find(';');
    // An out-of-range column, a column past the first ';' or one on a non-name character gives
    // empty. Otherwise the word is widened both ways over name characters.
    if (column >= text.size() || (comment != std::string_view::npos && column > comment) || !isWordCharacter(text[column]))
        return {};
    std::size_t start = column;
    while (start > 0 && isWordCharacter(text[start - 1]))
        --start;
    std::size_t end = column;
    while (end < text.size() && isWordCharacter(text[end]))
        ++end;
    // A word starting with a digit, such as 0FFh, is a number, not a name.
    if (std::isdigit(static_cast<unsigned char>(text[start])))
        return {}; // a number
    return std::string(text.substr(start, end - start));
}

std::optional<std::uint32_t> SourceViewState::definitionOf(const std::string& label) const
{
    // document_.labelLines maps each label to the line that defines it.
    const auto found = document_.labelLines.find(label);
    if (found == document_.labelLines.end())
        return std::nullopt;
    return found->second;
}

std::string SourceViewState::describe(const std::string& name) const
{
    if (name.empty())
        return {};
    // Labels come first. The text gives the label's address, its 1-based line and the 1-based
    // lines that use it, at most eight followed by a count of the rest: ten uses list eight and
    // add " and 2 more".
    if (const std::optional<std::uint32_t> line = definitionOf(name)) {
        const SourceLine& entry = document_.lines[*line];
        std::string text = name + ": label at " +
                           hexWordNotation(static_cast<std::uint16_t>(platform::LoadAddress + entry.offset)) + ", line " +
                           std::to_string(*line + 1);
        const auto uses = document_.uses.find(name);
        if (uses == document_.uses.end() || uses->second.empty())
            return text + "; not used in the program";
        text += "; used on line" + std::string(uses->second.size() > 1 ? "s " : " ");
        for (std::size_t i = 0; i < uses->second.size(); ++i) {
            if (i == 8) {
                text += " and " + std::to_string(uses->second.size() - 8) + " more";
                break;
            }
            text += (i ? ", " : "") + std::to_string(uses->second[i] + 1);
        }
        return text;
    }
    // The names the source defines with equ: ROM calls, RAM addresses and flags.
    std::optional<EquateLine> equate;
    // Other names are looked for as a line of the text starting "name:". Each candidate is parsed
    // with equateLine until one parses.
    for (std::size_t at = 0; !equate && (at = document_.text.find("\n" + name + ":", at)) != std::string::npos; ++at) {
        const std::size_t end = document_.text.find('\n', at + 1);
        // On the last line, end is npos, and substr then takes the rest of the text.
        equate = equateLine(std::string_view(document_.text).substr(at + 1, end - at - 1));
    }
    if (!equate)
        return {};
    const std::string valueText(equate->value);
    // A value ending in 'h' is read as hex, any other as decimal: "8478h" gives 0x8478. A value
    // that does not parse gives no description.
    const bool hex = valueText.ends_with('h');
    unsigned value = 0;
    try {
        value = static_cast<unsigned>(std::stoul(hex ? valueText.substr(0, valueText.size() - 1) : valueText, nullptr,
                                                 hex ? 16 : 10));
    } catch (const std::exception&) {
        return {};
    }
    // A hex value is checked against the RAM names, then the ROM entry points. Each only counts
    // when the table's name at that address is this same name; otherwise the plain value is shown.
    if (hex) {
        if (const RamAddress* ram = tables_.names.ramName(static_cast<std::uint16_t>(value)); ram && ram->name == name)
            return name + ": RAM address " + hexWordNotation(static_cast<std::uint16_t>(value));
        const std::string* entry = tables_.entryPoints.nameAt(static_cast<std::uint16_t>(value));
        if (entry && *entry == name)
            return name + ": ROM call at " + hexWordNotation(static_cast<std::uint16_t>(value)) +
                   ", made with rst 28h and its address (bcall(" + name + "))";
        return name + " = " + valueText;
    }
    // A decimal value is tried as an iy offset naming a flag group, then as a bit number in any
    // flag byte from iy+0 to iy+127.
    if (const IyFlag* group = tables_.names.group(static_cast<int>(value)); group && group->group == name)
        return name + ": the OS's flag byte at (iy+" + std::to_string(value) + ")";
    for (int offset = 0; offset < 128; ++offset)
        if (const IyFlag* flag = tables_.names.flag(offset, static_cast<int>(value)); flag && flag->flag == name)
            return name + ": bit " + std::to_string(value) + " of the flag byte " + flag->group + " (iy+" +
                   std::to_string(offset) + ")";
    return name + ": " + valueText;
}

void SourceViewState::noteJumpFrom(std::uint32_t line)
{
    // The line's byte offset is stored rather than the line, so back() can find the line after the
    // source is written again. Lines out of range are ignored.
    if (line < document_.lines.size())
        jumps_.push_back(document_.lines[line].offset);
}

std::optional<std::uint32_t> SourceViewState::back()
{
    if (jumps_.empty() || document_.lines.empty())
        return std::nullopt;
    // Pops the newest jump, and lineOf maps its offset to a line of the current document.
    const std::uint32_t offset = jumps_.back();
    jumps_.pop_back();
    return document_.lineOf(offset);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> SourceViewState::bytesOf(std::uint32_t firstLine,
                                                                                 std::uint32_t lastLine) const
{
    std::optional<std::pair<std::uint32_t, std::uint32_t>> span;
    // Lines without bytes are skipped. The span is half-open, from the lowest start to the highest
    // end: lines at 4 of length 3 and at 9 of length 1 give (4, 10), which also covers the bytes
    // of any lines between them.
    for (std::uint32_t line = firstLine; line <= lastLine && line < document_.lines.size(); ++line) {
        const SourceLine& entry = document_.lines[line];
        if (entry.length == 0)
            continue;
        if (!span)
            span = std::pair{entry.offset, entry.offset + entry.length};
        span->first = std::min(span->first, entry.offset);
        span->second = std::max(span->second, entry.offset + entry.length);
    }
    return span;
}

std::string SourceViewState::markLines(std::uint32_t firstLine, std::uint32_t lastLine, MarkKind kind)
{
    return putMark(firstLine, lastLine, kind);
}

std::string SourceViewState::clearMarks(std::uint32_t firstLine, std::uint32_t lastLine)
{
    // Passing no kind takes the marks off the span and adds none.
    return putMark(firstLine, lastLine, std::nullopt);
}

std::string SourceViewState::putMark(std::uint32_t firstLine, std::uint32_t lastLine, std::optional<MarkKind> kind)
{
    const auto span = bytesOf(firstLine, lastLine);
    if (!span)
        return "The lines chosen hold no bytes of the program.";
    // Works on a copy, so marks_ is only replaced through change(), which records the undo step.
    Marks marks = marks_;
    std::vector<Mark> kept;
    for (const Mark& mark : marks.marks) {
        const std::uint32_t end = mark.offset + mark.length;
        // Marks wholly outside the span are kept. One that overlaps the span keeps only its parts
        // outside it: a span of 4 to 8 over a mark at 2 of length 10 leaves 2 of length 2 and 8 of
        // length 4.
        if (end <= span->first || mark.offset >= span->second) {
            kept.push_back(mark);
            continue;
        }
        // The parts outside the new mark stay as they were.
        if (mark.offset < span->first)
            kept.push_back({mark.offset, span->first - mark.offset, mark.kind});
        if (end > span->second)
            kept.push_back({span->second, end - span->second, mark.kind});
    }
    if (kind)
        kept.push_back({span->first, span->second - span->first, *kind});
    std::sort(kept.begin(), kept.end(), [](const Mark& a, const Mark& b) { return a.offset < b.offset; });
    marks.marks = std::move(kept);
    // A correction that leaves the marks equal adds no undo step.
    if (marks == marks_)
        return {};
    change(std::move(marks));
    return {};
}

std::string SourceViewState::renameLabel(const std::string& label, const std::string& newName)
{
    // Only labels the current document defines can be renamed, and renaming to the same name does
    // nothing.
    const std::optional<std::uint32_t> line = definitionOf(label);
    if (!line)
        return "\"" + label + "\" is not a label of this source.";
    if (newName == label)
        return {};
    if (!isLabelName(newName))
        return "\"" + newName + "\" cannot be a label: it must start with a letter or _, go on with letters, "
               "digits or _, and not be a register or condition.";
    // A name the source already has (another label, a ROM call, a RAM or flag
    // name) would be two things at once; assemblers do not tell case apart.
    const std::string folded = lowerCased(newName);
    // Searches the whole lower-cased text for the new name as a whole word, so any use counts,
    // comments included. The start and end checks ignore matches inside longer names. A rename
    // that only changes the letter case is let through.
    const std::string text = lowerCased(document_.text);
    for (std::size_t at = text.find(folded); at != std::string::npos; at = text.find(folded, at + 1)) {
        const bool starts = at == 0 || !isWordCharacter(text[at - 1]);
        const bool ends = at + folded.size() >= text.size() || !isWordCharacter(text[at + folded.size()]);
        if (starts && ends && lowerCased(label) != folded)
            return "\"" + newName + "\" is already a name in this source.";
    }
    Marks marks = marks_;
    // The new name is stored under the defining line's byte offset, where the writer picks it up.
    marks.labels[document_.lines[*line].offset] = newName;
    change(std::move(marks));
    return {};
}

std::string SourceViewState::setComment(std::uint32_t line, const std::string& text)
{
    // The comment is kept by the line's byte offset, so it follows the byte when the source is
    // written again.
    if (line >= document_.lines.size() || (document_.lines[line].length == 0 &&
                                           document_.lines[line].kind != SourceLine::Kind::Label))
        return "Comments go on lines that hold bytes of the program or a label.";
    if (text.find_first_of("\r\n") != std::string::npos)
        return "A comment is one line.";
    Marks marks = marks_;
    const std::uint32_t offset = document_.lines[line].offset;
    // An empty text erases the comment, and a comment left unchanged adds no undo step.
    if (text.empty())
        marks.comments.erase(offset);
    else
        marks.comments[offset] = text;
    if (marks != marks_)
        change(std::move(marks));
    return {};
}

std::string SourceViewState::commentOf(std::uint32_t line) const
{
    if (line >= document_.lines.size())
        return {};
    const auto found = marks_.comments.find(document_.lines[line].offset);
    return found == marks_.comments.end() ? std::string() : found->second;
}

void SourceViewState::change(Marks marks)
{
    // The old marks go to the undo stack without digits, because a correction leaves the program
    // alone. Any new change drops the redo history.
    undo_.push_back({std::move(marks_), std::nullopt});
    redo_.clear();
    marks_ = std::move(marks);
    rewrite();
}

bool SourceViewState::step(std::vector<Step>& from, std::vector<Step>& to)
{
    if (from.empty())
        return false;
    // The current state is pushed to the other stack in the same shape. A step that carried digits
    // takes the current digits with it, so redo after undo restores them.
    Step taken = std::move(from.back());
    from.pop_back();
    // A rebuild's bytes come back only while the program is the one it left:
    // digits typed into the program box since are the user's too.
    const bool bytes = taken.digits.has_value();
    to.push_back({std::move(marks_), bytes ? std::optional(digits_) : std::nullopt});
    marks_ = std::move(taken.marks);
    if (bytes)
        digits_ = std::move(*taken.digits);
    rewrite();
    return bytes;
}

// undo moves a step from undo_ to redo_, and redo moves one back.
bool SourceViewState::undo() { return step(undo_, redo_); }

bool SourceViewState::redo() { return step(redo_, undo_); }

void SourceViewState::loadMarks(Marks marks)
{
    // savedMarks_ becomes the loaded set, so marksModified() is false until the next change. The
    // history is cleared because its steps hold marks from before the load.
    marks_ = std::move(marks);
    savedMarks_ = marks_;
    undo_.clear();
    redo_.clear();
    rewrite();
}

std::vector<std::int32_t> matchLines(const std::vector<std::string_view>& before,
                                     const std::vector<std::string_view>& after)
{
    // Every line starts at -1, unmatched.
    std::vector<std::int32_t> oldOf(after.size(), -1);
    matchRange(before, 0, before.size(), after, 0, after.size(), oldOf);
    // Lines moved elsewhere: an unmatched line found once among the unmatched
    // of each side is the same line.
    std::vector<bool> used(before.size(), false);
    // Marks the before lines already matched in order.
    for (const std::int32_t i : oldOf)
        if (i >= 0)
            used[static_cast<std::size_t>(i)] = true;
    std::unordered_map<std::string_view, std::pair<std::uint32_t, std::size_t>> left; // count, place
    // Counts each unmatched before text and keeps its last place. Blank lines are left out,
    // because they repeat and would pair at random.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!used[i] && !trimmed(before[i]).empty()) {
            auto& entry = left[before[i]];
            ++entry.first;
            entry.second = i;
        }
    std::unordered_map<std::string_view, std::uint32_t> typed;
    // Counts each unmatched after text.
    for (std::size_t j = 0; j < after.size(); ++j)
        if (oldOf[j] < 0)
            ++typed[after[j]];
    for (std::size_t j = 0; j < after.size(); ++j) {
        if (oldOf[j] >= 0)
            continue;
        const auto found = left.find(after[j]);
        // A line is paired only when its text is unmatched exactly once on each side. A block
        // moved down the file is then matched line by line, as long as none of its lines repeats
        // among the unmatched.
        if (found != left.end() && found->second.first == 1 && typed[after[j]] == 1)
            oldOf[j] = static_cast<std::int32_t>(found->second.second);
    }
    return oldOf;
}

void SourceViewState::adoptEdits(std::string_view editedText, const std::vector<AssembledLine>& assembled,
                                 std::string_view programDigits)
{
    // As in setProgram, the digits are upper-cased and a last unpaired digit is dropped.
    std::string digits = upperCased(programDigits);
    if (digits.size() % 2 != 0)
        digits.pop_back();
    const auto size = static_cast<std::uint32_t>(digits.size() / 2);

    const std::vector<std::string_view> before = splitLines(document_.text);
    const std::vector<std::string_view> after = splitLines(editedText);
    const std::vector<std::int32_t> oldOf = matchLines(before, after);
    const std::vector<SourceLine>& oldLines = document_.lines;
    // Gives null for -1 and for indexes past the old line count.
    const auto oldLine = [&](std::int32_t index) -> const SourceLine* {
        return index >= 0 && static_cast<std::size_t>(index) < oldLines.size() ? &oldLines[static_cast<std::size_t>(index)]
                                                                                 : nullptr;
    };

    // Each new line's bytes, and for a line without bytes the byte it stands before.
    struct Place {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    std::vector<Place> places(after.size());
    // Lines out of range, lines without bytes and lines starting past the program are skipped, and
    // lengths are cut to the program's end. Several records for one line widen its span: 10 of
    // length 2 and 12 of length 3 give 10 of length 5.
    for (const AssembledLine& line : assembled) {
        if (line.line >= after.size() || line.length == 0 || line.offset >= size)
            continue;
        Place& place = places[line.line];
        if (place.length == 0)
            place = {line.offset, std::min(line.length, size - line.offset)};
        else
            place.length = std::max(place.offset + place.length, std::min(line.offset + line.length, size)) - place.offset;
    }
    // Walking back, each line without bytes takes the offset of the next line that has bytes, or
    // size if none follows. Labels and comments on it then attach to the byte after it.
    for (std::uint32_t next = size, j = static_cast<std::uint32_t>(after.size()); j-- > 0;) {
        if (places[j].length > 0)
            next = places[j].offset;
        else
            places[j].offset = next;
    }

    // Where the bytes of each old line went: lines kept as they were.
    std::vector<std::optional<std::uint32_t>> movedTo(oldLines.size());
    // An old line's bytes count as moved only when the matched new line has the same length, and
    // its marks go to the new offset. Marks on lines whose length changed are dropped.
    for (std::size_t j = 0; j < after.size(); ++j) {
        const SourceLine* old = oldLine(oldOf[j]);
        if (old && old->length > 0 && places[j].length == old->length)
            movedTo[static_cast<std::size_t>(oldOf[j])] = places[j].offset;
    }

    Marks carried;
    // Marks: the part on each line that was kept, at its new place.
    std::vector<Mark> pieces;
    for (const Mark& mark : marks_.marks) {
        const std::uint32_t end = mark.offset + mark.length;
        // Lines go by offset: from the last line starting before the mark (it
        // may hold its first byte) to the first starting after it.
        std::size_t i = static_cast<std::size_t>(
            std::partition_point(oldLines.begin(), oldLines.end(),
                                 [&](const SourceLine& line) { return line.offset < mark.offset; }) -
            oldLines.begin());
        // Steps back over lines without bytes to the last line with bytes before i. If that line
        // reaches into the mark, the walk starts from it: a line at 4 of length 4 holds the start
        // of a mark at 6.
        std::size_t before = i;
        while (before > 0 && oldLines[before - 1].length == 0)
            --before;
        if (before > 0 && oldLines[before - 1].offset + oldLines[before - 1].length > mark.offset)
            i = before - 1;
        // Each old line over the mark carries its part of it: a mark at 6 of length 4 over a line
        // at 4 of length 4 that moved to 20 gives a piece at 22 of length 2.
        for (; i < oldLines.size() && oldLines[i].offset < end; ++i) {
            const SourceLine& line = oldLines[i];
            if (line.length == 0 || !movedTo[i] || line.offset + line.length <= mark.offset)
                continue;
            const std::uint32_t from = std::max(mark.offset, line.offset);
            const std::uint32_t to = std::min(end, line.offset + line.length);
            pieces.push_back({*movedTo[i] + (from - line.offset), to - from, mark.kind});
        }
    }
    // Pieces are merged in offset order. A piece that overlaps the last one is dropped, and a
    // piece that touches the last one with the same kind joins it.
    std::sort(pieces.begin(), pieces.end(), [](const Mark& a, const Mark& b) { return a.offset < b.offset; });
    for (const Mark& piece : pieces) {
        if (!carried.marks.empty()) {
            Mark& last = carried.marks.back();
            if (piece.offset < last.offset + last.length)
                continue; // two lines at one place: the first keeps it
            if (piece.offset == last.offset + last.length && piece.kind == last.kind) {
                last.length += piece.length;
                continue;
            }
        }
        carried.marks.push_back(piece);
    }

    // The names the writer made up: they are made again wherever they are needed.
    std::unordered_set<std::string> userNames;
    // Names in marks_.labels are the user's. Every other label of the document is left out, so the
    // writer names it again.
    for (const auto& [offset, name] : marks_.labels)
        userNames.insert(name);
    std::unordered_set<std::string> madeUp;
    for (const auto& [name, line] : document_.labelLines)
        if (!userNames.contains(name))
            madeUp.insert(name);

    // org is the first line whose code, after an optional '.', is "org" followed by a blank. Typed
    // lines before it become head lines; with no org line, all of them do.
    std::size_t org = after.size();
    for (std::size_t j = 0; j < after.size(); ++j) {
        std::string_view code = trimmed(after[j].substr(0, commentStart(after[j])));
        if (code.starts_with('.'))
            code.remove_prefix(1);
        if (code.size() > 3 && lowerCased(std::string(code.substr(0, 3))) == "org" &&
            std::isspace(static_cast<unsigned char>(code[3]))) {
            org = j;
            break;
        }
    }
    // Several comments for one offset are joined with "; " in line order.
    const auto addComment = [&](std::uint32_t offset, const std::string& text) {
        if (text.empty())
            return;
        std::string& comment = carried.comments[offset];
        comment = comment.empty() ? text : comment + "; " + text;
    };
    for (std::size_t j = 0; j < after.size(); ++j) {
        const std::string_view line = after[j];
        const SourceLine* old = oldLine(oldOf[j]);
        const Place& place = places[j];
        const bool bytes = place.length > 0;
        const std::string label = labelOfLine(line, bytes);
        // A typed label that the writer did not make up is kept at its offset. When another label
        // already holds that offset, the line is kept as typed text instead, so that name is not
        // lost.
        if (!label.empty() && !madeUp.contains(label)) {
            if (!carried.labels.emplace(place.offset, label).second)
                carried.typedLines[place.offset].emplace_back(line);
        }
        // A label line without bytes ends here. Its comment is taken only when the line is new or
        // changed.
        if (!label.empty() && !bytes) {
            if (!old)
                addComment(place.offset, commentOfLine(line));
            continue;
        }
        // A new or changed line gives its comment as typed. An unchanged line keeps its stored
        // comment only when lineOf gives that old line for its offset, so lines sharing an offset
        // do not copy one comment.
        if (bytes) {
            if (!old) {
                addComment(place.offset, commentOfLine(line));
            } else if (old->length > 0) {
                if (const auto comment = marks_.comments.find(old->offset); comment != marks_.comments.end() &&
                                                                            document_.lineOf(old->offset) == static_cast<std::uint32_t>(oldOf[j]))
                    addComment(place.offset, comment->second);
            }
            continue;
        }
        // A line without bytes: the writer's own lines are written again; the user's are kept as typed.
        if (old && old->kind != SourceLine::Kind::Typed)
            continue;
        // Lines before the org line go to the head; later ones go before the byte at their place.
        if (j < org)
            carried.headLines.emplace_back(line);
        else
            carried.typedLines[place.offset].emplace_back(line);
    }

    // One undo step holds the old marks and the old digits, so undoing the edit restores the
    // program too.
    undo_.push_back({std::move(marks_), digits_});
    redo_.clear();
    marks_ = std::move(carried);
    digits_ = std::move(digits);
    problem_.clear();
    rewrite();
}

} // namespace quorvel
