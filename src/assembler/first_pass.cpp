// Of the Assembler, the first pass: statements placed at their addresses, the symbols they define
// and the expressions they hold, evaluated once all are known.

#include "assembler/assembler_internals.h"

#include <algorithm>
#include <cstdio>

namespace quorvel::assembler {

namespace detail {

// Places statements at the running address and evaluates the expressions they hold. push records a
// statement at currentLine_ and address_, and advance then moves address_ by the statement's size,
// keeping the output total and the address within their limits. Names are interned under
// case-insensitive, scope-qualified keys. compile turns text into postfix nodes appended to the
// shared nodes_ array, and keeps a second run of nodes when the other dialect's grouping differs.
// evaluateNodes runs such a run on a shared stack and resolves names through symbolValue, which
// evaluates equates when asked, caches known values and falls back to the shell and on-demand name
// tables.
Statement& Assembler::push(Kind kind, const Piece& piece, std::uint32_t size)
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

void Assembler::advance(const Piece& piece, std::uint32_t size)
{
    // The note is given once, on the first statement that emits bytes while placed_ is still
    // false; statements of size zero before it do not trigger it.
    if (!placed_ && size > 0) {
        placed_ = true;
        warning(piece, 0,
                "the source has no org: the program is placed at 9D95h, where the calculator runs it",
                Error::Severity::Note);
    }
    // firstOrigin_ takes the address of the first statement advanced, even one of size zero; later
    // calls leave it as it is.
    if (!firstOrigin_)
        firstOrigin_ = address_;
    outputBytes_ += size;
    // The error is given once, because ended_ is set here; readFile and processLine check ended_
    // and stop reading further lines.
    if (outputBytes_ > MaxOutputBytes && !ended_) {
        error(piece, 0, "the source makes more than 4 MiB of bytes; the rest is not read");
        ended_ = true;
    }
    address_ += size;
    // The address is clamped to AddressSpace so later statements stay at the end, and pastEnd_
    // keeps the error to one report.
    if (address_ > AddressSpace) {
        if (!pastEnd_)
            error(piece, 0, "the program runs past FFFFh");
        pastEnd_ = true;
        address_ = AddressSpace;
    }
}

std::string Assembler::scoped(std::string_view name) const
{
    // Local names start with '.' or '@' and are keyed under the current scope: with scope_ "Main",
    // ".Loop" becomes "main.loop". A lone "." or "@" is not scoped. Keys are lowercased, so names
    // match without regard to case.
    if (!name.empty() && (name[0] == '.' || name[0] == '@') && name.size() > 1)
        return lowerCased(scope_) + lowerCased(name);
    return lowerCased(name);
}

std::uint32_t Assembler::internName(std::string_view name)
{
    // A name seen before, in any case, returns its old index. A new one gets the next index in
    // symbols_ and keeps its spelling as written, unscoped, for messages.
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

std::string Assembler::definedAt(const Symbol& symbol) const
{
    // A symbol whose line is out of the range of lines_ gets no location text.
    if (symbol.line >= lines_.size())
        return "";
    const LineRef& ref = lines_[symbol.line];
    return " (at " + files_[ref.file]->name + ":" + std::to_string(ref.number) + ")";
}

bool Assembler::compile(const Piece& piece, Expr& expression)
{
    // Empty text is reported here and is not passed to the expression compiler.
    if (piece.text.empty()) {
        error(piece, 0, "a value is missing");
        return false;
    }
    // Dialect::Ti groups binary operators left to right; the other dialect uses C's precedence.
    const bool leftToRight = dialect_ == Dialect::Ti;
    if (const std::optional<ExpressionError> problem =
            compileExpression(piece.text, 0, intern_, scratch_, leftToRight)) {
        error(piece, problem->offset, problem->message);
        return false;
    }
    // expression holds only the start and count of its nodes in nodes_, so it stays valid while
    // nodes_ grows.
    expression = Expr{};
    expression.first = static_cast<std::uint32_t>(nodes_.size());
    expression.count = static_cast<std::uint32_t>(scratch_.nodes.size());
    nodes_.insert(nodes_.end(), scratch_.nodes.begin(), scratch_.nodes.end());
    // Two binary operators or more: the other rule may group them otherwise.
    const auto binaries = std::count_if(scratch_.nodes.begin(), scratch_.nodes.end(), [](const ExpressionNode& node) {
        return node.kind == ExpressionNode::Kind::Binary;
    });
    // Errors of the second compile are ignored. Runs are compared by kind, operator and value, not
    // by offset: "1+2*3" gives 1 2 + 3 * left to right and 1 2 3 * + with precedence, so both runs
    // are kept, and evaluateChecked can warn when their values differ (9 and 7).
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

// A one-node expression holding value, appended to nodes_ like a compiled one.
Expr Assembler::constant(std::int64_t value)
{
    Expr expression;
    expression.first = static_cast<std::uint32_t>(nodes_.size());
    expression.count = 1;
    nodes_.push_back({ExpressionNode::Kind::Number, 0, value, 0});
    return expression;
}

void Assembler::addItem(Statement& statement, const Item& item)
{
    // A statement's items must be added one after another with no other statement's in between,
    // because itemsOf reads them as one run starting at firstItem.
    if (statement.itemCount == 0)
        statement.firstItem = static_cast<std::uint32_t>(items_.size());
    items_.push_back(item);
    ++statement.itemCount;
}

std::span<const Item> Assembler::itemsOf(const Statement& statement) const
{
    return {items_.data() + statement.firstItem, statement.itemCount};
}

// Compiles part of a statement with offsets counted from the statement's start.
bool Assembler::compileIn(const Piece& statement, const Piece& part, Expr& expression)
{
    if (!compile(part, expression))
        return false;
    // part.text must point into statement.text. Offsets move from the part's start to the
    // statement's: for a part "x+1" that starts 6 characters in, each node's offset grows by 6, in
    // both readings.
    expression.offset = static_cast<std::uint32_t>(part.text.data() - statement.text.data());
    for (std::uint32_t i = 0; i < expression.count; ++i)
        nodes_[expression.first + i].offset += expression.offset;
    for (std::uint32_t i = 0; i < expression.otherCount; ++i)
        nodes_[expression.otherFirst + i].offset += expression.offset;
    return true;
}

Value Assembler::symbolValue(std::uint32_t index, bool final, const Statement* statement, std::size_t sequence,
                  std::uint32_t offset)
{
    // A value once known is returned from the symbol without being evaluated again.
    Symbol& symbol = symbols_[index];
    if (symbol.known)
        return {true, symbol.value};
    if (symbol.state == Symbol::State::Equate) {
        // evaluating is set while this name's definition is being evaluated, so meeting the name
        // again means a cycle such as a equ b with b equ a. The error is given only on the final
        // pass; earlier passes just get an unknown value.
        if (symbol.evaluating) {
            if (final && statement)
                errorIn(*statement, sequence, offset, "'" + shown(symbol.name) + "' is defined by itself");
            return {};
        }
        // evaluationDepth_ counts equates evaluated inside each other. Past MaxEquateChain the
        // name stays unknown, which bounds the recursion through evaluate.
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
        // The definition's first item is evaluated at the equate's own address, so $ in it means
        // the place where it was written; passing offset as the location sends any error in it to
        // the place of use.
        const Statement& definition = statements_[symbol.equate];
        // Errors inside the definition are reported where the name is used.
        const Value value = evaluate(items_[definition.firstItem].expression, definition.address, final, statement,
                                     sequence, static_cast<std::int64_t>(offset));
        --evaluationDepth_;
        symbol.evaluating = false;
        // Only a known result is cached; an unknown one is computed again on a later call, when
        // more names may be known.
        if (value.known) {
            symbol.known = true;
            symbol.value = value.value;
        }
        return value;
    }
    if (symbol.state == Symbol::State::Unset) {
        // The outside tables are searched once per symbol; looked and sdk keep the outcome, even
        // when nothing was found.
        if (!symbol.looked) {
            symbol.looked = true;
            // names_ is built on first need from namesOnDemand_, which is then dropped, so it runs
            // at most once.
            if (!names_ && namesOnDemand_) {
                names_ = namesOnDemand_();
                namesOnDemand_ = nullptr;
            }
            // A shell's include the source named comes before the SDK's:
            // Ion's _getk is not the SDK's.
            if (const auto shell = shellNames_.find(lowerCased(symbol.name)); shell != shellNames_.end())
                symbol.sdk = shell->second;
            else
                symbol.sdk = names_ ? names_->find(symbol.name) : nullptr;
        }
        if (symbol.sdk)
            return {true, symbol.sdk->value};
        // A name found nowhere is an error only on the final pass. Symbols in any other state that
        // are not yet known also return unknown.
        if (final && statement)
            errorIn(*statement, sequence, offset, "'" + shown(symbol.name) + "' is not defined");
    }
    return {};
}

// The value of expression at address here. With final set, unknown names
// are errors reported against statement.
Value Assembler::evaluate(const Expr& expression, std::uint32_t here, bool final, const Statement* statement,
               std::size_t sequence, std::int64_t at)
{
    return evaluateNodes(expression.first, expression.count, here, final, statement, sequence, at);
}

// The value of a statement's own expression; where the other dialect's
// rule gives another value, a warning says both (errors of names are
// reported once, by the reading that counts).
Value Assembler::evaluateChecked(const Expr& expression, std::uint32_t here, bool final, const Statement* statement,
                      std::size_t sequence, const Piece* piece)
{
    // The other reading is tried only when one exists and the primary value is known. It is
    // evaluated non-final with no statement, so it reports no errors of its own.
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
    // The warning goes to the statement when there is one, or else to piece; with neither, the
    // difference is not reported.
    if (statement)
        errorIn(*statement, sequence, expression.offset, std::move(message), Error::Severity::Warning);
    else if (piece)
        warning(*piece, expression.offset, std::move(message));
    return value;
}

Value Assembler::evaluateNodes(std::uint32_t first, std::uint32_t count, std::uint32_t here, bool final,
                    const Statement* statement, std::size_t sequence, std::int64_t at)
{
    // A non-negative at overrides node offsets, so errors inside an equate's definition point at
    // the place where the equate is used.
    const auto where = [at](const ExpressionNode& node) {
        return at >= 0 ? static_cast<std::uint32_t>(at) : node.offset;
    };
    // One stack for every evaluation: a name's definition is evaluated on
    // top of the expression that uses it.
    const std::size_t base = stack_.size();
    // allKnown is cleared on a division by zero, so the result is unknown whatever follows.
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
        // A symbol node's value field holds the symbol's index in symbols_.
        case ExpressionNode::Kind::Symbol: {
            const Value value =
                symbolValue(static_cast<std::uint32_t>(node.value), final, statement, sequence, where(node));
            stack_.push_back(value);
            break;
        }
        case ExpressionNode::Kind::Unary: {
            // A unary operator with no operand on this evaluation's stack is skipped. The result
            // keeps the operand's known flag; '!' gives 1 for zero and 0 otherwise.
            if (stack_.size() <= base)
                break;
            std::int64_t& value = stack_.back().value;
            switch (node.op) {
            case '-': value = -value; break;
            case '~': value = ~value; break;
            case '!': value = value == 0; break;
            default: break;
            }
            // As with binary operators, the result is cut to a signed 32-bit value: -(-2147483648)
            // stays -2147483648.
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
            // An unknown operand makes the result unknown and 0, so the operator is never applied
            // to a meaningless value.
            if (!top.known) {
                left = 0;
                break;
            }
            // The operator is applied in 64 bits and the result is then cut to 32: 0x7FFFFFFF + 1
            // becomes -2147483648.
            switch (node.op) {
            case '+': left += right; break;
            case '-': left -= right; break;
            case '*': left *= right; break;
            case '/':
            case '%':
                // Division or remainder by zero makes the result unknown, and it is reported only
                // on the final pass.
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
            // 'L' and 'R' shift left and right. A count that is negative or 64 or more gives 0 for
            // a left shift, and 0 or, for a negative left side, -1 for a right shift. Left shifts
            // go through unsigned, so bits shifted out are dropped.
            case 'L': left = right >= 64 || right < 0 ? 0 : static_cast<std::int64_t>(static_cast<std::uint64_t>(left) << right); break;
            case 'R': left = right >= 64 || right < 0 ? (left < 0 ? -1 : 0) : left >> right; break;
            case '&': left &= right; break;
            case '|': left |= right; break;
            case '^': left ^= right; break;
            // The remaining letters stand for two-character operators: E ==, N !=, l <=, g >=, A
            // &&, O ||. Comparisons and logic give 1 or 0.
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
    // The result is known only when exactly one value remains; any other count leaves the default,
    // unknown Value.
    if (stack_.size() == base + 1)
        result = {allKnown && stack_.back().known, stack_.back().value};
    stack_.resize(base);
    return result;
}

// A value the first pass must know (org, fill counts, #if).
std::optional<std::int64_t> Assembler::knownNow(const Piece& piece, const Expr& expression, const char* what)
{
    // The expression is evaluated at the current address_ and not as final, so an unknown name
    // gives this one error instead of errors of its own; the other reading may still warn through
    // piece.
    const Value value = evaluateChecked(expression, address_, false, nullptr, 0, &piece);
    if (!value.known) {
        error(piece, 0, std::string(what) + " must be known where it is written (no names defined later)");
        return std::nullopt;
    }
    return value.value;
}

} // namespace detail

} // namespace quorvel::assembler
