/*
 * Drives one assembly run and shapes its report. Assembler::run sets the start address, the
 * dialect and the command-line defines, reads the main text in a first pass that stores
 * statements, reports unclosed #if, #macro and #comment blocks, and then runs the second pass and
 * gathers bytes, listing and messages into a Result. errorAtLine collects errors and warnings
 * keyed by how many statements were stored so far, and grouped later sorts them by that key and
 * folds repeats of a kind into a count line. The free functions build a fresh Assembler for a
 * single run; assembleLine then checks that its one line made exactly one byte-making code
 * statement.
 */
#include "assembler/assembler.h"
#include "assembler/assembler_internals.h"

#include <algorithm>
#include <cstdio>

namespace quorvel::assembler {

namespace detail {

Result Assembler::run(std::string_view source, std::optional<std::uint32_t> start)
{
    // placed_ is set only when the caller gives an address; otherwise the run starts at
    // ProgramStart.
    placed_ = start.has_value();
    address_ = origin_ = start.value_or(ProgramStart);
    // An explicit dialect in the options wins; Detect inspects the text and falls back to Pasmo.
    dialect_ = options_.dialect != Dialect::Detect ? options_.dialect
               : looksLikeTiDialect(source)        ? Dialect::Ti
                                                   : Dialect::Pasmo;
    for (const auto& [name, value] : options_.defines) {
        Define definition;
        definition.name = name;
        definition.body = value;
        // The key is the lower-cased name, so two -D names differing only in case leave the later
        // one's value.
        defines_[lowerCased(name)] = std::move(definition);
    }
    // Room for what a source of this size holds, so that the arrays are not
    // copied as they grow (pages not used are never touched).
    statements_.reserve(source.size() / 12 + 16);
    nodes_.reserve(source.size() / 3 + 16);
    items_.reserve(source.size() / 4 + 16);
    texts_.reserve(source.size() / 2 + 16);
    lines_.reserve(source.size() / 16 + 16);
    // The main text is file 0, with empty storage because its text is the caller's view; errors
    // with no known line fall back to this entry's name.
    files_.push_back(std::make_unique<SourceFile>(SourceFile{options_.fileName, options_.fileName, {}, source}));
    readFile(0, 0);
    if (!conditions_.empty())
        errorAtLine(lastLine_, 0, "#if without #endif");
    if (recording_)
        errorAtLine(lastLine_, 0, "#macro " + recording_->name + " without #endmacro");
    if (recordingComment_)
        errorAtLine(lastLine_, 0, "#comment without #endcomment");
    secondPass();
    Result result;
    result.dialect = dialect_;
    // Once the cap was hit, all dropped errors add just one to the count, matching the single
    // notice appended below.
    result.errorCount = errors_.size() + (tooManyErrors_ ? 1 : 0);
    result.errors = grouped(errors_);
    if (tooManyErrors_) {
        Error error;
        error.file = files_[0]->name;
        error.message = "more than " + std::to_string(MaxErrors) + " errors; the rest are not shown";
        result.errors.push_back(std::move(error));
    }
    result.warnings = grouped(warnings_);
    // lowest_ starts at AddressSpace and highest_ at 0, so a range exists only once some byte was
    // put; highest_ serves as the end of the copied range.
    if (lowest_ < highest_) {
        result.origin = lowest_;
        result.bytes.assign(memory_.begin() + lowest_, memory_.begin() + highest_);
    } else {
        // With no bytes, the origin is the first org seen, or else origin_.
        result.origin = firstOrigin_.value_or(origin_);
    }
    result.listing = std::move(listing_);
    result.outputForm = outputForm_;
    result.variableName = variableName_;
    return result;
}

// For assembleLine: the one statement the line made, if exactly one made bytes.
std::size_t Assembler::statementsWithBytes() const
{
    // Instruction, Bytes, Words and Fill statements count; Nothing and Equate make no bytes.
    std::size_t count = 0;
    for (const Statement& statement : statements_)
        if (statement.kind != Kind::Nothing && statement.kind != Kind::Equate)
            ++count;
    return count;
}

bool Assembler::onlyCode() const
{
    // A Fill or Equate statement makes this false; with no statements at all it is true.
    return std::all_of(statements_.begin(), statements_.end(), [](const Statement& statement) {
        return statement.kind == Kind::Nothing || statement.kind == Kind::Instruction ||
               statement.kind == Kind::Bytes || statement.kind == Kind::Words;
    });
}

void Assembler::errorAtLine(std::uint32_t line, std::uint32_t column, std::string message,
                 Error::Severity severity)
{
    // Errors and warnings (notes included) are kept in separate lists, each capped at MaxErrors.
    auto& list = severity == Error::Severity::Error ? errors_ : warnings_;
    if (list.size() >= MaxErrors) {
        // Only a dropped error sets the flag; warnings past the cap are dropped without trace.
        if (severity == Error::Severity::Error)
            tooManyErrors_ = true;
        return;
    }
    Error error;
    error.severity = severity;
    if (line < lines_.size()) {
        const LineRef& ref = lines_[line];
        error.file = files_[ref.file]->name;
        error.line = ref.number;
        window(ref.text, column, error);
    } else {
        error.file = files_[0]->name;
    }
    // Columns arrive 0-based and are reported from 1.
    error.column = column + 1;
    // Messages quote source text through shown(); this bounds what they add around it.
    error.message.clear();
    // The cap counts message characters read, not escaped output: 4*60+200 = 440 characters at
    // most.
    for (std::size_t i = 0; i < message.size() && i < 4 * QuotedText + 200; ++i)
        appendEscaped(error.message, message[i]);
    // Ordered by the statement they belong to: errors the first pass finds
    // before a statement is stored sort before the second pass's.
    list.emplace_back(statements_.size(), std::move(error));
}

// About LineWindow characters of the line around column, escaped, and where the column falls in them.
void Assembler::window(std::string_view text, std::uint32_t column, Error& error)
{
    std::size_t begin = 0;
    // Example: a 300-character line, column 200, LineWindow 120: begin = min(140, 180) = 140 and
    // end = 260, so "..." plus characters 140 to 259 plus "..." are shown, with the caret at 63 if
    // no character needed escaping.
    if (text.size() > LineWindow && column > LineWindow / 2)
        begin = std::min<std::size_t>(column - LineWindow / 2, text.size() - LineWindow);
    const std::size_t end = std::min(text.size(), begin + LineWindow);
    std::string shownText;
    if (begin > 0)
        shownText = "...";
    std::uint32_t caret = static_cast<std::uint32_t>(shownText.size());
    for (std::size_t i = begin; i < end; ++i) {
        if (i == column)
            caret = static_cast<std::uint32_t>(shownText.size());
        appendEscaped(shownText, text[i]);
    }
    // A column at or past the window's end puts the caret after the last shown character.
    if (column >= end)
        caret = static_cast<std::uint32_t>(shownText.size());
    if (end < text.size())
        shownText += "...";
    error.lineText = std::move(shownText);
    error.caret = caret;
}

// The errors in source order, of each kind the first ShownOfAKind and then
// how many more there are. A kind is the message with what it quotes and
// its numbers left out ("'x' is not defined" and "'y' is not defined" are one).
std::vector<Error> Assembler::grouped(std::vector<std::pair<std::size_t, Error>>& list)
{
    // The sort is stable, so messages with the same sequence keep the order they were reported in.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Quoted parts and digits outside quotes are dropped: "value 300 out of range" and "value
    // 70000 out of range" share a kind.
    const auto kindOf = [](const std::string& message) {
        std::string kind;
        bool quoted = false;
        for (const char c : message) {
            if (c == '\'')
                quoted = !quoted;
            else if (!quoted && !(c >= '0' && c <= '9'))
                kind += c;
        }
        return kind;
    };
    std::unordered_map<std::string, std::size_t> seen;
    std::vector<std::pair<std::size_t, std::size_t>> hidden; // the last shown one's index, count
    std::unordered_map<std::string, std::size_t> hiddenAt;
    std::vector<Error> out;
    for (auto& [sequence, error] : list) {
        const std::string kind = kindOf(error.message);
        const std::size_t count = ++seen[kind];
        if (count <= ShownOfAKind) {
            out.push_back(std::move(error));
            // Records where the last shown one of this kind sits in out; later ones of the kind
            // hang their count on that index.
            if (count == ShownOfAKind)
                hiddenAt[kind] = out.size() - 1;
            continue;
        }
        const std::size_t last = hiddenAt[kind];
        // The first hidden one opens an entry and every hidden one adds 1: eight of a kind show
        // five and count three.
        if (count == ShownOfAKind + 1)
            hidden.emplace_back(last, 0);
        for (auto& entry : hidden)
            if (entry.first == last)
                ++entry.second;
    }
    // The counts go right after the last error of their kind that is shown.
    std::sort(hidden.begin(), hidden.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [last, count] : hidden) {
        // The summary copies the file, column and severity of the last shown error but clears its
        // line, caret and line text.
        Error summary = out[last];
        summary.message = "... and " + std::to_string(count) + " more like this (" + summary.message + ")";
        summary.lineText.clear();
        summary.line = 0;
        summary.caret = 0;
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(last) + 1, std::move(summary));
    }
    return out;
}

void Assembler::warning(const Piece& piece, std::size_t offset, std::string message,
             Error::Severity severity)
{
    // The column is mapped through the piece, so text a macro placed is reported at the macro's
    // call.
    errorAtLine(currentLine_, piece.column(offset), std::move(message), severity);
}

void Assembler::error(const Piece& piece, std::size_t offset, std::string message)
{
    errorAtLine(currentLine_, piece.column(offset), std::move(message));
}

void Assembler::errorIn(const Statement& statement, std::size_t sequence, std::uint32_t offset, std::string message,
             Error::Severity severity)
{
    auto& list = severity == Error::Severity::Error ? errors_ : warnings_;
    const std::size_t count = list.size();
    errorAtLine(statement.line, statement.piece.column(offset), std::move(message), severity);
    // The sequence is replaced only if an entry was actually added and not dropped by the cap, so
    // second-pass errors sort with their statement.
    if (list.size() > count)
        list.back().first = sequence;
}

} // namespace detail

