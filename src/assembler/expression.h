#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::assembler {

// An expression of a statement, compiled once into postfix order so that both
// passes evaluate it without reading the text again.
struct ExpressionNode {
    enum class Kind : std::uint8_t { Number, Symbol, Here, Unary, Binary };
    Kind kind = Kind::Number;
    char op = 0;        // Unary: '-', '+', '~', '!'. Binary: the operator's first character, or
                        // 'L' <<, 'R' >>, 'E' ==, 'N' !=, 'l' <=, 'g' >=, 'A' &&, 'O' ||
    std::int64_t value = 0;  // Number: the value; Symbol: the symbol's index
    std::uint32_t offset = 0; // where the node's text starts in the statement
};

struct Expression {
    std::vector<ExpressionNode> nodes;
    std::uint32_t offset = 0; // where the expression starts in the statement
    bool empty() const { return nodes.empty(); }
};

// A number written the ways TI sources write them: 255, 0FFh, 0xFF, $FF,
// %01100110, 01100110b, 0b0110, 17o/17q, 255d. Nothing when text is not one.
std::optional<std::int64_t> parseNumber(std::string_view text);

// The value of a character of a string or character literal starting at
// text[at] (after the opening quote), with \n \r \t \0 \\ \' \" \xNN; at moves
// past it. Nothing for a backslash at the end.
std::optional<std::uint8_t> literalCharacter(std::string_view text, std::size_t& at);

// Characters a name is made of (after its first, which is a letter, '_', '.' or '@').
inline bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '@' || c == '?';
}
inline bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.' || c == '@';
}

struct ExpressionError {
    std::uint32_t offset = 0;
    std::string message;
};

// Compiles text (which starts at `offset` in its statement) into expression;
// names become symbol indexes through intern(name). Returns the error, if any.
// leftToRight: every binary operator binds alike, as TASM and spasm read
// (4+5*5 is 45); otherwise C's precedence, as pasmo and z80asm read (29).
std::optional<ExpressionError> compileExpression(std::string_view text, std::uint32_t offset,
                                                 const std::function<std::uint32_t(std::string_view)>& intern,
                                                 Expression& expression, bool leftToRight = false);

} // namespace quorvel::assembler
