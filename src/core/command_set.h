#pragma once

#include "core/instruction_facts.h"
#include "data/tables.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvel {

// A command-table row that the decoder or encoder cannot use, such as a Size
// that is not a number. Names the row (1-based, file order).
class TableRowError : public std::runtime_error {
public:
    TableRowError(int row, const std::string& problem);
    int row() const { return row_; }

private:
    int row_;
};

// The command table with the two lookups that read it: opcode digits to command
// text, and command text to opcode digits. Both answer from indexes built once
// here, with exactly the results of comparing every row in table order.
class CommandSet {
public:
    CommandSet() = default;
    explicit CommandSet(CommandTable table);

    const CommandTable& table() const { return table_; }
    std::int16_t CommandCount() const { return table_.count(); }

    // Decodes one instruction: 1 and commandText set when exactly one row
    // matches, 0 when several do, -1 when none does (commandText untouched).
    // Byte fields are compared exactly, case included; "XX"/"YY" accept any two
    // characters. Throws TableRowError while any row's Size is not a number.
    std::int32_t FindCmd(std::string_view opcodeText, std::string& commandText) const;

    // FindCmd in two steps, for walks that decode far more texts than they
    // print: the 1-based row that alone matches opcodeText (0 when several do,
    // -1 when none does; throws like FindCmd), and that row's command text for
    // opcodeText written into commandText, reusing its storage (opcodeText
    // must not view commandText).
    std::int32_t FindRow(std::string_view opcodeText) const;
    void RenderRow(int row, std::string_view opcodeText, std::string& commandText) const;

    // For a walk that tries several lengths at one place: bit L is clear when
    // no row of L digits (up to eight) starts with the first two characters of
    // text, so FindRow would answer -1 for every text of that length there.
    unsigned LengthsStartingWith(std::string_view text) const;
    // Throws the TableRowError that FindRow throws for this table, if any.
    void CheckDecodable() const;
    // The length in digits of every text that row (one FindRow gave) matches.
    std::size_t RowDigits(int row) const;

    // What row's instruction is and does (row 1-based, as FindRow gives it).
    const InstructionFacts& facts(int row) const { return facts_[static_cast<std::size_t>(row - 1)]; }
    // The instruction at byteOffset of programDigits (upper-case hex digits,
    // two a byte), decoded as the decompile walk decodes: the longest of 4, 3,
    // 2 and 1 bytes that exactly one row matches. Nothing when none does or
    // the bytes run out. Throws like FindRow.
    std::optional<Instruction> decodeAt(std::string_view programDigits, std::size_t byteOffset) const;

    // Encodes one command with its operand written as two or four upper-case hex
    // digits and "h" ("ld a,3Fh", "b_call(4540h)"): 1 and the opcode digits of
    // the last row whose Mnemonic matches, else 0 and the empty text. Throws
    // TableRowError when a matching row's Size is not a number or is negative.
    std::int16_t AsmToOP(std::string_view commandText, std::string& opcodeText) const;

private:
    struct Hit {
        int count = 0;
        int row = 0;
    };
    // Rows that a text of one length can match, grouped by which checked byte
    // fields are placeholders; each group is keyed by the literal bytes it needs.
    // Gathered, then frozen into an open-addressed table: the walk looks
    // up several keys a byte, and probing one small array beats hashing into buckets.
    struct Pattern {
        struct Slot {
            std::uint64_t key = 0;
            Hit hit; // count 0: an empty slot
        };
        unsigned wildcards = 0;
        std::uint64_t mask = 0; // the characters of a text that make its key
        // While the index is built: each indexed row's key, in row order.
        std::vector<std::pair<std::uint64_t, int>> pending;
        std::vector<Slot> slotTable; // not "slots": Qt reserves that word as a macro
        unsigned shift = 63;

        void freeze();
        const Hit* find(std::uint64_t key) const
        {
            const std::size_t mask = slotTable.size() - 1;
            for (std::size_t i = (key * 0x9E3779B97F4A7C15ull) >> shift;; i = (i + 1) & mask) {
                const Slot& slot = slotTable[i];
                if (slot.hit.count == 0)
                    return nullptr;
                if (slot.key == key)
                    return &slot.hit;
            }
        }
    };
    // 1-based positions in the opcode text of the operand's low and high digit
    // pairs; 0 where the row has no such byte.
    struct Operands {
        std::uint8_t low = 0;
        std::uint8_t high = 0;
    };
    struct Encoding {
        int lastRow = 0;
        int firstBadSizeRow = 0;
    };

    void indexForDecoding(int row, double size);
    const std::vector<Pattern>* patternsFor(std::size_t length) const;

    CommandTable table_;
    std::vector<InstructionFacts> facts_;
    std::vector<std::optional<double>> sizes_;
    std::vector<Operands> operands_;
    int firstBadSizeRow_ = 0;
    // Texts of up to eight digits (every Z80 instruction) are indexed directly by length.
    std::vector<std::vector<Pattern>> shortPatterns_ = std::vector<std::vector<Pattern>>(9);
    // Bit L of a slot is set when some row of L digits, up to eight, starts with
    // a first piece (the text's first two characters) of that slot. Most texts
    // a walk tries have no row of their length with their first byte, and this
    // answers them without hashing. Every pair of hex digits has a slot of its own.
    std::vector<std::uint16_t> lengthsByFirstPiece_ = std::vector<std::uint16_t>(4096);
    std::unordered_map<std::size_t, std::vector<Pattern>> longPatterns_;
    // Built by the first AsmToOP, since decoding never needs it; copies of a
    // set share it, as they share the rows it is built from.
    struct EncodingIndex {
        std::once_flag built;
        std::unordered_map<std::string, Encoding> byMnemonic;
    };
    const std::unordered_map<std::string, Encoding>& byMnemonic() const;
    std::shared_ptr<EncodingIndex> encoding_ = std::make_shared<EncodingIndex>();
};

} // namespace quorvel
