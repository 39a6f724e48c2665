#include "source/source_view_state.h"

#include "analysis/marks_file.h"
#include "core/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace quorvel {

namespace {

bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string hex4(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", value & 0xFFFF);
    return text;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The marks cut to a program of size bytes, as the writer takes them.
Marks fitted(const Marks& marks, std::uint32_t size)
{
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
    return out;
}

} // namespace

SourceViewState::SourceViewState(const SourceTables& tables) : tables_(tables) {}

void SourceViewState::setProgram(std::string_view programText)
{
    std::string digits;
    digits.reserve(programText.size());
    problem_.clear();
    for (const char c : programText) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            problem_ = std::string("The program text holds '") + c + "', which is not a hex digit.";
            break;
        }
    }
    if (!problem_.empty())
        digits.clear();
    if (digits.size() % 2 != 0)
        digits.pop_back();
    if (digits == digits_ && !document_.lines.empty())
        return;
    digits_ = std::move(digits);
    rewrite();
}

void SourceViewState::rewrite()
{
    try {
        document_ = writeSource(digits_, tables_, fitted(marks_, static_cast<std::uint32_t>(digits_.size() / 2)));
    } catch (const std::exception& error) {
        document_ = SourceDocument();
        problem_ = std::string("No source can be written: ") + error.what();
    }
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
    if (line >= document_.lines.size() || document_.lines[line].length == 0)
        return std::nullopt;
    return platform::LoadAddress + document_.lines[line].offset;
}

std::optional<DigitSpanOfLine> SourceViewState::digitsOf(std::uint32_t line) const
{
    if (line >= document_.lines.size() || document_.lines[line].length == 0)
        return std::nullopt;
    const SourceLine& entry = document_.lines[line];
    return DigitSpanOfLine{std::size_t{entry.offset} * 2, std::size_t{entry.length} * 2};
}

std::optional<std::uint32_t> SourceViewState::lineOfDigit(std::size_t digit) const
{
    if (digits_.empty() || document_.lines.empty())
        return std::nullopt;
    const auto byte = static_cast<std::uint32_t>(std::min(digit, digits_.size() - 1) / 2);
    return document_.lineOf(byte);
}

std::string SourceViewState::wordAt(std::uint32_t line, std::uint32_t column) const
{
    const std::string_view text = lineText(line);
    const std::size_t comment = text.find(';');
    if (column >= text.size() || (comment != std::string_view::npos && column > comment) || !isWordCharacter(text[column]))
        return {};
    std::size_t start = column;
    while (start > 0 && isWordCharacter(text[start - 1]))
        --start;
    std::size_t end = column;
    while (end < text.size() && isWordCharacter(text[end]))
        ++end;
    if (std::isdigit(static_cast<unsigned char>(text[start])))
        return {}; // a number
    return std::string(text.substr(start, end - start));
}

std::optional<std::uint32_t> SourceViewState::definitionOf(const std::string& label) const
{
    const auto found = document_.labelLines.find(label);
    if (found == document_.labelLines.end())
        return std::nullopt;
    return found->second;
}

