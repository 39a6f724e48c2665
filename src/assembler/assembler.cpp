#include "assembler/assembler.h"

#include "assembler/encoder.h"
#include "assembler/expression.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <unordered_map>

namespace quorvel::assembler {

namespace {

// Limits that keep any text, however hostile, to bounded time and memory.
constexpr int MaxIncludeDepth = 16;
constexpr int MaxExpansionDepth = 32;
constexpr std::size_t MaxStatementText = 16 * 1024;
constexpr std::size_t MaxIncludedText = MaxSourceSize;
constexpr std::size_t MaxExpandedStatements = 256 * 1024;
constexpr std::size_t MaxMacroLines = 64 * 1024;
// All the bytes of all statements, org going back counted again.
constexpr std::size_t MaxOutputBytes = 4 * 1024 * 1024;
constexpr std::size_t MaxErrors = MaxReportedErrors;
// Of the errors (or warnings) of one kind, the first few are shown and then their count.
constexpr std::size_t ShownOfAKind = 5;
// A forward equ naming a forward equ naming ...: resolved by recursion this deep.
constexpr int MaxEquateChain = 1000;
// What an error shows of its line (around the column) and of text it quotes.
constexpr std::size_t LineWindow = 120;
constexpr std::size_t QuotedText = 60;
constexpr std::uint32_t AddressSpace = 0x10000;

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r'; }

std::string hex(std::int64_t value, int digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*llXh", digits, static_cast<unsigned long long>(value));
    return text;
}

// A value in messages: decimal, and hex for the larger ones.
std::string number(std::int64_t value)
{
    if (value >= -9 && value <= 9)
        return std::to_string(value);
    return std::to_string(value) + " (" + (value < 0 ? "-" + hex(-value, 2) : hex(value, 2)) + ")";
}

// A byte as messages show it: control characters (ESC, NUL, DEL, ...) as \xNN
// escapes, tabs kept, everything else as it is.
void appendShown(std::string& out, char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
        static constexpr char Digits[] = "0123456789ABCDEF";
        out += "\\x";
        out += Digits[byte >> 4];
        out += Digits[byte & 15];
    } else {
        out += c;
    }
}

// Source text quoted in a message: escaped, and cut after QuotedText characters.
std::string shown(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < QuotedText; ++i)
        appendShown(out, text[i]);
    if (text.size() > QuotedText)
        out += "...";
    return out;
}

// Part of a line: its text and where each character stood in the line as
// written (characters a macro put there stand where the macro was called).
struct Piece {
    std::string_view text;
    std::uint32_t base = 0;
    std::shared_ptr<const std::vector<std::uint32_t>> columns; // nullptr: base + offset
    std::shared_ptr<const std::string> owner;                  // keeps expanded text alive

    std::uint32_t column(std::size_t offset) const
    {
        if (!columns)
            return base + static_cast<std::uint32_t>(offset);
        if (columns->empty())
            return base;
        return (*columns)[std::min(offset, columns->size() - 1)];
    }
    Piece sub(std::size_t offset, std::size_t length = std::string_view::npos) const
    {
        Piece piece = *this;
        piece.text = text.substr(offset, length);
        if (!columns)
            piece.base = base + static_cast<std::uint32_t>(offset);
        else {
            auto part = std::make_shared<std::vector<std::uint32_t>>();
            const std::size_t end = std::min(columns->size(), offset + piece.text.size());
            if (offset < end)
                part->assign(columns->begin() + static_cast<std::ptrdiff_t>(offset),
                             columns->begin() + static_cast<std::ptrdiff_t>(end));
            piece.base = columns->empty() ? base : column(offset);
            piece.columns = std::move(part);
        }
        return piece;
    }
};

Piece trimmed(const Piece& piece)
{
    std::size_t begin = 0;
    std::size_t end = piece.text.size();
    while (begin < end && isBlank(piece.text[begin]))
        ++begin;
    while (end > begin && isBlank(piece.text[end - 1]))
        --end;
    return piece.sub(begin, end - begin);
}

// Where the text stops being code: at ';' outside strings and characters.
// A quote right after a name is part of it (af').
template <class Visit>
void scanCode(std::string_view text, Visit visit)
{
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == '\\' && i + 1 < text.size())
                ++i;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || (c == '\'' && !(i > 0 && isNameCharacter(text[i - 1])))) {
            quote = c;
            continue;
        }
        if (!visit(i, c))
            return;
    }
}

std::size_t codeEnd(std::string_view text)
{
    std::size_t end = text.size();
    scanCode(text, [&end](std::size_t i, char c) {
        if (c == ';') {
            end = i;
            return false;
        }
        return true;
    });
    return end;
}

// The pieces between top-level commas (or `\` separators).
std::vector<std::pair<std::size_t, std::size_t>> splitTopLevel(std::string_view text, char separator)
{
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    std::size_t start = 0;
    int depth = 0;
    scanCode(text, [&](std::size_t i, char c) {
        if (c == '(')
            ++depth;
        else if (c == ')')
            depth = std::max(0, depth - 1);
        else if (c == separator && (depth == 0 || separator == '\\')) {
            parts.emplace_back(start, i - start);
            start = i + 1;
        }
        return true;
    });
    parts.emplace_back(start, text.size() - start);
    return parts;
}

std::size_t nameEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && isNameCharacter(text[at]))
        ++at;
    return at;
}

bool isEquateWord(std::string_view lower) { return lower == "equ" || lower == ".equ" || lower == "="; }

enum class Directive {
    None, Org, Bytes, Words, Fill, Block, Equ, Ignore, End, Include, Define, Undef, If, IfDef, IfNotDef, ElseIf,
    Else, EndIf, Macro, EndMacro, RomCall, RomJump, Fail, Comment, EndComment, Align, BinaryMode, VariableName,
};

Directive directiveNamed(std::string_view lower)
{
    static const std::unordered_map<std::string_view, Directive> names = {
        {"org", Directive::Org},         {".org", Directive::Org},         {"db", Directive::Bytes},
        {".db", Directive::Bytes},       {"defb", Directive::Bytes},       {".byte", Directive::Bytes},
        {"defm", Directive::Bytes},      {"dm", Directive::Bytes},         {".text", Directive::Bytes},
        {".ascii", Directive::Bytes},    {"byte", Directive::Bytes},       {"dw", Directive::Words},
        {".dw", Directive::Words},       {"defw", Directive::Words},       {".word", Directive::Words},
        {"word", Directive::Words},      {".fill", Directive::Fill},       {"fill", Directive::Fill},
        {".block", Directive::Block},    {"ds", Directive::Fill},          {".ds", Directive::Fill},
        {"defs", Directive::Fill},       {"block", Directive::Block},      {".equ", Directive::Equ},
        {"equ", Directive::Equ},         {".list", Directive::Ignore},     {".nolist", Directive::Ignore},
        {".echo", Directive::Ignore},    {"list", Directive::Ignore},      {"nolist", Directive::Ignore},
        {".title", Directive::Ignore},   {".module", Directive::Ignore},   {".export", Directive::Ignore},
        {".end", Directive::End},        {"end", Directive::End},          {"#include", Directive::Include},
        {".include", Directive::Include}, {"include", Directive::Include}, {"#define", Directive::Define},
        {".define", Directive::Define},  {"#undef", Directive::Undef},     {"#undefine", Directive::Undef},
        {".undef", Directive::Undef},    {"#if", Directive::If},           {".if", Directive::If},
        {"#ifdef", Directive::IfDef},    {".ifdef", Directive::IfDef},     {"#ifndef", Directive::IfNotDef},
        {".ifndef", Directive::IfNotDef}, {"#elif", Directive::ElseIf},    {".elif", Directive::ElseIf},
        {"#else", Directive::Else},      {".else", Directive::Else},       {"#endif", Directive::EndIf},
        {".endif", Directive::EndIf},    {"#macro", Directive::Macro},     {".macro", Directive::Macro},
        {"#endmacro", Directive::EndMacro}, {".endmacro", Directive::EndMacro}, {".endm", Directive::EndMacro},
        {"#endm", Directive::EndMacro},  {"endm", Directive::EndMacro},    {"endmacro", Directive::EndMacro},  {"bcall", Directive::RomCall},    {"b_call", Directive::RomCall},
        {"bjump", Directive::RomJump},   {"b_jump", Directive::RomJump},
        {".error", Directive::Fail},     {"#error", Directive::Fail},      {".fail", Directive::Fail},
        {"#comment", Directive::Comment}, {".comment", Directive::Comment}, {"#endcomment", Directive::EndComment},
        {".endcomment", Directive::EndComment}, {".align", Directive::Align}, {"align", Directive::Align},
        {".binarymode", Directive::BinaryMode}, {".variablename", Directive::VariableName},
        {".msg", Directive::Ignore},     {".show", Directive::Ignore},     {".eject", Directive::Ignore},
        {".page", Directive::Ignore},    {".locallabelchar", Directive::Ignore},
    };
    const auto found = names.find(lower);
    return found == names.end() ? Directive::None : found->second;
}

bool isConditional(Directive directive)
{
    return directive == Directive::If || directive == Directive::IfDef || directive == Directive::IfNotDef ||
           directive == Directive::ElseIf || directive == Directive::Else || directive == Directive::EndIf;
}

// Forms of the other TI assemblers this one does not read, and whose they are,
// so that the error says what the line is rather than "not an instruction".
const char* unreadForm(std::string_view lower)
{
    static const std::unordered_map<std::string_view, const char*> forms = {
        {".addinstr", "TASM"}, {".codes", "TASM"}, {".nocodes", "TASM"}, {".lsfirst", "TASM"},
        {".msfirst", "TASM"}, {".set", "TASM"}, {".local", "Brass"},
        {".endlocal", "Brass"}, {".incbin", "spasm and Brass"}, {"#incbin", "spasm"}, {".seek", "Brass"},
        {".varloc", "Brass"}, {".enum", "Brass"}, {".struct", "Brass"}, {".rept", "Brass"}, {".for", "Brass"},
        {"#for", "spasm"}, {".function", "Brass"}, {".defpage", "Brass"},
        {".addr", "spasm"}, {".option", "spasm"}, {"#region", "spasm"}, {"#endregion", "spasm"},
    };
    const auto found = forms.find(lower);
    return found == forms.end() ? nullptr : found->second;
}

// Where the OS's jump table sends a B_JUMP: call 50h with the entry point's word after it.
constexpr std::int64_t RomJumpVector = 0x50;

struct SourceFile {
    std::string name; // as errors name it
    std::filesystem::path path;
    std::string storage; // an included file's text; the main text is the caller's
    std::string_view text;
};

struct LineRef {
    std::uint32_t file = 0;
    std::uint32_t number = 0;
    std::string_view text;
};

