#pragma once

#include "core/command_set.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvel::assembler {

// The command table read the other way round: from an instruction's shape
// (its operation and the form of each operand) to the rows that encode it.
// Built once from the rows and their facts; no opcode is written here.
//
// A shape writes each operand as the table writes it, lower case, with '#'
// where a value goes: "ld a,#" (ld a,xx), "ld a,(#)" (ld a,(yyxx)),
// "ld (ix+#),#" (the 256 rows ld (ix+xx),00H ... 0FFH), "bit #,(iy+#)",
// "rst #", "im #", "out (c),#".
class Encoder {
public:
    // One row of a shape: the values its fixed numbers must have (operand by
    // operand; -1 where the operand is a keyword or the row's placeholder).
    struct Form {
        int row = 0;
        std::array<std::int32_t, 3> fixed{-1, -1, -1};
    };
    struct Shape {
        std::vector<Form> forms;
        std::uint8_t length = 0;
        int placeholderOperand = -1; // which operand fills the row's XX/YY
        OperandKind kind = OperandKind::None;
    };
    // A row's bytes with the operand's place: XX at low, YY at high (-1: none).
    struct RowBytes {
        std::array<std::uint8_t, 4> bytes{};
        std::uint8_t length = 0;
        std::int8_t low = -1;
        std::int8_t high = -1;
        OperandKind kind = OperandKind::None;
    };

    explicit Encoder(const CommandSet& commands);

    const Shape* find(std::string_view shape) const;
    const RowBytes& bytes(int row) const { return rows_[static_cast<std::size_t>(row - 1)]; }

    // "ld", "EXX" (as "exx"): an operation some row has.
    bool isOperation(std::string_view lowerName) const { return operations_.contains(std::string(lowerName)); }
    // "a", "(hl)", "nz", "af'", "(c)": an operand the table writes as a word.
    bool isKeyword(std::string_view lowerText) const { return keywords_.contains(std::string(lowerText)); }

    // The shape of the call without a condition to a word's address (call yyxx);
    // nullptr when the table has none.
    const Shape* plainCall() const;
    // The ROM-call row (b_call(yyxx)); 0 when the table has none.
    int romCallRow() const { return romCallRow_; }
    // The opcode of rst vector, from the rst rows and the ROM-call row (whose
    // first byte is the rst of the vector the ROM calls go through).
    std::optional<std::uint8_t> restart(std::int64_t vector) const;

    // The encoder for commands, built once for a table's contents and shared.
    static std::shared_ptr<const Encoder> forCommands(const CommandSet& commands);

private:
    std::unordered_map<std::string, Shape> shapes_;
    std::unordered_set<std::string> operations_;
    std::unordered_set<std::string> keywords_;
    std::vector<RowBytes> rows_;
    int romCallRow_ = 0;
    std::string callShape_;
    std::array<std::int16_t, 256> restarts_;
};

} // namespace quorvel::assembler