std::string SourceViewState::describe(const std::string& name) const
{
    if (name.empty())
        return {};
    if (const std::optional<std::uint32_t> line = definitionOf(name)) {
        const SourceLine& entry = document_.lines[*line];
        std::string text = name + ": label at " + hex4(platform::LoadAddress + entry.offset) + ", line " +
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
    for (std::size_t at = 0; !equate && (at = document_.text.find("\n" + name + ":", at)) != std::string::npos; ++at) {
        const std::size_t end = document_.text.find('\n', at + 1);
        equate = equateLine(std::string_view(document_.text).substr(at + 1, end - at - 1));
    }
    if (!equate)
        return {};
    const std::string valueText(equate->value);
    const bool hex = valueText.ends_with('h');
    unsigned value = 0;
    try {
        value = static_cast<unsigned>(std::stoul(hex ? valueText.substr(0, valueText.size() - 1) : valueText, nullptr,
                                                 hex ? 16 : 10));
    } catch (const std::exception&) {
        return {};
    }
    if (hex) {
        if (const RamAddress* ram = tables_.names.ramName(static_cast<std::uint16_t>(value)); ram && ram->name == name)
            return name + ": RAM address " + hex4(value);
        std::string call = "b_call(" + hex4(value) + ")";
        if (tables_.entryPoints.LookupEntryPoint(call, call) == 1 && call == "b_call(" + name + ")")
            return name + ": ROM call at " + hex4(value) + ", made with rst 28h and its address (bcall(" + name + "))";
        return name + " = " + valueText;
    }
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
    if (line < document_.lines.size())
        jumps_.push_back(document_.lines[line].offset);
}

std::optional<std::uint32_t> SourceViewState::back()
{
    if (jumps_.empty() || document_.lines.empty())
        return std::nullopt;
    const std::uint32_t offset = jumps_.back();
    jumps_.pop_back();
    return document_.lineOf(offset);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> SourceViewState::bytesOf(std::uint32_t firstLine,
                                                                                 std::uint32_t lastLine) const
{
    std::optional<std::pair<std::uint32_t, std::uint32_t>> span;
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
    return putMark(firstLine, lastLine, std::nullopt);
}

std::string SourceViewState::putMark(std::uint32_t firstLine, std::uint32_t lastLine, std::optional<MarkKind> kind)
{
    const auto span = bytesOf(firstLine, lastLine);
    if (!span)
        return "The lines chosen hold no bytes of the program.";
    Marks marks = marks_;
    std::vector<Mark> kept;
    for (const Mark& mark : marks.marks) {
        const std::uint32_t end = mark.offset + mark.length;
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
    if (marks == marks_)
        return {};
    change(std::move(marks));
    return {};
}

std::string SourceViewState::renameLabel(const std::string& label, const std::string& newName)
{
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
    const std::string folded = lowerCase(newName);
    const std::string text = lowerCase(document_.text);
    for (std::size_t at = text.find(folded); at != std::string::npos; at = text.find(folded, at + 1)) {
        const bool starts = at == 0 || !isWordCharacter(text[at - 1]);
        const bool ends = at + folded.size() >= text.size() || !isWordCharacter(text[at + folded.size()]);
        if (starts && ends && lowerCase(label) != folded)
            return "\"" + newName + "\" is already a name in this source.";
    }
    Marks marks = marks_;
    marks.labels[document_.lines[*line].offset] = newName;
    change(std::move(marks));
    return {};
}

std::string SourceViewState::setComment(std::uint32_t line, const std::string& text)
{
    if (line >= document_.lines.size() || (document_.lines[line].length == 0 &&
                                           document_.lines[line].kind != SourceLine::Kind::Label))
        return "Comments go on lines that hold bytes of the program or a label.";
    if (text.find_first_of("\r\n") != std::string::npos)
        return "A comment is one line.";
    Marks marks = marks_;
    const std::uint32_t offset = document_.lines[line].offset;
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
    undo_.push_back(std::move(marks_));
    redo_.clear();
    marks_ = std::move(marks);
    rewrite();
}

void SourceViewState::undo()
{
    if (undo_.empty())
        return;
    redo_.push_back(std::move(marks_));
    marks_ = std::move(undo_.back());
    undo_.pop_back();
    rewrite();
}

void SourceViewState::redo()
{
    if (redo_.empty())
        return;
    undo_.push_back(std::move(marks_));
    marks_ = std::move(redo_.back());
    redo_.pop_back();
    rewrite();
}

void SourceViewState::loadMarks(Marks marks)
{
    marks_ = std::move(marks);
    savedMarks_ = marks_;
    undo_.clear();
    redo_.clear();
    rewrite();
}

} // namespace quorvel
