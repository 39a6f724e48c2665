/*
 * Compiles expression text into a postfix list of nodes by recursive descent with precedence
 * climbing. The parser takes numbers in several radix notations, one-character literals, '$' for
 * the current location, and names, which are turned into symbol indexes through a caller-supplied
 * function. Compiler walks the text once with the cursor at_ and pushes each operand before its
 * operator, so the nodes come out in postfix order. The first error is kept with its offset, and
 * later failures return that same error. parseNumber and literalCharacter also serve callers
 * outside the compiler.
 */
#include "assembler/expression.h"

#include "core/text.h"

namespace quorvel::assembler {

namespace {

// Underscores are skipped as digit separators, so "1_0" in base 2 is 2. Text that is empty, holds
// a digit too large for the base, or exceeds 0xFFFFFFFF gives nothing.
std::optional<std::int64_t> digitsIn(std::string_view digits, int base)
{
    if (digits.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c == '_')
            continue;
        // A digit of any base up to 16; others are no digit of any base here.
        const int digit = isHexDigit(c) ? static_cast<int>(hexDigitValue(c)) : 99;
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
        // The check runs after every digit, so the value never exceeds 0xFFFFFFFF * 16 + 15, which
        // fits in int64.
        if (value > 0xFFFFFFFFll)
            return std::nullopt;
    }
    return value;
}

// ASCII-only lowering that does not depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Binding strength of binary operators, C's order; TASM and spasm give them
// all one strength and so read left to right.
int precedence(char op, bool leftToRight)
{
    // Every real operator gets strength 1 here. The 0 for "no operator" is what ends binary's
    // loop.
    if (leftToRight)
        return op == 0 ? 0 : 1;
    switch (op) {
    case 'O': return 1;
    case 'A': return 2;
    case '|': return 3;
    case '^': return 4;
    case '&': return 5;
    case 'E': case 'N': return 6;
    case '<': case '>': case 'l': case 'g': return 7;
    case 'L': case 'R': return 8;
    case '+': case '-': return 9;
    case '*': case '/': case '%': return 10;
    default: return 0;
    }
}

class Compiler {
public:
    Compiler(std::string_view text, std::uint32_t offset, const std::function<std::uint32_t(std::string_view)>& intern,
             Expression& out, bool leftToRight)
        : text_(text), offset_(offset), intern_(intern), out_(out), leftToRight_(leftToRight)
    {
    }

    // Output is cleared first, so a failed compile leaves only the nodes pushed before the error.
    // Text left over after a full expression is an error, and a stray ')' gets its own message.
    std::optional<ExpressionError> run()
    {
        out_.nodes.clear();
        out_.offset = offset_;
        skipBlanks();
        if (at_ >= text_.size())
            return fail("a value is missing");
        if (!binary(1))
            return error_;
        skipBlanks();
        if (at_ < text_.size())
            return fail(text_[at_] == ')' ? "')' without '('" : "unexpected '" + std::string(1, text_[at_]) + "'");
        return std::nullopt;
    }

private:
    static constexpr int MaxDepth = 256;

    void skipBlanks()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'))
            ++at_;
    }

    std::optional<ExpressionError> fail(std::string message)
    {
        // Only the first failure is stored. The offset is clamped so an error at the end of the
        // text points just past its last character.
        if (!error_)
            error_ = ExpressionError{offset_ + static_cast<std::uint32_t>(std::min(at_, text_.size())),
                                     std::move(message)};
        return error_;
    }

    void push(ExpressionNode::Kind kind, char op, std::int64_t value, std::size_t at)
    {
        out_.nodes.push_back({kind, op, value, offset_ + static_cast<std::uint32_t>(at)});
    }

    // Reads a binary operator at at_, without consuming it; 0 if none.
    char peekOperator(std::size_t& length) const
    {
        if (at_ >= text_.size())
            return 0;
        const char c = text_[at_];
        const char next = at_ + 1 < text_.size() ? text_[at_ + 1] : 0;
        // Two-character operators are tried before one-character ones so that "<<" is not read as
        // '<'. "<>" also means not-equal, and a lone '=' means equality.
        length = 2;
        if (c == '<' && next == '<') return 'L';
        if (c == '>' && next == '>') return 'R';
        if (c == '=' && next == '=') return 'E';
        if (c == '!' && next == '=') return 'N';
        if (c == '<' && next == '=') return 'l';
        if (c == '>' && next == '=') return 'g';
        if (c == '&' && next == '&') return 'A';
        if (c == '|' && next == '|') return 'O';
        if (c == '<' && next == '>') return 'N';
        length = 1;
        switch (c) {
        case '+': case '-': case '*': case '/': case '%': case '&': case '|': case '^': case '<': case '>':
            return c;
        case '=':
            return 'E';
        default:
            return 0;
        }
    }