// An expression compiled into the run's one array of nodes. Where the other
// dialect's rule reads it otherwise (4+5*5), that reading follows as well, so
// that a difference in value can be told.
struct Expr {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::uint32_t offset = 0; // where it starts in its statement
    std::uint32_t otherFirst = 0;
    std::uint32_t otherCount = 0;
    bool empty() const { return count == 0; }
};

// A value of a statement, or a string's bytes in the run's one array of text.
struct Item {
    Expr expression;
    std::uint32_t textFirst = 0;
    std::uint32_t textLength = 0;
    bool isText = false;
    std::int8_t operand = -1; // an instruction's operand the value belongs to
};

enum class Kind : std::uint8_t { Nothing, Instruction, Bytes, Words, Fill, Equate };

struct Statement {
    Kind kind = Kind::Nothing;
    std::uint32_t line = 0;
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    Piece piece;
    const Encoder::Shape* shape = nullptr;
    int row = 0; // an instruction whose row is known without its values
    std::uint32_t firstItem = 0; // in the run's one array of items
    std::uint32_t itemCount = 0;
    std::uint32_t symbol = 0; // Equate: the name
};

struct Symbol {
    enum class State : std::uint8_t { Unset, Label, Equate };
    std::string name;
    State state = State::Unset;
    bool known = false;
    bool evaluating = false;
    bool looked = false;       // the SDK names have been asked
    const Equate* sdk = nullptr;
    std::int64_t value = 0;
    std::size_t equate = 0; // Equate: the statement that defines it (its expression is items[0])
    std::uint32_t line = 0;
};

struct Define {
    std::string name;
    bool function = false;
    std::vector<std::string> parameters;
    std::string body;
};

struct Macro {
    std::string name;
    std::vector<std::string> parameters;
    std::vector<std::string> lines;
};

struct Condition {
    bool active = true;     // this branch assembles
    bool taken = false;     // some branch so far assembled
    bool outerActive = true;
    bool elseSeen = false;
};

struct Value {
    bool known = false;
    std::int64_t value = 0;
};