using detail::Assembler;


std::string builtInShell(std::string_view includeName)
{
    // Only the file-name part is compared, with case ignored: "inc/ION.INC" gives "ion".
    const std::string lower = lowerCased(std::filesystem::path(includeName).filename().string());
    if (lower == "ion.inc")
        return "ion";
    if (lower == "mirage.inc" || lower == "mirageos.inc")
        return "mirage";
    if (lower == "dcs7.inc" || lower == "dcs.inc")
        return "dcs";
    return {};
}

Result assemble(std::string_view source, const CommandSet& commands, const EquateSet& names, const Options& options)
{
    // The names are given directly here; the other overload passes the on-demand function and no
    // set.
    Assembler assembler(commands, &names, nullptr, options);
    return assembler.run(source, std::nullopt);
}

Result assemble(std::string_view source, const CommandSet& commands, const NamesOnDemand& names, const Options& options)
{
    Assembler assembler(commands, nullptr, names, options);
    return assembler.run(source, std::nullopt);
}

LineResult assembleLine(std::string_view line, std::uint32_t address, const CommandSet& commands,
                        const EquateSet& names)
{
    LineResult out;
    // A line break would make the run read several lines, so such text is refused before
    // assembling.
    if (line.find('\n') != std::string_view::npos || line.find('\r') != std::string_view::npos) {
        out.problem = "the line holds a line break";
        return out;
    }
    if (address > 0xFFFF) {
        out.problem = "the program already fills the memory up to FFFFh";
        return out;
    }
    Options options;
    options.fileName = "line";
    // The tab keeps the line's first word out of the first column.
    const std::string text = "\t" + std::string(line);
    Assembler assembler(commands, &names, nullptr, options);
    // Passing the address sets placed_ and starts the run there instead of at ProgramStart.
    Result result = assembler.run(text, address);
    // The checks run in order: the first error, then more than one byte-making statement, then any
    // non-code statement, then no bytes at all.
    if (!result.ok())
        out.problem = result.errors.front().message;
    else if (assembler.statementsWithBytes() > 1)
        out.problem = "the line holds more than one instruction";
    else if (!assembler.onlyCode())
        out.problem = "the line is a directive, not an instruction";
    else if (result.bytes.empty() || assembler.statementsWithBytes() == 0)
        out.problem = "the line makes no bytes";
    else
        out.bytes = std::move(result.bytes);
    return out;
}

} // namespace quorvel::assembler