    // Nesting is counted by parentheses and signs; binary's own recursion is
    // bounded by the number of precedence levels.
    bool binary(int minimum)
    {
        // The right operand is parsed with minimum strength + 1, so operators of equal strength
        // group to the left. With C precedence, "4+5*5" yields 4 5 5 * + (29). Left to right, '*'
        // (strength 1) stops the inner binary(2), which yields 4 5 + 5 * (45).
        if (!unary())
            return false;
        for (;;) {
            skipBlanks();
            std::size_t length = 0;
            const char op = peekOperator(length);
            const int strength = precedence(op, leftToRight_);
            if (op == 0 || strength < minimum)
                break;
            const std::size_t opAt = at_;
            at_ += length;
            if (!binary(strength + 1))
                return false;
            push(ExpressionNode::Kind::Binary, op, 0, opAt);
        }
        return true;
    }

    bool unary()
    {
        skipBlanks();
        if (at_ >= text_.size()) {
            fail("a value is missing");
            return false;
        }
        const char c = text_[at_];
        // Each prefix sign recurses once and counts toward MaxDepth. The operator is pushed after
        // its operand to keep postfix order.
        if (c == '-' || c == '+' || c == '~' || c == '!') {
            const std::size_t opAt = at_++;
            if (++depth_ > MaxDepth) {
                fail("the expression nests more than 256 deep");
                return false;
            }
            if (!unary())
                return false;
            --depth_;
            push(ExpressionNode::Kind::Unary, c, 0, opAt);
            return true;
        }
        return primary();
    }

    bool primary()
    {
        const std::size_t start = at_;
        // unary has already checked that at_ is inside the text, so c is always a real character.
        const char c = text_[at_];
        if (c == '(') {
            if (++depth_ > MaxDepth) {
                fail("the expression nests more than 256 deep");
                return false;
            }
            ++at_;
            if (!binary(1))
                return false;
            --depth_;
            skipBlanks();
            if (at_ >= text_.size() || text_[at_] != ')') {
                // The cursor goes back to the '(' so the error points at the unclosed parenthesis.
                at_ = start;
                fail("')' is missing for this '('");
                return false;
            }
            ++at_;
            return true;
        }
        // A bare '$' is the current location; '$' followed by hex digits is a hex number, so "$1F"
        // is 31.
        if (c == '$') {
            std::size_t end = at_ + 1;
            while (end < text_.size() && isHexDigit(text_[end]))
                ++end;
            if (end == at_ + 1) {
                ++at_;
                push(ExpressionNode::Kind::Here, 0, 0, start);
                return true;
            }
            const std::optional<std::int64_t> value = digitsIn(text_.substr(at_ + 1, end - at_ - 1), 16);
            at_ = end;
            if (!value) {
                at_ = start;
                fail("the number is too big");
                return false;
            }
            push(ExpressionNode::Kind::Number, 0, *value, start);
            return true;
        }
        // '%' starts a binary number only when a 0 or 1 follows. Otherwise primary reports
        // "unexpected '%'", since '%' as modulo appears only between operands.
        if (c == '%' && at_ + 1 < text_.size() && (text_[at_ + 1] == '0' || text_[at_ + 1] == '1')) {
            std::size_t end = at_ + 1;
            while (end < text_.size() && (text_[end] == '0' || text_[end] == '1' || text_[end] == '_'))
                ++end;
            const std::optional<std::int64_t> value = digitsIn(text_.substr(at_ + 1, end - at_ - 1), 2);
            if (!value) {
                fail("the number is too big");
                return false;
            }
            at_ = end;
            push(ExpressionNode::Kind::Number, 0, *value, start);
            return true;
        }
        if (c >= '0' && c <= '9') {
            std::size_t end = at_;
            // The token stops at '.' and '@' but takes letters. Forms such as "0FFh" and "0x1F"
            // therefore reach parseNumber whole, and "12abc" is reported as not a number.
            while (end < text_.size() && isNameCharacter(text_[end]) && text_[end] != '.' && text_[end] != '@')
                ++end;
            const std::string_view token = text_.substr(at_, end - at_);
            const std::optional<std::int64_t> value = parseNumber(token);
            if (!value) {
                fail("'" + std::string(token) + "' is not a number");
                return false;
            }
            at_ = end;
            push(ExpressionNode::Kind::Number, 0, *value, start);
            return true;
        }
        if (c == '\'' || c == '"') {
            std::size_t at = at_ + 1;
            const std::optional<std::uint8_t> value = literalCharacter(text_, at);
            // Exactly one character, or one escape, must sit between matching quotes, for both
            // quote kinds. The message says whether the closing quote is missing or the literal is
            // too long.
            if (!value || at >= text_.size() || text_[at] != c) {
                const bool closed = text_.find(c, at_ + 1) != std::string_view::npos;
                fail(!closed ? std::string("the ") + (c == '"' ? "string" : "character") + " has no closing " + c
                     : c == '\'' ? "a character is written 'A'" : "a string of more than one character is not a value");
                return false;
            }
            at_ = at + 1;
            push(ExpressionNode::Kind::Number, 0, *value, start);
            return true;
        }
        if (isNameStart(c)) {
            std::size_t end = at_ + 1;
            while (end < text_.size() && isNameCharacter(text_[end]))
                ++end;
            const std::string_view name = text_.substr(at_, end - at_);
            at_ = end;
            // The name's symbol index is stored in the node's value.
            push(ExpressionNode::Kind::Symbol, 0, intern_(name), start);
            return true;
        }
        fail("unexpected '" + std::string(1, c) + "'");
        return false;
    }

