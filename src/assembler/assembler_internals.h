#pragma once

// What the parts of the assembler (preprocessor, statement parser, the two
// passes) share: the text rules, the records of a run and the Assembler that
// holds them. Private to src/assembler.

#include "assembler/assembler.h"
#include "assembler/encoder.h"
#include "assembler/expression.h"
#include "core/text.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvel::assembler::detail {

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


inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r'; }

std::string hex(std::int64_t value, int digits);

// A value in messages: decimal, and hex for the larger ones.
std::string number(std::int64_t value);


// Source text quoted in a message: escaped, and cut after QuotedText characters.
std::string shown(std::string_view text);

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

Piece trimmed(const Piece& piece);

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

std::size_t codeEnd(std::string_view text);

// The pieces between top-level commas (or `\` separators).
std::vector<std::pair<std::size_t, std::size_t>> splitTopLevel(std::string_view text, char separator);

std::size_t nameEnd(std::string_view text, std::size_t at);

inline bool isEquateWord(std::string_view lower) { return lower == "equ" || lower == ".equ" || lower == "="; }

enum class Directive {
    None, Org, Bytes, Words, Fill, Block, Equ, Ignore, End, Include, Define, Undef, If, IfDef, IfNotDef, ElseIf,
    Else, EndIf, Macro, EndMacro, RomCall, RomJump, Fail, Comment, EndComment, Align, BinaryMode, VariableName,
};

Directive directiveNamed(std::string_view lower);

bool isConditional(Directive directive);

// Forms of the other TI assemblers this one does not read, and whose they are,
// so that the error says what the line is rather than "not an instruction".
const char* unreadForm(std::string_view lower);

// Where the OS's jump table sends a B_JUMP: call 50h with the entry point's word after it.
constexpr std::int64_t RomJumpVector = platform::BJumpVector;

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
                       const std::vector<std::string>& arguments);

std::string trimText(std::string_view text);

// Whether a source is written for TASM or spasm: a line whose first or
// second word is one of their dotted directives or a #-directive.
bool looksLikeTiDialect(std::string_view text);

class Assembler {
public:
    Assembler(const CommandSet& commands, const EquateSet* names, NamesOnDemand onDemand, const Options& options)
        : encoder_(Encoder::forCommands(commands)), names_(names), namesOnDemand_(std::move(onDemand)),
          options_(options)
    {
        intern_ = [this](std::string_view name) { return internName(name); };
    }

    Result run(std::string_view source, std::optional<std::uint32_t> start);

    // For assembleLine: the one statement the line made, if exactly one made bytes.
    std::size_t statementsWithBytes() const;
    bool onlyCode() const;

private:
    // ---- errors ----

    void errorAtLine(std::uint32_t line, std::uint32_t column, std::string message,
                     Error::Severity severity = Error::Severity::Error);

    // About LineWindow characters of the line around column, escaped, and where the column falls in them.
    static void window(std::string_view text, std::uint32_t column, Error& error);

    // The errors in source order, of each kind the first ShownOfAKind and then
    // how many more there are. A kind is the message with what it quotes and
    // its numbers left out ("'x' is not defined" and "'y' is not defined" are one).
    static std::vector<Error> grouped(std::vector<std::pair<std::size_t, Error>>& list);

    void warning(const Piece& piece, std::size_t offset, std::string message,
                 Error::Severity severity = Error::Severity::Warning);

    void error(const Piece& piece, std::size_t offset, std::string message);

    void errorIn(const Statement& statement, std::size_t sequence, std::uint32_t offset, std::string message,
                 Error::Severity severity = Error::Severity::Error);

    // ---- files and lines ----

    void readFile(std::uint32_t file, int depth);

    void line_(std::uint32_t line, const Piece& piece, int includeDepth, int expansionDepth);

    bool skipping() const { return !conditions_.empty() && !conditions_.back().active; }

    void processLine(const Piece& piece, int includeDepth, int expansionDepth);

    bool isKnownWord(const std::string& lower) const;

    // After a name: "equ", ".equ" or "=" (and not "==").
    bool equateFollows(const Piece& piece, std::size_t at, std::size_t end) const;

    // ---- names ----

    std::string scoped(std::string_view name) const;

    std::uint32_t internName(std::string_view name);

    void defineLabel(const Piece& piece, std::size_t start, std::size_t end);

    std::string definedAt(const Symbol& symbol) const;

    // NAME equ VALUE, from the name's place to the line's end.
    // expand: the defines of the value are not in place yet (#define SPAN 5 and
    // SIZE .equ 4+SPAN*5).
    void equate(const Piece& piece, std::size_t nameStart, std::size_t nameStop, std::size_t after, std::size_t end,
                bool expand = true);

    // ---- expressions ----

    bool compile(const Piece& piece, Expr& expression);

    Expr constant(std::int64_t value);