// Replaces every parameter name (a whole name) in body by its argument.
std::string substitute(std::string_view body, const std::vector<std::string>& parameters,
                       const std::vector<std::string>& arguments)
{
    std::string out;
    out.reserve(body.size() + 16);
    std::size_t i = 0;
    while (i < body.size()) {
        const char c = body[i];
        if (isNameStart(c) && (i == 0 || !isNameCharacter(body[i - 1]))) {
            const std::size_t end = nameEnd(body, i);
            const std::string_view name = body.substr(i, end - i);
            bool replaced = false;
            for (std::size_t p = 0; p < parameters.size(); ++p) {
                if (parameters[p] == name) {
                    out += p < arguments.size() ? arguments[p] : std::string();
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                out += name;
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string trimText(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Whether a source is written for TASM or spasm: a line whose first or
// second word is one of their dotted directives or a #-directive.
bool looksLikeTiDialect(std::string_view text)
{
    static constexpr std::string_view Marks[] = {".org", ".db", ".dw", ".equ", ".byte", ".word", ".fill",
                                                 ".block", "#include", "#define", ".include", "#ifdef",
                                                 "#ifndef", "#if", ".end", ".text"};
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::size_t i = at;
        for (int word = 0; word < 2 && i < end; ++word) {
            while (i < end && isBlank(text[i]))
                ++i;
            if (i >= end || text[i] == ';')
                break;
            std::size_t stop = i + 1;
            while (stop < end && isNameCharacter(text[stop]))
                ++stop;
            if (text[i] == '.' || text[i] == '#') {
                const std::string lower = lowerCase(text.substr(i, stop - i));
                for (const std::string_view mark : Marks)
                    if (lower == mark)
                        return true;
            }
            if (stop < end && text[stop] == ':')
                ++stop;
            i = stop;
        }
        at = end + 1;
    }
    return false;
}

class Assembler {
public:
    Assembler(const CommandSet& commands, const EquateSet* names, NamesOnDemand onDemand, const Options& options)
        : encoder_(Encoder::forCommands(commands)), names_(names), namesOnDemand_(std::move(onDemand)),
          options_(options)
    {
        intern_ = [this](std::string_view name) { return internName(name); };
    }

    Result run(std::string_view source, std::optional<std::uint32_t> start)
    {
        placed_ = start.has_value();
        address_ = origin_ = start.value_or(ProgramStart);
        dialect_ = options_.dialect != Dialect::Detect ? options_.dialect
                   : looksLikeTiDialect(source)        ? Dialect::Ti
                                                       : Dialect::Pasmo;
        for (const auto& [name, value] : options_.defines) {
            Define definition;
            definition.name = name;
            definition.body = value;
            defines_[lowerCase(name)] = std::move(definition);
        }
        // Room for what a source of this size holds, so that the arrays are not
        // copied as they grow (pages not used are never touched).
        statements_.reserve(source.size() / 12 + 16);
        nodes_.reserve(source.size() / 3 + 16);
        items_.reserve(source.size() / 4 + 16);
        texts_.reserve(source.size() / 2 + 16);
        lines_.reserve(source.size() / 16 + 16);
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
        result.errorCount = errors_.size() + (tooManyErrors_ ? 1 : 0);
        result.errors = grouped(errors_);
        if (tooManyErrors_) {
            Error error;
            error.file = files_[0]->name;
            error.message = "more than " + std::to_string(MaxErrors) + " errors; the rest are not shown";
            result.errors.push_back(std::move(error));
        }
        result.warnings = grouped(warnings_);
        if (lowest_ < highest_) {
            result.origin = lowest_;
            result.bytes.assign(memory_.begin() + lowest_, memory_.begin() + highest_);
        } else {
            result.origin = firstOrigin_.value_or(origin_);
        }
        result.listing = std::move(listing_);
        result.outputForm = outputForm_;
        result.variableName = variableName_;
        return result;
    }

    // For assembleLine: the one statement the line made, if exactly one made bytes.
    std::size_t statementsWithBytes() const
    {
        std::size_t count = 0;
        for (const Statement& statement : statements_)
            if (statement.kind != Kind::Nothing && statement.kind != Kind::Equate)
                ++count;
        return count;
    }
    bool onlyCode() const
    {
        return std::all_of(statements_.begin(), statements_.end(), [](const Statement& statement) {
            return statement.kind == Kind::Nothing || statement.kind == Kind::Instruction ||
                   statement.kind == Kind::Bytes || statement.kind == Kind::Words;
        });
    }

private:
    // ---- errors ----

    void errorAtLine(std::uint32_t line, std::uint32_t column, std::string message,
                     Error::Severity severity = Error::Severity::Error)
    {
        auto& list = severity == Error::Severity::Error ? errors_ : warnings_;
        if (list.size() >= MaxErrors) {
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
        error.column = column + 1;
        // Messages quote source text through shown(); this bounds what they add around it.
        error.message.clear();
        for (std::size_t i = 0; i < message.size() && i < 4 * QuotedText + 200; ++i)
            appendShown(error.message, message[i]);
        // Ordered by the statement they belong to: errors the first pass finds
        // before a statement is stored sort before the second pass's.
        list.emplace_back(statements_.size(), std::move(error));
    }

    // About LineWindow characters of the line around column, escaped, and where the column falls in them.
    static void window(std::string_view text, std::uint32_t column, Error& error)
    {
        std::size_t begin = 0;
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
            appendShown(shownText, text[i]);
        }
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
    static std::vector<Error> grouped(std::vector<std::pair<std::size_t, Error>>& list)
    {
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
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
                if (count == ShownOfAKind)
                    hiddenAt[kind] = out.size() - 1;
                continue;
            }
            const std::size_t last = hiddenAt[kind];
            if (count == ShownOfAKind + 1)
                hidden.emplace_back(last, 0);
            for (auto& entry : hidden)
                if (entry.first == last)
                    ++entry.second;
        }
        // The counts go right after the last error of their kind that is shown.
        std::sort(hidden.begin(), hidden.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [last, count] : hidden) {
            Error summary = out[last];
            summary.message = "... and " + std::to_string(count) + " more like this (" + summary.message + ")";
            summary.lineText.clear();
            summary.line = 0;
            summary.caret = 0;
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(last) + 1, std::move(summary));
        }
        return out;
    }

    void warning(const Piece& piece, std::size_t offset, std::string message,
                 Error::Severity severity = Error::Severity::Warning)
    {
        errorAtLine(currentLine_, piece.column(offset), std::move(message), severity);
    }

    void error(const Piece& piece, std::size_t offset, std::string message)
    {
        errorAtLine(currentLine_, piece.column(offset), std::move(message));
    }

    void errorIn(const Statement& statement, std::size_t sequence, std::uint32_t offset, std::string message,
                 Error::Severity severity = Error::Severity::Error)
    {
        auto& list = severity == Error::Severity::Error ? errors_ : warnings_;
        const std::size_t count = list.size();
        errorAtLine(statement.line, statement.piece.column(offset), std::move(message), severity);
        if (list.size() > count)
            list.back().first = sequence;
    }

    // ---- files and lines ----

    void readFile(std::uint32_t file, int depth)
    {
        const std::string_view text = files_[file]->text;
        std::size_t at = 0;
        if (text.starts_with("\xEF\xBB\xBF"))
            at = 3;
        std::uint32_t number = 0;
        while (at <= text.size() && !ended_) {
            std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos)
                end = text.size();
            std::size_t stop = end;
            if (stop > at && text[stop - 1] == '\r')
                --stop;
            ++number;
            if (!(end == text.size() && at == end && number > 1)) {
                lines_.push_back(LineRef{file, number, text.substr(at, stop - at)});
                const std::uint32_t line = static_cast<std::uint32_t>(lines_.size() - 1);
                lastLine_ = line;
                Piece piece;
                piece.text = lines_.back().text;
                line_(line, piece, depth, 0);
            }
            if (end == text.size())
                break;
            at = end + 1;
        }
    }

    void line_(std::uint32_t line, const Piece& piece, int includeDepth, int expansionDepth)
    {
        const std::uint32_t savedLine = currentLine_;
        currentLine_ = line;
        const std::size_t before = statements_.size();
        processLine(piece, includeDepth, expansionDepth);
        if (options_.wantListing && statements_.size() == before && expansionDepth == 0 && !skipping()) {
            Statement statement;
            statement.line = line;
            statement.address = address_;
            statements_.push_back(std::move(statement));
        }
        currentLine_ = savedLine;
    }

    bool skipping() const { return !conditions_.empty() && !conditions_.back().active; }

    void processLine(const Piece& piece, int includeDepth, int expansionDepth)
    {
        const std::string_view text = piece.text;
        std::size_t first = 0;
        while (first < text.size() && isBlank(text[first]))
            ++first;
        // The first word decides for the lines that skipping and macro recording
        // still read.
        std::size_t wordEnd = first;
        if (wordEnd < text.size() && (text[wordEnd] == '#' || text[wordEnd] == '.'))
            ++wordEnd;
        wordEnd = nameEnd(text, wordEnd);
        const std::string word = lowerCase(text.substr(first, wordEnd - first));
        const Directive directive = word.empty() ? Directive::None : directiveNamed(word);
        if (recordingComment_) {
            if (directive == Directive::EndComment)
                recordingComment_ = false;
            return;
        }
        if (recording_) {
            if (directive == Directive::EndMacro) {
                macros_[lowerCase(recording_->name)] = std::move(*recording_);
                recording_.reset();
            } else if (recording_->lines.size() < 10000) {
                recording_->lines.emplace_back(text);
            }
            return;
        }
        if (isConditional(directive)) {
            conditional(directive, piece, wordEnd);
            return;
        }
        if (skipping() || ended_)
            return;
        if (directive == Directive::Include) {
            include(piece, wordEnd, includeDepth);
            return;
        }
        if (directive == Directive::Comment) {
            recordingComment_ = true;
            return;
        }
        if (directive == Directive::Define) {
            define(piece, wordEnd);
            return;
        }
        if (directive == Directive::Undef) {
            const Piece name = trimmed(piece.sub(wordEnd));
            const std::size_t end = codeEnd(name.text);
            defines_.erase(lowerCase(trimText(name.text.substr(0, end))));
            return;
        }
        if (directive == Directive::Macro) {
            std::size_t at = wordEnd;
            while (at < text.size() && isBlank(text[at]))
                ++at;
            if (at >= text.size() || !isNameStart(text[at])) {
                error(piece, at, "#macro needs a name");
                return;
            }
            recordMacro(piece, at, nameEnd(text, at));
            return;
        }
        // "name: macro a, b" (or without the colon), as pasmo and z80asm write it.
        if (!word.empty() && isNameStart(word[0])) {
            std::size_t at = wordEnd;
            if (at < text.size() && text[at] == ':')
                ++at;
            const std::size_t blanks = at;
            while (at < text.size() && isBlank(text[at]))
                ++at;
            const std::size_t macroEnd = nameEnd(text, at);
            if (at > blanks && lowerCase(text.substr(at, macroEnd - at)) == "macro") {
                recordMacro(piece, first, wordEnd, macroEnd);
                return;
            }
        }
        if (directive == Directive::EndMacro) {
            error(piece, first, "#endmacro without #macro");
            return;
        }
        if (!word.empty() && (word[0] == '#' || word[0] == '.') && directive == Directive::None) {
            if (const char* owner = unreadForm(word)) {
                error(piece, first, "'" + shown(text.substr(first, wordEnd - first)) + "' is a directive of " + owner +
                                        " that Quorvel does not read");
                return;
            }
        }
        if (!word.empty() && word[0] == '#') {
            error(piece, first, "'" + shown(text.substr(first, wordEnd - first)) + "' is not a directive");
            return;
        }

        const std::size_t end = codeEnd(text);
        std::size_t at = 0;
        // A label in column 0, with or without its colon.
        if (!text.empty() && isNameStart(text[0])) {
            const std::size_t labelEnd = nameEnd(text, 0);
            const std::string lower = lowerCase(text.substr(0, labelEnd));
            const bool colon = labelEnd < end && text[labelEnd] == ':';
            if (colon || (!isKnownWord(lower) && !(lower.size() > 1 && lower[0] == '.' && directiveNamed(lower) != Directive::None))) {
                std::size_t next = colon ? labelEnd + 1 : labelEnd;
                if (colon && next < end && text[next] == ':')
                    ++next;
                if (equateFollows(piece, next, end)) {
                    equate(piece, 0, labelEnd, next, end);
                    return;
                }
                defineLabel(piece, 0, labelEnd);
                at = next;
            }
        }
        const Piece rest = piece.sub(at, end - at);
        for (const auto& [offset, length] : splitTopLevel(rest.text, '\\'))
            statement(rest.sub(offset, length), includeDepth, expansionDepth);
    }

    bool isKnownWord(const std::string& lower) const
    {
        return encoder_->isOperation(lower) || directiveNamed(lower) != Directive::None || macros_.contains(lower) ||
               defines_.contains(lower);
    }

    // After a name: "equ", ".equ" or "=" (and not "==").
    bool equateFollows(const Piece& piece, std::size_t at, std::size_t end) const
    {
        const std::string_view text = piece.text;
        while (at < end && isBlank(text[at]))
            ++at;
        if (at < end && text[at] == '=')
            return !(at + 1 < end && text[at + 1] == '=');
        std::size_t wordStart = at;
        if (at < end && text[at] == '.')
            ++at;
        const std::size_t wordEnd = nameEnd(text, at);
        return wordEnd > wordStart && isEquateWord(lowerCase(text.substr(wordStart, wordEnd - wordStart)));
    }

    // ---- names ----

    std::string scoped(std::string_view name) const
    {
        if (!name.empty() && (name[0] == '.' || name[0] == '@') && name.size() > 1)
            return lowerCase(scope_) + lowerCase(name);
        return lowerCase(name);
    }

    std::uint32_t internName(std::string_view name)
    {
        std::string key = scoped(name);
        const auto found = symbolIndex_.find(key);
        if (found != symbolIndex_.end())
            return found->second;
        const auto index = static_cast<std::uint32_t>(symbols_.size());
        Symbol symbol;
        symbol.name = std::string(name);
        symbols_.push_back(std::move(symbol));
        symbolIndex_.emplace(std::move(key), index);
        return index;
    }

    void defineLabel(const Piece& piece, std::size_t start, std::size_t end)
    {
        const std::string_view name = piece.text.substr(start, end - start);
        if (name[0] != '.' && name[0] != '@')
            scope_ = std::string(name);
        const std::uint32_t index = internName(name);
        Symbol& symbol = symbols_[index];
        if (symbol.state != Symbol::State::Unset) {
            error(piece, start, "'" + std::string(name) + "' is already defined" + definedAt(symbol));
            return;
        }
        symbol.state = Symbol::State::Label;
        symbol.known = true;
        symbol.value = address_;
        symbol.line = currentLine_;
    }

    std::string definedAt(const Symbol& symbol) const
    {
        if (symbol.line >= lines_.size())
            return "";
        const LineRef& ref = lines_[symbol.line];
        return " (at " + files_[ref.file]->name + ":" + std::to_string(ref.number) + ")";
    }

    // NAME equ VALUE, from the name's place to the line's end.
    // expand: the defines of the value are not in place yet (#define SPAN 5 and
    // SIZE .equ 4+SPAN*5).
    void equate(const Piece& piece, std::size_t nameStart, std::size_t nameStop, std::size_t after, std::size_t end,
                bool expand = true)
    {
        std::size_t at = after;
        const std::string_view text = piece.text;
        while (at < end && isBlank(text[at]))
            ++at;
        if (at < end && text[at] == '=')
            ++at;
        else if (at < end)
            at = nameEnd(text, at + (text[at] == '.' ? 1 : 0));
        const std::string_view name = text.substr(nameStart, nameStop - nameStart);
        Statement statement;
        statement.kind = Kind::Equate;
        statement.line = currentLine_;
        statement.address = address_;
        statement.piece = piece;
        Item item;
        const Piece value = trimmed(piece.sub(at, end - at));
        Piece expanded = value;
        if (expand && !defines_.empty() && !expandDefines(value, expanded))
            return;
        if (expanded.text.data() != value.text.data()) {
            // The expansion is a text of its own: its columns lead back to the line.
            expanded = trimmed(expanded);
            statement.piece = expanded;
            if (!compileIn(expanded, expanded, item.expression))
                return;
        } else if (!compileIn(piece, value, item.expression)) {
            return;
        }
        const std::uint32_t index = internName(name);
        statement.symbol = index;
        Symbol& symbol = symbols_[index];
        if (symbol.state != Symbol::State::Unset) {
            error(piece, nameStart, "'" + std::string(name) + "' is already defined" + definedAt(symbol));
            return;
        }
        statements_.push_back(std::move(statement));
        addItem(statements_.back(), item);
        symbol.state = Symbol::State::Equate;
        symbol.equate = statements_.size() - 1;
        symbol.line = currentLine_;
        const Value known = evaluate(items_[statements_.back().firstItem].expression, address_, false);
        if (known.known) {
            symbols_[index].known = true;
            symbols_[index].value = known.value;
        }
    }

    // ---- expressions ----

    bool compile(const Piece& piece, Expr& expression)
    {
        if (piece.text.empty()) {
            error(piece, 0, "a value is missing");
            return false;
        }
        const bool leftToRight = dialect_ == Dialect::Ti;
        if (const std::optional<ExpressionError> problem =
                compileExpression(piece.text, 0, intern_, scratch_, leftToRight)) {
            error(piece, problem->offset, problem->message);
            return false;
        }
        expression = Expr{};
        expression.first = static_cast<std::uint32_t>(nodes_.size());
        expression.count = static_cast<std::uint32_t>(scratch_.nodes.size());
        nodes_.insert(nodes_.end(), scratch_.nodes.begin(), scratch_.nodes.end());
        // Two binary operators or more: the other rule may group them otherwise.
        const auto binaries = std::count_if(scratch_.nodes.begin(), scratch_.nodes.end(), [](const ExpressionNode& node) {
            return node.kind == ExpressionNode::Kind::Binary;
        });
        if (binaries >= 2 && !compileExpression(piece.text, 0, intern_, other_, !leftToRight)) {
            const bool same = std::equal(scratch_.nodes.begin(), scratch_.nodes.end(), other_.nodes.begin(),
                                         other_.nodes.end(), [](const ExpressionNode& a, const ExpressionNode& b) {
                                             return a.kind == b.kind && a.op == b.op && a.value == b.value;
                                         });
            if (!same) {
                expression.otherFirst = static_cast<std::uint32_t>(nodes_.size());
                expression.otherCount = static_cast<std::uint32_t>(other_.nodes.size());
                nodes_.insert(nodes_.end(), other_.nodes.begin(), other_.nodes.end());
            }
        }
        return true;
    }

    Expr constant(std::int64_t value)
    {
        Expr expression;
        expression.first = static_cast<std::uint32_t>(nodes_.size());
        expression.count = 1;
        nodes_.push_back({ExpressionNode::Kind::Number, 0, value, 0});
        return expression;
    }

    void addItem(Statement& statement, const Item& item)
    {
        if (statement.itemCount == 0)
            statement.firstItem = static_cast<std::uint32_t>(items_.size());
        items_.push_back(item);
        ++statement.itemCount;
    }

    std::span<const Item> itemsOf(const Statement& statement) const
    {
        return {items_.data() + statement.firstItem, statement.itemCount};
    }

    // Compiles part of a statement with offsets counted from the statement's start.
    bool compileIn(const Piece& statement, const Piece& part, Expr& expression)
    {
        if (!compile(part, expression))
            return false;
        expression.offset = static_cast<std::uint32_t>(part.text.data() - statement.text.data());
        for (std::uint32_t i = 0; i < expression.count; ++i)
            nodes_[expression.first + i].offset += expression.offset;
        for (std::uint32_t i = 0; i < expression.otherCount; ++i)
            nodes_[expression.otherFirst + i].offset += expression.offset;
        return true;
    }

    Value symbolValue(std::uint32_t index, bool final, const Statement* statement, std::size_t sequence,
                      std::uint32_t offset)
    {
        Symbol& symbol = symbols_[index];
        if (symbol.known)
            return {true, symbol.value};
        if (symbol.state == Symbol::State::Equate) {
            if (symbol.evaluating) {
                if (final && statement)
                    errorIn(*statement, sequence, offset, "'" + shown(symbol.name) + "' is defined by itself");
                return {};
            }
            if (evaluationDepth_ >= MaxEquateChain) {
                if (final && statement)
                    errorIn(*statement, sequence, offset,
                            "'" + shown(symbol.name) + "' is reached through more than " +
                                std::to_string(MaxEquateChain) +
                                " names each defined by a later one; define some of them before their use");
                return {};
            }
            symbol.evaluating = true;
            ++evaluationDepth_;
            const Statement& definition = statements_[symbol.equate];
            // Errors inside the definition are reported where the name is used.
            const Value value = evaluate(items_[definition.firstItem].expression, definition.address, final, statement,
                                         sequence, static_cast<std::int64_t>(offset));
            --evaluationDepth_;
            symbol.evaluating = false;
            if (value.known) {
                symbol.known = true;
                symbol.value = value.value;
            }
            return value;
        }
        if (symbol.state == Symbol::State::Unset) {
            if (!symbol.looked) {
                symbol.looked = true;
                if (!names_ && namesOnDemand_) {
                    names_ = namesOnDemand_();
                    namesOnDemand_ = nullptr;
                }
                // A shell's include the source named comes before the SDK's:
                // Ion's _getk is not the SDK's.
                if (const auto shell = shellNames_.find(lowerCase(symbol.name)); shell != shellNames_.end())
                    symbol.sdk = shell->second;
                else
                    symbol.sdk = names_ ? names_->find(symbol.name) : nullptr;
            }
            if (symbol.sdk)
                return {true, symbol.sdk->value};
            if (final && statement)
                errorIn(*statement, sequence, offset, "'" + shown(symbol.name) + "' is not defined");
        }
        return {};
    }

    // The value of expression at address here. With final set, unknown names
    // are errors reported against statement.
    Value evaluate(const Expr& expression, std::uint32_t here, bool final, const Statement* statement = nullptr,
                   std::size_t sequence = 0, std::int64_t at = -1)
    {
        return evaluateNodes(expression.first, expression.count, here, final, statement, sequence, at);
    }

    // The value of a statement's own expression; where the other dialect's
    // rule gives another value, a warning says both (errors of names are
    // reported once, by the reading that counts).
    Value evaluateChecked(const Expr& expression, std::uint32_t here, bool final, const Statement* statement,
                          std::size_t sequence, const Piece* piece = nullptr)
    {
        const Value value = evaluate(expression, here, final, statement, sequence);
        if (expression.otherCount == 0 || !value.known)
            return value;
        const Value other = evaluateNodes(expression.otherFirst, expression.otherCount, here, false, nullptr, 0, -1);
        if (!other.known || other.value == value.value)
            return value;
        const bool ti = dialect_ == Dialect::Ti;
        std::string message =
            ti ? "read left to right as TASM and spasm read it (the TI dialect), this is " + number(value.value) +
                     "; with C's precedence, as pasmo reads it, it would be " + number(other.value) +
                     " (--dialect pasmo)"
               : "with C's precedence, as pasmo reads it, this is " + number(value.value) +
                     "; read left to right, as TASM and spasm read it, it would be " + number(other.value) +
                     " (--dialect ti)";
        if (statement)
            errorIn(*statement, sequence, expression.offset, std::move(message), Error::Severity::Warning);
        else if (piece)
            warning(*piece, expression.offset, std::move(message));
        return value;
    }

    Value evaluateNodes(std::uint32_t first, std::uint32_t count, std::uint32_t here, bool final,
                        const Statement* statement, std::size_t sequence, std::int64_t at)
    {
        const auto where = [at](const ExpressionNode& node) {
            return at >= 0 ? static_cast<std::uint32_t>(at) : node.offset;
        };
        // One stack for every evaluation: a name's definition is evaluated on
        // top of the expression that uses it.
        const std::size_t base = stack_.size();
        bool allKnown = true;
        for (std::uint32_t n = 0; n < count; ++n) {
            const ExpressionNode node = nodes_[first + n];
            switch (node.kind) {
            case ExpressionNode::Kind::Number:
                stack_.push_back(Value{true, node.value});
                break;
            case ExpressionNode::Kind::Here:
                stack_.push_back(Value{true, here});
                break;
            case ExpressionNode::Kind::Symbol: {
                const Value value =
                    symbolValue(static_cast<std::uint32_t>(node.value), final, statement, sequence, where(node));
                stack_.push_back(value);
                break;
            }
            case ExpressionNode::Kind::Unary: {
                if (stack_.size() <= base)
                    break;
                std::int64_t& value = stack_.back().value;
                switch (node.op) {
                case '-': value = -value; break;
                case '~': value = ~value; break;
                case '!': value = value == 0; break;
                default: break;
                }
                value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
                break;
            }
            case ExpressionNode::Kind::Binary: {
                if (stack_.size() < base + 2)
                    break;
                const Value rightValue = stack_.back();
                stack_.pop_back();
                const std::int64_t right = rightValue.value;
                Value& top = stack_.back();
                std::int64_t& left = top.value;
                top.known = top.known && rightValue.known;
                if (!top.known) {
                    left = 0;
                    break;
                }
                switch (node.op) {
                case '+': left += right; break;
                case '-': left -= right; break;
                case '*': left *= right; break;
                case '/':
                case '%':
                    if (right == 0) {
                        if (final && statement)
                            errorIn(*statement, sequence, where(node), "division by zero");
                        top.known = false;
                        allKnown = false;
                        left = 0;
                    } else {
                        left = node.op == '/' ? left / right : left % right;
                    }
                    break;
                case 'L': left = right >= 64 || right < 0 ? 0 : static_cast<std::int64_t>(static_cast<std::uint64_t>(left) << right); break;
                case 'R': left = right >= 64 || right < 0 ? (left < 0 ? -1 : 0) : left >> right; break;
                case '&': left &= right; break;
                case '|': left |= right; break;
                case '^': left ^= right; break;
                case 'E': left = left == right; break;
                case 'N': left = left != right; break;
                case '<': left = left < right; break;
                case '>': left = left > right; break;
                case 'l': left = left <= right; break;
                case 'g': left = left >= right; break;
                case 'A': left = left && right; break;
                case 'O': left = left || right; break;
                default: break;
                }
                // Keep values in 32 bits so that nothing overflows.
                left = static_cast<std::int32_t>(static_cast<std::uint32_t>(left & 0xFFFFFFFF));
                break;
            }
            }
        }
        Value result;
        if (stack_.size() == base + 1)
            result = {allKnown && stack_.back().known, stack_.back().value};
        stack_.resize(base);
        return result;
    }

    // A value the first pass must know (org, fill counts, #if).
    std::optional<std::int64_t> knownNow(const Piece& piece, const Expr& expression, const char* what)
    {
        const Value value = evaluateChecked(expression, address_, false, nullptr, 0, &piece);
        if (!value.known) {
            error(piece, 0, std::string(what) + " must be known where it is written (no names defined later)");
            return std::nullopt;
        }
        return value.value;
    }

    // ---- preprocessor ----

    void conditional(Directive directive, const Piece& piece, std::size_t wordEnd)
    {
        const Piece rest = trimmed(piece.sub(wordEnd, codeEnd(piece.text.substr(wordEnd))));
        const bool outer = !skipping();
        switch (directive) {
        case Directive::If:
        case Directive::IfDef:
        case Directive::IfNotDef: {
            Condition condition;
            condition.outerActive = outer;
            bool holds = false;
            if (outer) {
                if (directive == Directive::If)
                    holds = condition_(rest);
                else {
                    holds = isDefined(rest.text);
                    if (directive == Directive::IfNotDef)
                        holds = !holds;
                }
            }
            condition.active = outer && holds;
            condition.taken = condition.active;
            if (conditions_.size() >= 256) {
                error(piece, 0, "#if nests more than 256 deep");
                return;
            }
            conditions_.push_back(condition);
            return;
        }
        case Directive::ElseIf:
        case Directive::Else: {
            if (conditions_.empty()) {
                error(piece, 0, std::string(directive == Directive::Else ? "#else" : "#elif") + " without #if");
                return;
            }
            Condition& condition = conditions_.back();
            if (condition.elseSeen) {
                error(piece, 0, "a second #else for one #if");
                return;
            }
            if (directive == Directive::Else) {
                condition.elseSeen = true;
                condition.active = condition.outerActive && !condition.taken;
            } else {
                const bool holds = condition.outerActive && !condition.taken && condition_(rest);
                condition.active = holds;
            }
            condition.taken = condition.taken || condition.active;
            return;
        }
        case Directive::EndIf:
            if (conditions_.empty())
                error(piece, 0, "#endif without #if");
            else
                conditions_.pop_back();
            return;
        default:
            return;
        }
    }

    bool isDefined(std::string_view name)
    {
        const std::string key = lowerCase(trimText(name));
        if (defines_.contains(key) || macros_.contains(key))
            return true;
        const auto found = symbolIndex_.find(scoped(trimText(name)));
        return found != symbolIndex_.end() && symbols_[found->second].state != Symbol::State::Unset;
    }

    bool condition_(const Piece& rest)
    {
        // defined(NAME) and defined NAME first, then the defines put in place.
        std::string text(rest.text);
        for (std::size_t at = 0; (at = lowerCase(text).find("defined", at)) != std::string::npos;) {
            if ((at > 0 && isNameCharacter(text[at - 1])) || (at + 7 < text.size() && isNameCharacter(text[at + 7]))) {
                at += 7;
                continue;
            }
            std::size_t i = at + 7;
            while (i < text.size() && isBlank(text[i]))
                ++i;
            const bool parenthesised = i < text.size() && text[i] == '(';
            if (parenthesised)
                ++i;
            while (i < text.size() && isBlank(text[i]))
                ++i;
            const std::size_t nameStart = i;
            i = nameEnd(text, i);
            const bool defined = isDefined(std::string_view(text).substr(nameStart, i - nameStart));
            while (i < text.size() && isBlank(text[i]))
                ++i;
            if (parenthesised && i < text.size() && text[i] == ')')
                ++i;
            text.replace(at, i - at, defined ? "1" : "0");
            ++at;
        }
        auto owner = std::make_shared<std::string>(std::move(text));
        Piece piece = rest;
        piece.owner = owner;
        piece.text = *owner;
        piece.columns = std::make_shared<std::vector<std::uint32_t>>(owner->size(), rest.column(0));
        Piece expanded = piece;
        if (!expandDefines(piece, expanded))
            return false;
        Expr expression;
        if (!compile(trimmed(expanded), expression))
            return false;
        const std::optional<std::int64_t> value = knownNow(expanded, expression, "the value of #if");
        return value && *value != 0;
    }

    void define(const Piece& piece, std::size_t wordEnd)
    {
        const std::string_view text = piece.text;
        std::size_t at = wordEnd;
        while (at < text.size() && isBlank(text[at]))
            ++at;
        const std::size_t nameStart = at;
        if (at >= text.size() || !isNameStart(text[at])) {
            error(piece, at, "#define needs a name");
            return;
        }
        at = nameEnd(text, at);
        Define definition;
        definition.name = std::string(text.substr(nameStart, at - nameStart));
        if (at < text.size() && text[at] == '(') {
            definition.function = true;
            const std::size_t close = text.find(')', at);
            if (close == std::string_view::npos) {
                error(piece, at, "')' is missing after the parameters");
                return;
            }
            for (const auto& [offset, length] : splitTopLevel(text.substr(at + 1, close - at - 1), ',')) {
                std::string parameter = trimText(text.substr(at + 1 + offset, length));
                if (parameter.empty() && close == at + 1)
                    break;
                if (parameter.empty() || !isNameStart(parameter[0]) || nameEnd(parameter, 0) != parameter.size()) {
                    error(piece, at + 1 + offset, "a parameter is a name");
                    return;
                }
                definition.parameters.push_back(std::move(parameter));
            }
            at = close + 1;
        }
        const std::size_t end = at + codeEnd(text.substr(at));
        definition.body = trimText(text.substr(at, end - at));
        if (definition.body.size() > MaxStatementText) {
            error(piece, at, "the definition is too long");
            return;
        }
        defines_[lowerCase(definition.name)] = std::move(definition);
    }

    // A macro named by piece's text from nameStart to nameStop, its parameters
    // after parametersAt ("(a,b)" or "a, b"); its lines follow up to endm.
    void recordMacro(const Piece& piece, std::size_t nameStart, std::size_t nameStop,
                     std::size_t parametersAt = std::string_view::npos)
    {
        const std::string_view text = piece.text;
        Macro macro;
        macro.name = std::string(text.substr(nameStart, nameStop - nameStart));
        const std::size_t at = parametersAt == std::string_view::npos ? nameStop : parametersAt;
        const std::size_t end = at + codeEnd(text.substr(at));
        std::string_view parameters = text.substr(at, end - at);
        std::size_t p = 0;
        while (p < parameters.size() && isBlank(parameters[p]))
            ++p;
        parameters.remove_prefix(p);
        if (!parameters.empty() && parameters[0] == '(') {
            const std::size_t close = parameters.find(')');
            parameters = parameters.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        }
        for (const auto& [offset, length] : splitTopLevel(parameters, ',')) {
            std::string parameter = trimText(parameters.substr(offset, length));
            if (!parameter.empty())
                macro.parameters.push_back(std::move(parameter));
        }
        recording_ = std::move(macro);
    }

    void include(const Piece& piece, std::size_t wordEnd, int depth)
    {
        const std::string_view text = piece.text;
        std::size_t at = wordEnd;
        while (at < text.size() && isBlank(text[at]))
            ++at;
        std::string name;
        if (at < text.size() && (text[at] == '"' || text[at] == '<')) {
            const char close = text[at] == '"' ? '"' : '>';
            const std::size_t end = text.find(close, at + 1);
            if (end == std::string_view::npos) {
                error(piece, at, std::string("the file name has no closing ") + close);
                return;
            }
            name = std::string(text.substr(at + 1, end - at - 1));
        } else {
            const std::size_t end = at + codeEnd(text.substr(at));
            name = trimText(text.substr(at, end - at));
        }
        if (name.empty()) {
            error(piece, at, "#include needs a file name");
            return;
        }
        // Beside the including file, then in each -I folder in order, then built in.
        const std::filesystem::path including = files_[lines_[currentLine_].file]->path;
        const std::filesystem::path named(name);
        std::vector<std::filesystem::path> folders{including.parent_path()};
        if (!named.is_absolute())
            folders.insert(folders.end(), options_.includeFolders.begin(), options_.includeFolders.end());
        std::optional<FileRead> contents;
        std::filesystem::path path;
        if (options_.readFile) {
            for (const std::filesystem::path& folder : folders) {
                path = named.is_absolute() ? named : folder / named;
                FileRead read = options_.readFile(path);
                if (read.outcome != FileRead::Outcome::Missing) {
                    contents = std::move(read);
                    break;
                }
            }
        }
        if (!contents) {
            // The SDK's include: its names are known without it.
            const std::string base = lowerCase(named.filename().string());
            if (base == "ti83plus.inc" || base == "ti83plus.h" || base == "ti83plus.z80")
                return;
            const std::string shell = builtInShell(base);
            const std::vector<Equate>* names =
                shell.empty() || !options_.shellNames ? nullptr : options_.shellNames(shell);
            if (names) {
                for (const Equate& equate : *names)
                    shellNames_.emplace(lowerCase(equate.name), &equate);
                return;
            }
            std::string looked;
            for (const std::filesystem::path& folder : folders)
                looked += (looked.empty() ? "'" : ", '") + shown(folder.empty() ? "." : folder.generic_string()) + "'";
            error(piece, at, "cannot find the file '" + shown(name) + "'" +
                                 (options_.readFile ? ": looked in " + looked +
                                                          "; give the folder that holds it with -I DIR"
                                                    : ": this source is assembled without its files"));
            return;
        }
        if (!contents->ok()) {
            error(piece, at, "cannot read '" + shown(path.generic_string()) + "': " +
                                 readProblem(*contents, MaxSourceSize, "source"));
            return;
        }
        if (depth + 1 > MaxIncludeDepth) {
            error(piece, at, "#include nests more than " + std::to_string(MaxIncludeDepth) + " deep");
            return;
        }
        includedText_ += contents->bytes.size();
        if (includedText_ > MaxIncludedText) {
            error(piece, at, "the included files come to more than " + std::to_string(MaxIncludedText >> 20) + " MiB");
            return;
        }
        files_.push_back(
            std::make_unique<SourceFile>(SourceFile{path.generic_string(), path, std::move(contents->bytes), {}}));
        files_.back()->text = files_.back()->storage;
        const std::uint32_t savedLine = currentLine_;
        readFile(static_cast<std::uint32_t>(files_.size() - 1), depth + 1);
        currentLine_ = savedLine;
    }

    // Where the first #define'd name of text stands (outside strings and the
    // comment), from `from` on, leaving out the defines being expanded; npos
    // when there is none.
    std::size_t nextDefine(std::string_view text, std::size_t from, const Define** found,
                           const std::vector<const Define*>& active) const
    {
        char quote = 0;
        for (std::size_t i = from; i < text.size();) {
            const char c = text[i];
            if (quote) {
                if (c == '\\')
                    ++i;
                else if (c == quote)
                    quote = 0;
                ++i;
                continue;
            }
            if (c == ';')
                return std::string_view::npos;
            if (c == '"' || (c == '\'' && !(i > 0 && isNameCharacter(text[i - 1])))) {
                quote = c;
                ++i;
                continue;
            }
            if (!isNameStart(c) || (i > 0 && (isNameCharacter(text[i - 1]) || text[i - 1] == '$'))) {
                ++i;
                continue;
            }
            const std::size_t end = nameEnd(text, i);
            const auto definition = defines_.find(lowerCase(text.substr(i, end - i)));
            if (definition != defines_.end() &&
                std::find(active.begin(), active.end(), &definition->second) == active.end()) {
                *found = &definition->second;
                return i;
            }
            i = end;
        }
        return std::string_view::npos;
    }

    // Puts the #define'd names of piece in place. A define is not put in
    // place again inside its own replacement, as the C preprocessor has it:
    // "#define CALL call" makes CALL call. False after an error.
    bool expandDefines(const Piece& piece, Piece& out)
    {
        if (defines_.empty())
            return true;
        const Define* definition = nullptr;
        std::vector<const Define*> active;
        if (nextDefine(piece.text, 0, &definition, active) == std::string_view::npos)
            return true;
        std::vector<std::uint32_t> columns(piece.text.size());
        for (std::size_t i = 0; i < columns.size(); ++i)
            columns[i] = piece.column(i);
        std::string text;
        std::vector<std::uint32_t> textColumns;
        if (!expandText(piece.text, &columns, piece.column(0), active, true, text, textColumns))
            return false;
        if (text == piece.text)
            return true;
        auto owner = std::make_shared<std::string>(std::move(text));
        out.owner = owner;
        out.text = *owner;
        out.base = piece.column(0);
        out.columns = std::make_shared<std::vector<std::uint32_t>>(std::move(textColumns));
        return true;
    }

    // Appends text to out with its defines put in place, none of `active`.
    // Characters keep their columns (columns; nullptr: all at `column`).
    bool expandText(std::string_view text, const std::vector<std::uint32_t>* columns, std::uint32_t column,
                    std::vector<const Define*>& active, bool statementStart, std::string& out,
                    std::vector<std::uint32_t>& outColumns)
    {
        const auto columnAt = [&](std::size_t i) {
            return columns && !columns->empty() ? (*columns)[std::min(i, columns->size() - 1)] : column;
        };
        const auto copy = [&](std::size_t from, std::size_t to) {
            out.append(text, from, to - from);
            for (std::size_t k = from; k < to; ++k)
                outColumns.push_back(columnAt(k));
        };
        std::size_t copied = 0;
        const Define* definition = nullptr;
        for (std::size_t i = nextDefine(text, 0, &definition, active); i != std::string_view::npos;
             i = nextDefine(text, copied, &definition, active)) {
            const std::size_t end = nameEnd(text, i);
            std::size_t stop = end;
            std::vector<std::string> arguments;
            if (definition->function) {
                std::size_t open = end;
                while (open < text.size() && isBlank(text[open]))
                    ++open;
                if (open < text.size() && text[open] == '(') {
                    int depth = 0;
                    std::size_t close = open;
                    char inQuote = 0;
                    for (; close < text.size(); ++close) {
                        const char d = text[close];
                        if (inQuote) {
                            if (d == '\\')
                                ++close;
                            else if (d == inQuote)
                                inQuote = 0;
                            continue;
                        }
                        if (d == '"' || (d == '\'' && !isNameCharacter(text[close - 1])))
                            inQuote = d;
                        else if (d == '(')
                            ++depth;
                        else if (d == ')' && --depth == 0)
                            break;
                    }
                    if (close >= text.size()) {
                        errorAtLine(currentLine_, columnAt(i),
                                    "')' is missing after the arguments of '" + shown(definition->name) + "'");
                        return false;
                    }
                    const std::string_view inside = text.substr(open + 1, close - open - 1);
                    for (const auto& [offset, length] : splitTopLevel(inside, ','))
                        arguments.push_back(trimText(inside.substr(offset, length)));
                    if (arguments.size() == 1 && arguments[0].empty() && definition->parameters.empty())
                        arguments.clear();
                    stop = close + 1;
                } else if (statementStart && std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(i),
                                                         [](char b) { return isBlank(b); })) {
                    // "b_call _PutS": a macro called with its arguments after a blank.
                    const std::size_t restEnd = i + codeEnd(text.substr(i));
                    const std::string_view inside = text.substr(end, restEnd - end);
                    if (!trimText(inside).empty())
                        for (const auto& [offset, length] : splitTopLevel(inside, ','))
                            arguments.push_back(trimText(inside.substr(offset, length)));
                    stop = restEnd;
                } else {
                    // The name of a macro without its arguments is left as it is.
                    copy(copied, end);
                    copied = end;
                    continue;
                }
                if (arguments.size() != definition->parameters.size()) {
                    errorAtLine(currentLine_, columnAt(i),
                                "'" + shown(definition->name) + "' takes " +
                                    std::to_string(definition->parameters.size()) + " argument" +
                                    (definition->parameters.size() == 1 ? "" : "s") + ", not " +
                                    std::to_string(arguments.size()));
                    return false;
                }
                // As in C, the arguments are expanded before they are put in place.
                for (std::string& argument : arguments) {
                    std::string expanded;
                    std::vector<std::uint32_t> unused;
                    if (!expandText(argument, nullptr, columnAt(i), active, false, expanded, unused))
                        return false;
                    argument = std::move(expanded);
                }
            }
            if (active.size() >= static_cast<std::size_t>(MaxExpansionDepth)) {
                errorAtLine(currentLine_, columnAt(i),
                            "the #defines of this line expand more than " + std::to_string(MaxExpansionDepth) +
                                " deep");
                return false;
            }
            copy(copied, i);
            const std::string replacement = definition->function
                                                ? substitute(definition->body, definition->parameters, arguments)
                                                : definition->body;
            active.push_back(definition);
            const bool expanded = expandText(replacement, nullptr, columnAt(i), active, false, out, outColumns);
            active.pop_back();
            if (!expanded)
                return false;
            copied = stop;
            if (out.size() > MaxStatementText) {
                errorAtLine(currentLine_, columnAt(i), "the expansion of '" + shown(definition->name) + "' is too long");
                return false;
            }
        }
        copy(copied, text.size());
        return out.size() <= MaxStatementText ||
               (errorAtLine(currentLine_, columnAt(0), "the expansion of this line is too long"), false);
    }

    // ---- statements ----

    // expanded: the defines of the statement are in place already, and what
    // they made is not expanded again.
    void statement(const Piece& raw, int includeDepth, int expansionDepth, bool expanded = false)
    {
        Piece piece = trimmed(raw);
        if (piece.text.empty() || ended_)
            return;
        if (++expandedStatements_ > MaxExpandedStatements) {
            if (expandedStatements_ == MaxExpandedStatements + 1)
                error(piece, 0, "the source makes more than 262,144 statements");
            return;
        }
        // A label with its colon at the start of a statement.
        if (isNameStart(piece.text[0])) {
            const std::size_t end = nameEnd(piece.text, 0);
            if (end < piece.text.size() && piece.text[end] == ':' &&
                !(end + 1 < piece.text.size() && piece.text[end + 1] == '=')) {
                std::size_t next = end + 1;
                if (next < piece.text.size() && piece.text[next] == ':')
                    ++next;
                if (equateFollows(piece, next, piece.text.size())) {
                    equate(piece, 0, end, next, piece.text.size());
                    return;
                }
                defineLabel(piece, 0, end);
                piece = trimmed(piece.sub(next));
                if (piece.text.empty())
                    return;
            }
        }
        if (!defines_.empty() && !expanded) {
            Piece replaced = piece;
            if (!expandDefines(piece, replaced))
                return;
            if (replaced.text.data() != piece.text.data()) {
                for (const auto& [offset, length] : splitTopLevel(replaced.text, '\\'))
                    statement(replaced.sub(offset, length), includeDepth, expansionDepth, true);
                return;
            }
        }
        const std::string_view text = piece.text;
        std::size_t wordEnd = text[0] == '.' || text[0] == '#' ? 1 : 0;
        wordEnd = nameEnd(text, wordEnd);
        if (wordEnd == 0 && text[0] == '=') {
            error(piece, 0, "'=' needs a name before it");
            return;
        }
        const std::string word = lowerCase(text.substr(0, wordEnd));
        const Directive directive = directiveNamed(word);
        if (directive != Directive::None && directive != Directive::RomCall && directive != Directive::RomJump) {
            directiveStatement(directive, piece, wordEnd, includeDepth);
            return;
        }
        if (const auto macro = macros_.find(word); macro != macros_.end()) {
            callMacro(macro->second, piece, wordEnd, includeDepth, expansionDepth);
            return;
        }
        if (directive == Directive::RomCall || directive == Directive::RomJump) {
            romCall(directive, piece, wordEnd);
            return;
        }
        if (encoder_->isOperation(word)) {
            instruction(word, piece, wordEnd);
            return;
        }
        if (isNameStart(text[0]) && equateFollows(piece, wordEnd, text.size())) {
            equate(piece, 0, wordEnd, wordEnd, text.size(), !expanded);
            return;
        }
        if (wordEnd == 0)
            error(piece, 0, "unexpected '" + std::string(1, text[0]) + "'");
        else
            error(piece, 0, "'" + std::string(text.substr(0, wordEnd)) + "' is not an instruction, directive or macro");
    }

    void callMacro(const Macro& macro, const Piece& piece, std::size_t wordEnd, int includeDepth, int expansionDepth)
    {
        if (expansionDepth >= MaxExpansionDepth) {
            error(piece, 0, "macros call each other more than 32 deep");
            return;
        }
        std::string_view rest = piece.text.substr(wordEnd);
        std::size_t p = 0;
        while (p < rest.size() && isBlank(rest[p]))
            ++p;
        rest.remove_prefix(p);
        if (!rest.empty() && rest[0] == '(' && rest.back() == ')')
            rest = rest.substr(1, rest.size() - 2);
        std::vector<std::string> arguments;
        if (!trimText(rest).empty())
            for (const auto& [offset, length] : splitTopLevel(rest, ','))
                arguments.push_back(trimText(rest.substr(offset, length)));
        if (arguments.size() != macro.parameters.size()) {
            error(piece, 0, "'" + macro.name + "' takes " + std::to_string(macro.parameters.size()) + " argument" +
                                (macro.parameters.size() == 1 ? "" : "s") + ", not " +
                                std::to_string(arguments.size()));
            return;
        }
        const std::string key = lowerCase(macro.name);
        if (std::find(activeMacros_.begin(), activeMacros_.end(), key) != activeMacros_.end()) {
            error(piece, 0, "'" + macro.name + "' calls itself");
            return;
        }
        // A copy: the body may define macros again, this one too.
        const Macro called = macro;
        activeMacros_.push_back(key);
        for (const std::string& body : called.lines) {
            if (++macroLines_ > MaxMacroLines) {
                if (macroLines_ == MaxMacroLines + 1)
                    error(piece, 0, "macros expand to more than 65,536 lines; the rest is not read");
                ended_ = true;
                break;
            }
            auto owner = std::make_shared<std::string>(substitute(body, called.parameters, arguments));
            Piece line;
            line.owner = owner;
            line.text = *owner;
            line.base = piece.column(0);
            line.columns = std::make_shared<std::vector<std::uint32_t>>();
            processLine(line, includeDepth, expansionDepth + 1);
        }
        activeMacros_.pop_back();
    }

    Statement& push(Kind kind, const Piece& piece, std::uint32_t size)
    {
        Statement statement;
        statement.kind = kind;
        statement.line = currentLine_;
        statement.address = address_;
        statement.size = size;
        statement.piece = piece;
        statements_.push_back(std::move(statement));
        return statements_.back();
    }

    void advance(const Piece& piece, std::uint32_t size)
    {
        if (!placed_ && size > 0) {
            placed_ = true;
            warning(piece, 0,
                    "the source has no org: the program is placed at 9D95h, where the calculator runs it",
                    Error::Severity::Note);
        }
        if (!firstOrigin_)
            firstOrigin_ = address_;
        outputBytes_ += size;
        if (outputBytes_ > MaxOutputBytes && !ended_) {
            error(piece, 0, "the source makes more than 4 MiB of bytes; the rest is not read");
            ended_ = true;
        }
        address_ += size;
        if (address_ > AddressSpace) {
            if (!pastEnd_)
                error(piece, 0, "the program runs past FFFFh");
            pastEnd_ = true;
            address_ = AddressSpace;
        }
    }

    void directiveStatement(Directive directive, const Piece& piece, std::size_t wordEnd, int includeDepth)
    {
        const Piece rest = trimmed(piece.sub(wordEnd));
        switch (directive) {
        case Directive::Org: {
            Expr expression;
            if (!compile(rest, expression))
                return;
            const std::optional<std::int64_t> value = knownNow(rest, expression, "the address of org");
            if (!value)
                return;
            if (*value < 0 || *value > 0xFFFF) {
                error(rest, 0, "org " + number(*value) + " is outside 0 to FFFFh");
                return;
            }
            address_ = static_cast<std::uint32_t>(*value);
            pastEnd_ = false;
            placed_ = true;
            return;
        }
        case Directive::Align: {
            Expr expression;
            if (!compile(rest, expression))
                return;
            const std::optional<std::int64_t> value = knownNow(rest, expression, "the alignment");
            if (!value)
                return;
            if (*value < 1 || *value > 0x10000) {
                error(rest, 0, "an alignment of " + number(*value) + " is outside 1 to 65536");
                return;
            }
            const auto step = static_cast<std::uint32_t>(*value);
            const std::uint32_t size = (step - address_ % step) % step;
            Statement& pushed = push(Kind::Fill, piece, size);
            addItem(pushed, Item{});
            advance(piece, size);
            return;
        }
        case Directive::Fail: {
            const std::string text = trimText(rest.text);
            const bool quotedText = text.size() >= 2 && text.front() == '"' && text.back() == '"';
            error(piece, 0, quotedText ? shown(std::string_view(text).substr(1, text.size() - 2))
                                       : text.empty() ? std::string(".error") : shown(text));
            return;
        }
        case Directive::BinaryMode: {
            const std::string mode = lowerCase(trimText(rest.text));
            if (mode == "ti8x" || mode == "ti83p" || mode == "ti83plus")
                outputForm_ = "8xp";
            else if (mode == "raw" || mode == "binary")
                outputForm_ = "bin";
            else if (mode == "intelhex")
                outputForm_ = "hex";
            else
                error(rest, 0, "the binary mode '" + shown(rest.text) + "' (Brass) is not one Quorvel writes: ti8x, raw or intelhex");
            return;
        }
        case Directive::VariableName: {
            std::string name = trimText(rest.text);
            if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
                name = name.substr(1, name.size() - 2);
            variableName_ = name;
            return;
        }
        case Directive::Bytes:
        case Directive::Words: {
            const bool words = directive == Directive::Words;
            std::vector<Item>& parts = partItems_;
            parts.clear();
            std::uint32_t size = 0;
            if (rest.text.empty()) {
                error(piece, wordEnd, "a value is missing");
                return;
            }
            for (const auto& [offset, length] : splitTopLevel(rest.text, ',')) {
                const Piece part = trimmed(rest.sub(offset, length));
                Item item;
                item.textFirst = static_cast<std::uint32_t>(texts_.size());
                if (!words && part.text.size() >= 2 && (part.text[0] == '"' || part.text[0] == '\'') &&
                    part.text.back() == part.text[0] && stringLiteral(part, texts_) &&
                    (part.text[0] == '"' || texts_.size() - item.textFirst != 1)) {
                    item.isText = true;
                    item.textLength = static_cast<std::uint32_t>(texts_.size() - item.textFirst);
                    size += item.textLength;
                } else {
                    texts_.resize(item.textFirst);
                    if (!compileIn(piece, part, item.expression))
                        continue;
                    size += words ? 2 : 1;
                }
                parts.push_back(item);
            }
            Statement& pushed = push(words ? Kind::Words : Kind::Bytes, piece, size);
            for (const Item& item : parts)
                addItem(pushed, item);
            advance(piece, size);
            return;
        }
        case Directive::Fill:
        case Directive::Block: {
            const auto parts = splitTopLevel(rest.text, ',');
            if (rest.text.empty() || parts.size() > 2 || (directive == Directive::Block && parts.size() > 1)) {
                error(rest, 0, directive == Directive::Block ? ".block takes a count" : ".fill takes a count and a value");
                return;
            }
            const Piece countText = trimmed(rest.sub(parts[0].first, parts[0].second));
            Expr count;
            if (!compile(countText, count))
                return;
            const std::optional<std::int64_t> value = knownNow(countText, count, "the count");
            if (!value)
                return;
            if (*value < 0 || *value > AddressSpace) {
                error(countText, 0, "a count of " + number(*value) + " is outside 0 to 65536");
                return;
            }
            Item fill;
            if (parts.size() == 2) {
                const Piece valueText = trimmed(rest.sub(parts[1].first, parts[1].second));
                if (!compileIn(piece, valueText, fill.expression))
                    return;
            }
            Statement& pushed = push(Kind::Fill, piece, static_cast<std::uint32_t>(*value));
            addItem(pushed, fill);
            advance(piece, static_cast<std::uint32_t>(*value));
            return;
        }
        case Directive::Equ:
            error(piece, 0, "equ needs a name before it");
            return;
        case Directive::Ignore:
            return;
        case Directive::End:
            ended_ = true;
            return;
        case Directive::Include:
            include(piece, wordEnd, includeDepth);
            return;
        case Directive::Define:
            define(piece, wordEnd);
            return;
        default:
            error(piece, 0, "'" + std::string(piece.text.substr(0, wordEnd)) + "' is not allowed here");
            return;
        }
    }

    bool stringLiteral(const Piece& part, std::string& out)
    {
        const std::string_view text = part.text;
        const char quote = text[0];
        std::size_t at = 1;
        while (at < text.size() - 1) {
            const std::size_t start = at;
            const std::optional<std::uint8_t> c = literalCharacter(text, at);
            if (!c || at > text.size() - 1) {
                error(part, start, "the string ends inside an escape");
                return false;
            }
            if (text[start] == quote && start < text.size() - 1) {
                error(part, start, std::string("a ") + quote + " inside the string needs a backslash");
                return false;
            }
            out.push_back(static_cast<char>(*c));
        }
        return true;
    }

    // bcall(x), b_call(x), b_call x: the table's ROM-call row. bjump(x): call 50h, dw x.
    void romCall(Directive directive, const Piece& piece, std::size_t wordEnd)
    {
        Piece rest = trimmed(piece.sub(wordEnd));
        if (!rest.text.empty() && rest.text[0] == '(' && rest.text.back() == ')')
            rest = trimmed(rest.sub(1, rest.text.size() - 2));
        Item item;
        if (!compileIn(piece, rest, item.expression))
            return;
        if (directive == Directive::RomCall) {
            const int row = encoder_->romCallRow();
            if (row == 0) {
                error(piece, 0, "the command table has no ROM-call row");
                return;
            }
            item.operand = 0;
            Statement& pushed = push(Kind::Instruction, piece, encoder_->bytes(row).length);
            pushed.row = row;
            addItem(pushed, item);
            advance(piece, pushed.size);
            return;
        }
        const Encoder::Shape* call = encoder_->find("call #");
        if (!call || call->kind != OperandKind::Word) {
            error(piece, 0, "the command table has no call row");
            return;
        }
        Item target;
        target.expression = constant(RomJumpVector);
        target.operand = 0;
        Statement& jump = push(Kind::Instruction, piece, call->length);
        jump.shape = call;
        addItem(jump, target);
        advance(piece, call->length);
        Statement& word = push(Kind::Words, piece, 2);
        addItem(word, item);
        advance(piece, 2);
    }

    struct Operand {
        std::string pattern;
        Piece text;     // the value's text, for '#'
        bool value = false;
        bool zero = false; // (ix) read as (ix+0)
    };

    void instruction(const std::string& operation, const Piece& piece, std::size_t wordEnd)
    {
        const Piece rest = trimmed(piece.sub(wordEnd));
        std::vector<Operand> operands;
        if (!rest.text.empty()) {
            for (const auto& [offset, length] : splitTopLevel(rest.text, ',')) {
                const Piece part = trimmed(rest.sub(offset, length));
                if (part.text.empty()) {
                    error(rest, offset, "an operand is missing");
                    return;
                }
                operands.push_back(classify(part));
            }
        }
        if (operands.size() > 3) {
            error(rest, 0, "'" + operation + "' has at most 3 operands");
            return;
        }
        const Encoder::Shape* shape = findShape(operation, operands);
        if (!shape) {
            error(piece, 0, "'" + std::string(piece.text) + "' is not an instruction of the command table");
            return;
        }
        Statement& pushed = push(Kind::Instruction, piece, shape->length);
        pushed.shape = shape;
        for (std::size_t index = 0; index < operands.size(); ++index) {
            const Operand& operand = operands[index];
            if (!operand.value)
                continue;
            Item item;
            item.operand = static_cast<std::int8_t>(index);
            if (operand.zero) {
                item.expression = constant(0);
            } else {
                if (!compileIn(piece, operand.text, item.expression)) {
                    statements_.back().kind = Kind::Nothing;
                    continue;
                }
            }
            addItem(statements_.back(), item);
        }
        advance(piece, shape->length);
    }

    Operand classify(const Piece& part) const
    {
        Operand operand;
        const std::string_view text = part.text;
        std::string compact;
        compact.reserve(text.size());
        for (const char c : text)
            if (!isBlank(c))
                compact.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        if (encoder_->isKeyword(compact)) {
            operand.pattern = std::move(compact);
            return operand;
        }
        operand.value = true;
        if (text[0] == '(' && text.back() == ')' && closingParen(text) == text.size() - 1) {
            if (compact.size() > 4 && (compact.starts_with("(ix") || compact.starts_with("(iy")) &&
                (compact[3] == '+' || compact[3] == '-')) {
                // The value keeps its sign: "(ix-2)" is ix + (-2).
                std::size_t at = 1;
                while (isBlank(text[at]))
                    ++at;
                at += 2;
                operand.pattern = compact.substr(0, 3) + "+#)";
                operand.text = trimmed(part.sub(at, text.size() - 1 - at));
                return operand;
            }
            operand.pattern = "(#)";
            operand.text = trimmed(part.sub(1, text.size() - 2));
            return operand;
        }
        operand.pattern = "#";
        operand.text = part;
        return operand;
    }

    static std::size_t closingParen(std::string_view text)
    {
        int depth = 0;
        std::size_t found = std::string_view::npos;
        scanCode(text, [&](std::size_t i, char c) {
            if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0) {
                found = i;
                return false;
            }
            return true;
        });
        return found;
    }

    // The table's shape for the operands, trying the forms sources also
    // write: (ix) for (ix+0), "sub a,b" for "sub b", "(5)+1" as a value, ex af,af.
    const Encoder::Shape* findShape(const std::string& operation, std::vector<Operand>& operands) const
    {
        const auto key = [&operation](const std::vector<Operand>& list) {
            std::string shape = operation;
            for (std::size_t i = 0; i < list.size(); ++i) {
                shape += i == 0 ? ' ' : ',';
                shape += list[i].pattern;
            }
            return shape;
        };
        if (const Encoder::Shape* shape = encoder_->find(key(operands)))
            return shape;
        for (unsigned mask = 1; mask < 16; ++mask) {
            std::vector<Operand> tried = operands;
            bool changed = false;
            for (Operand& operand : tried) {
                if ((mask & 1) && (operand.pattern == "(ix)" || operand.pattern == "(iy)")) {
                    operand.pattern = operand.pattern.substr(0, 3) + "+#)";
                    operand.value = true;
                    operand.zero = true;
                    changed = true;
                }
                if ((mask & 2) && operand.pattern == "(#)") {
                    operand.pattern = "#";
                    changed = true;
                }
            }
            if ((mask & 8) && tried.size() == 2 && tried[0].pattern == "af" && tried[1].pattern == "af") {
                tried[1].pattern = "af'";
                changed = true;
            }
            if ((mask & 4) && tried.size() == 2 && tried[0].pattern == "a") {
                tried.erase(tried.begin());
                changed = true;
            }
            if (!changed)
                continue;
            if (const Encoder::Shape* shape = encoder_->find(key(tried))) {
                operands = std::move(tried);
                return shape;
            }
        }
        return nullptr;
    }

    // ---- second pass ----

    void put(std::uint32_t address, std::uint8_t byte)
    {
        if (address >= AddressSpace)
            return;
        memory_[address] = byte;
        lowest_ = std::min(lowest_, address);
        highest_ = std::max(highest_, address + 1);
    }

    bool fits(const Statement& statement, std::size_t sequence, const Item& item, std::int64_t value,
              std::int64_t low, std::int64_t high, const char* what)
    {
        if (value >= low && value <= high)
            return true;
        errorIn(statement, sequence, item.expression.offset,
                "the value " + number(value) + " does not fit in " + what + " (" + std::to_string(low) + " to " +
                    std::to_string(high) + ")");
        return false;
    }

    void secondPass()
    {
        memory_.assign(AddressSpace, 0);
        const bool listing = options_.wantListing;
        std::uint8_t bytes[4];
        for (std::size_t index = 0; index < statements_.size(); ++index) {
            const Statement& statement = statements_[index];
            const std::uint32_t address = statement.address;
            switch (statement.kind) {
            case Kind::Nothing:
                break;
            case Kind::Equate:
                evaluateChecked(items_[statement.firstItem].expression, address, true, &statement, index);
                break;
            case Kind::Instruction:
                encodeInstruction(statement, index, bytes);
                break;
            case Kind::Bytes: {
                std::uint32_t at = address;
                for (const Item& item : itemsOf(statement)) {
                    if (item.isText) {
                        for (std::uint32_t i = 0; i < item.textLength; ++i)
                            put(at++, static_cast<std::uint8_t>(texts_[item.textFirst + i]));
                        continue;
                    }
                    const Value value = evaluateChecked(item.expression, address, true, &statement, index);
                    if (value.known && fits(statement, index, item, value.value, -128, 255, "a byte"))
                        put(at, static_cast<std::uint8_t>(value.value));
                    ++at;
                }
                break;
            }
            case Kind::Words: {
                std::uint32_t at = address;
                for (const Item& item : itemsOf(statement)) {
                    const Value value = evaluateChecked(item.expression, address, true, &statement, index);
                    if (value.known && fits(statement, index, item, value.value, -32768, 65535, "a word")) {
                        put(at, static_cast<std::uint8_t>(value.value));
                        put(at + 1, static_cast<std::uint8_t>(value.value >> 8));
                    }
                    at += 2;
                }
                break;
            }
            case Kind::Fill: {
                std::uint8_t fill = 0;
                const Item& item = items_[statement.firstItem];
                if (!item.expression.empty()) {
                    const Value value = evaluateChecked(item.expression, address, true, &statement, index);
                    if (value.known && fits(statement, index, item, value.value, -128, 255, "a byte"))
                        fill = static_cast<std::uint8_t>(value.value);
                }
                for (std::uint32_t i = 0; i < statement.size && address + i < AddressSpace; ++i)
                    put(address + i, fill);
                break;
            }
            }
            if (listing)
                listStatement(statement);
        }
    }

    void encodeInstruction(const Statement& statement, std::size_t sequence, std::uint8_t* out)
    {
        std::int64_t values[3] = {0, 0, 0};
        bool allKnown = true;
        for (const Item& item : itemsOf(statement)) {
            const Value value = evaluateChecked(item.expression, statement.address, true, &statement, sequence);
            allKnown = allKnown && value.known;
            values[item.operand] = value.value;
        }
        if (!allKnown)
            return;
        int row = statement.row;
        int placeholder = 0;
        if (!row) {
            const Encoder::Shape& shape = *statement.shape;
            placeholder = shape.placeholderOperand;
            // A byte the table spells out row by row (ld (ix+d),n) takes -128
            // to -1 as 80h to FFh, as every other byte field does.
            for (int pass = 0; pass < 2 && !row; ++pass) {
                std::int64_t tried[3] = {values[0], values[1], values[2]};
                if (pass == 1) {
                    bool negative = false;
                    for (std::int64_t& value : tried)
                        if (value >= -128 && value < 0) {
                            value += 256;
                            negative = true;
                        }
                    if (!negative)
                        break;
                }
                for (const Encoder::Form& form : shape.forms) {
                    bool matches = true;
                    for (std::size_t i = 0; i < form.fixed.size(); ++i)
                        if (form.fixed[i] >= 0 && tried[i] != form.fixed[i])
                            matches = false;
                    if (matches) {
                        row = form.row;
                        break;
                    }
                }
            }
            if (!row) {
                reportNoForm(statement, sequence, shape, values);
                return;
            }
        }
        const Encoder::RowBytes& encoding = encoder_->bytes(row);
        std::copy(encoding.bytes.begin(), encoding.bytes.begin() + encoding.length, out);
        if (encoding.low >= 0 || encoding.high >= 0) {
            const Item* item = nullptr;
            for (const Item& candidate : itemsOf(statement))
                if (candidate.operand == placeholder)
                    item = &candidate;
            if (!item)
                return;
            std::int64_t value = values[placeholder];
            const std::uint32_t next = statement.address + encoding.length;
            switch (encoding.kind) {
            case OperandKind::Byte:
                if (!fits(statement, sequence, *item, value, -128, 255, "a byte"))
                    return;
                break;
            case OperandKind::Word:
                if (!fits(statement, sequence, *item, value, -32768, 65535, "a word"))
                    return;
                break;
            case OperandKind::Relative: {
                const std::int64_t distance = value - static_cast<std::int64_t>(next);
                if (distance < -128 || distance > 127) {
                    errorIn(statement, sequence, item->expression.offset,
                            "the target " + hex(value & 0xFFFFFFFF, 4) + " is " + std::to_string(distance) +
                                " bytes from the next instruction; a relative jump reaches -128 to 127");
                    return;
                }
                value = distance;
                break;
            }
            case OperandKind::Displacement:
                if (!fits(statement, sequence, *item, value, -128, 127, "an index displacement"))
                    return;
                break;
            case OperandKind::None:
                break;
            }
            if (encoding.low >= 0)
                out[encoding.low] = static_cast<std::uint8_t>(value);
            if (encoding.high >= 0)
                out[encoding.high] = static_cast<std::uint8_t>(value >> 8);
        }
        for (std::uint32_t i = 0; i < encoding.length; ++i)
            put(statement.address + i, out[i]);
    }

    void reportNoForm(const Statement& statement, std::size_t sequence, const Encoder::Shape& shape,
                      const std::int64_t* values)
    {
        // The operand whose value no row has, and the values the rows have.
        for (std::size_t i = 0; i < 3; ++i) {
            std::vector<std::int32_t> allowed;
            for (const Encoder::Form& form : shape.forms)
                if (form.fixed[i] >= 0)
                    allowed.push_back(form.fixed[i]);
            if (allowed.empty() || std::find(allowed.begin(), allowed.end(), values[i]) != allowed.end())
                continue;
            std::sort(allowed.begin(), allowed.end());
            allowed.erase(std::unique(allowed.begin(), allowed.end()), allowed.end());
            std::string list;
            if (allowed.back() - allowed.front() + 1 == static_cast<std::int32_t>(allowed.size()))
                list = std::to_string(allowed.front()) + " to " + std::to_string(allowed.back());
            else
                for (std::size_t k = 0; k < allowed.size(); ++k)
                    list += (k ? ", " : "") + hex(allowed[k], 2);
            std::uint32_t offset = 0;
            for (const Item& item : itemsOf(statement))
                if (item.operand == static_cast<int>(i))
                    offset = item.expression.offset;
            errorIn(statement, sequence, offset,
                    "the command table has this instruction with " + list + " here, not " + number(values[i]));
            return;
        }
        errorIn(statement, sequence, 0, "no row of the command table has these values");
    }

    void listStatement(const Statement& statement)
    {
        const LineRef& ref = lines_[statement.line];
        const bool sameLine = !listing_.empty() && lastListed_ == statement.line;
        if (!sameLine) {
            ListingLine line;
            line.file = files_[ref.file]->name;
            line.line = ref.number;
            line.address = statement.address;
            line.sourceText = std::string(ref.text);
            listing_.push_back(std::move(line));
            lastListed_ = statement.line;
        }
        if (statement.kind == Kind::Nothing || statement.kind == Kind::Equate)
            return;
        ListingLine& line = listing_.back();
        if (line.bytes.empty())
            line.address = statement.address;
        for (std::uint32_t i = 0; i < statement.size && statement.address + i < AddressSpace; ++i)
            line.bytes.push_back(memory_[statement.address + i]);
    }

    std::shared_ptr<const Encoder> encoder_;
    const EquateSet* names_;
    NamesOnDemand namesOnDemand_;
    const Options& options_;
    std::function<std::uint32_t(std::string_view)> intern_;

    std::vector<std::unique_ptr<SourceFile>> files_;
    std::vector<LineRef> lines_;
    std::vector<Statement> statements_;
    std::vector<ExpressionNode> nodes_;
    std::vector<Value> stack_;
    std::vector<Item> items_;
    std::string texts_;
    Expression scratch_;
    Expression other_;
    std::vector<Item> partItems_;
    std::vector<Symbol> symbols_;
    std::unordered_map<std::string, std::uint32_t> symbolIndex_;
    std::unordered_map<std::string, Define> defines_;
    std::unordered_map<std::string, const Equate*> shellNames_; // of the shells' includes read, lower case
    std::unordered_map<std::string, Macro> macros_;
    std::optional<Macro> recording_;
    std::vector<Condition> conditions_;
    std::string scope_;

    std::uint32_t address_ = 0;
    std::uint32_t origin_ = 0;
    std::optional<std::uint32_t> firstOrigin_;
    bool pastEnd_ = false;
    std::string outputForm_;
    std::string variableName_;
    bool placed_ = false;        // an org (or the caller) has placed the program
    bool recordingComment_ = false;
    Dialect dialect_ = Dialect::Pasmo;
    bool ended_ = false;
    std::uint32_t currentLine_ = 0;
    std::uint32_t lastLine_ = 0;
    std::size_t includedText_ = 0;
    std::size_t expandedStatements_ = 0;
    std::size_t outputBytes_ = 0;
    std::size_t macroLines_ = 0;
    std::vector<std::string> activeMacros_;
    int evaluationDepth_ = 0;

    std::vector<std::pair<std::size_t, Error>> errors_;
    std::vector<std::pair<std::size_t, Error>> warnings_;
    bool tooManyErrors_ = false;

    std::vector<std::uint8_t> memory_;
    std::uint32_t lowest_ = AddressSpace;
    std::uint32_t highest_ = 0;
    std::vector<ListingLine> listing_;
    std::uint32_t lastListed_ = 0;
};

} // namespace

std::string builtInShell(std::string_view includeName)
{
    const std::string lower = lowerCase(std::filesystem::path(includeName).filename().string());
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
    const std::string text = "\t" + std::string(line);
    Assembler assembler(commands, &names, nullptr, options);
    Result result = assembler.run(text, address);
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