    std::string_view text_;
    std::uint32_t offset_;
    const std::function<std::uint32_t(std::string_view)>& intern_;
    Expression& out_;
    bool leftToRight_;
    std::size_t at_ = 0;
    int depth_ = 0;
    std::optional<ExpressionError> error_;
};

} // namespace

std::optional<std::int64_t> parseNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    if (text[0] == '$' && text.size() > 1)
        return digitsIn(text.substr(1), 16);
    if (text[0] == '%' && text.size() > 1)
        return digitsIn(text.substr(1), 2);
    if (text[0] < '0' || text[0] > '9')
        return std::nullopt;
    // The "0x" prefix is tried before the suffixes. Otherwise "0x1b" would end in 'b' and be read
    // as binary, and fail.
    if (text.size() > 2 && text[0] == '0' && lower(text[1]) == 'x')
        return digitsIn(text.substr(2), 16);
    const char last = lower(text.back());
    const std::string_view body = text.substr(0, text.size() - 1);
    // A trailing letter names the radix: "0FFh" reads "0FF" as hex (255), and "17q" reads "17" as
    // octal (15). A decimal-looking "12b" fails rather than fall back, because 2 is no binary
    // digit.
    switch (last) {
    case 'h':
        return digitsIn(body, 16);
    case 'b':
        return digitsIn(body, 2);
    case 'o':
    case 'q':
        return digitsIn(body, 8);
    case 'd':
        return digitsIn(body, 10);
    default:
        break;
    }
    // The "0b" prefix is reached only when the last character is no radix letter, so "0b0110" is
    // 6.
    if (text.size() > 2 && text[0] == '0' && lower(text[1]) == 'b')
        return digitsIn(text.substr(2), 2);
    return digitsIn(text, 10);
}

std::optional<std::uint8_t> literalCharacter(std::string_view text, std::size_t& at)
{
    if (at >= text.size())
        return std::nullopt;
    const char c = text[at++];
    if (c != '\\')
        return static_cast<std::uint8_t>(c);
    if (at >= text.size())
        return std::nullopt;
    const char escaped = text[at++];
    switch (escaped) {
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case '0': return 0;
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'v': return 11;
    case 'e': return 27;
    case 'x':
    case 'X': {
        int value = 0;
        int digits = 0;
        // At most two hex digits are read: "\x123" gives 0x12 and leaves at on the '3'.
        while (digits < 2 && at < text.size() && isHexDigit(text[at])) {
            value = value * 16 + static_cast<int>(hexDigitValue(text[at++]));
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        return static_cast<std::uint8_t>(value);
    }
    default:
        // An unknown escape stands for the escaped character itself, which is how \\, \' and \"
        // give a backslash or quote.
        return static_cast<std::uint8_t>(escaped);
    }
}

std::optional<ExpressionError> compileExpression(std::string_view text, std::uint32_t offset,
                                                 const std::function<std::uint32_t(std::string_view)>& intern,
                                                 Expression& expression, bool leftToRight)
{
    // A fresh Compiler is made for each call, so no cursor, depth or error carries over between
    // calls.
    return Compiler(text, offset, intern, expression, leftToRight).run();
}

} // namespace quorvel::assembler