    void addItem(Statement& statement, const Item& item);

    std::span<const Item> itemsOf(const Statement& statement) const;

    // Compiles part of a statement with offsets counted from the statement's start.
    bool compileIn(const Piece& statement, const Piece& part, Expr& expression);

    Value symbolValue(std::uint32_t index, bool final, const Statement* statement, std::size_t sequence,
                      std::uint32_t offset);

    // The value of expression at address here. With final set, unknown names
    // are errors reported against statement.
    Value evaluate(const Expr& expression, std::uint32_t here, bool final, const Statement* statement = nullptr,
                   std::size_t sequence = 0, std::int64_t at = -1);

    // The value of a statement's own expression; where the other dialect's
    // rule gives another value, a warning says both (errors of names are
    // reported once, by the reading that counts).
    Value evaluateChecked(const Expr& expression, std::uint32_t here, bool final, const Statement* statement,
                          std::size_t sequence, const Piece* piece = nullptr);

    Value evaluateNodes(std::uint32_t first, std::uint32_t count, std::uint32_t here, bool final,
                        const Statement* statement, std::size_t sequence, std::int64_t at);

    // A value the first pass must know (org, fill counts, #if).
    std::optional<std::int64_t> knownNow(const Piece& piece, const Expr& expression, const char* what);

    // ---- preprocessor ----

    void conditional(Directive directive, const Piece& piece, std::size_t wordEnd);

    bool isDefined(std::string_view name);

    bool condition_(const Piece& rest);

    void define(const Piece& piece, std::size_t wordEnd);

    // A macro named by piece's text from nameStart to nameStop, its parameters
    // after parametersAt ("(a,b)" or "a, b"); its lines follow up to endm.
    void recordMacro(const Piece& piece, std::size_t nameStart, std::size_t nameStop,
                     std::size_t parametersAt = std::string_view::npos);

    void include(const Piece& piece, std::size_t wordEnd, int depth);

    // Where the first #define'd name of text stands (outside strings and the
    // comment), from `from` on, leaving out the defines being expanded; npos
    // when there is none.
    std::size_t nextDefine(std::string_view text, std::size_t from, const Define** found,
                           const std::vector<const Define*>& active) const;

    // Puts the #define'd names of piece in place. A define is not put in
    // place again inside its own replacement, as the C preprocessor has it:
    // "#define CALL call" makes CALL call. False after an error.
    bool expandDefines(const Piece& piece, Piece& out);

    // Appends text to out with its defines put in place, none of `active`.
    // Characters keep their columns (columns; nullptr: all at `column`).
    bool expandText(std::string_view text, const std::vector<std::uint32_t>* columns, std::uint32_t column,
                    std::vector<const Define*>& active, bool statementStart, std::string& out,
                    std::vector<std::uint32_t>& outColumns);

    // ---- statements ----

    // expanded: the defines of the statement are in place already, and what
    // they made is not expanded again.
    void statement(const Piece& raw, int includeDepth, int expansionDepth, bool expanded = false);

    void callMacro(const Macro& macro, const Piece& piece, std::size_t wordEnd, int includeDepth, int expansionDepth);

    Statement& push(Kind kind, const Piece& piece, std::uint32_t size);

    void advance(const Piece& piece, std::uint32_t size);

    void directiveStatement(Directive directive, const Piece& piece, std::size_t wordEnd, int includeDepth);

    bool stringLiteral(const Piece& part, std::string& out);

    // bcall(x), b_call(x), b_call x: the table's ROM-call row. bjump(x): call 50h, dw x.
    void romCall(Directive directive, const Piece& piece, std::size_t wordEnd);

    struct Operand {
        std::string pattern;
        Piece text;     // the value's text, for '#'
        bool value = false;
        bool zero = false; // (ix) read as (ix+0)
    };

    void instruction(const std::string& operation, const Piece& piece, std::size_t wordEnd);

    Operand classify(const Piece& part) const;

    static std::size_t closingParen(std::string_view text);

    // The table's shape for the operands, trying the forms sources also
    // write: (ix) for (ix+0), "sub a,b" for "sub b", "(5)+1" as a value, ex af,af.
    const Encoder::Shape* findShape(const std::string& operation, std::vector<Operand>& operands) const;

    // ---- second pass ----

    void put(std::uint32_t address, std::uint8_t byte);

    bool fits(const Statement& statement, std::size_t sequence, const Item& item, std::int64_t value,
              std::int64_t low, std::int64_t high, const char* what);

    void secondPass();

    void encodeInstruction(const Statement& statement, std::size_t sequence, std::uint8_t* out);

    void reportNoForm(const Statement& statement, std::size_t sequence, const Encoder::Shape& shape,
                      const std::int64_t* values);

    void listStatement(const Statement& statement);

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

} // namespace quorvel::assembler::detail
