#include "core/command_set.h"

#include "core/platform.h"
#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace quorvel {

namespace {

// A byte field checked for a text of this length: the first always, the others
// only when the text reaches past their first digit.
bool checked(int field, std::size_t length)
{
    static constexpr std::size_t longerThan[] = {0, 0, 3, 5, 7};
    return field == 1 || length > longerThan[field];
}

bool isPlaceholder(int field, const std::string& value)
{
    switch (field) {
    case 2: return value == "XX";
    case 3: return value == "XX" || value == "YY";
    case 4: return value == "YY";
    default: return false;
    }
}

// The slot of a text's first piece in the length filter.
std::size_t firstPieceSlot(std::string_view text)
{
    const auto first = text.empty() ? 0u : static_cast<unsigned char>(text[0]);
    const auto second = text.size() < 2 ? 0u : static_cast<unsigned char>(text[1]);
    return (first * 64 + second) & 4095;
}

// The first eight characters of a text (every byte field lies in them) as one
// word, zeros past the end. A key is this word with only the characters of the
// fields a pattern compares kept, so equal keys mean equal fields.
std::uint64_t textWord(std::string_view text)
{
    std::uint64_t word = 0;
    std::memcpy(&word, text.data(), std::min<std::size_t>(8, text.size()));
    return word;
}

// The characters a pattern compares in a text of this length: the first
// field's (one character for a one-character text), and every other checked
// field's that is not a placeholder.
std::uint64_t keyMask(std::size_t length, unsigned wildcards)
{
    unsigned char bytes[8] = {};
    std::fill_n(bytes, std::min<std::size_t>(2, length), 0xFF);
    for (int field = 2; field <= 4; ++field)
        if (checked(field, length) && !(wildcards & (1u << field)))
            std::fill_n(bytes + 2 * field - 2, 2, 0xFF);
    std::uint64_t mask = 0;
    std::memcpy(&mask, bytes, sizeof mask);
    return mask;
}

// Replaces every two-character pattern found while scanning positions 1 to
// L-1 of the text as it was when the scan began; the scan goes on inside the
// replaced characters.
void replaceScanning(std::string& text, const char (&pattern)[3], std::string_view replacement)
{
    const std::size_t limit = text.size();
    for (std::size_t i = 0; i + 1 < limit && i + 2 <= text.size(); ++i)
        if (text[i] == pattern[0] && text[i + 1] == pattern[1])
            text.replace(i, 2, replacement);
}

} // namespace

TableRowError::TableRowError(int row, const std::string& problem)
    : std::runtime_error("command table row " + std::to_string(row) + ": " + problem), row_(row)
{
}

CommandSet::CommandSet(CommandTable table) : table_(std::move(table)), facts_(instructionFacts(table_))
{
    sizes_.reserve(table_.rows().size());
    operands_.reserve(table_.rows().size());
    for (int row = 1; row <= table_.count(); ++row) {
        const CommandRecord& record = table_.row(row);
        // Where the decoder takes the operand digits from; a later field replaces an earlier one.
        Operands& operands = operands_.emplace_back();
        if (record.Byte2 == "XX")
            operands.low = 3;
        if (record.Byte3 == "XX")
            operands.low = 5;
        if (record.Byte3 == "YY")
            operands.high = 5;
        if (record.Byte4 == "YY")
            operands.high = 7;
        const std::optional<double> size = parseSize(record.Size);
        sizes_.push_back(size);
        if (size)
            indexForDecoding(row, *size);
        else if (firstBadSizeRow_ == 0)
            firstBadSizeRow_ = row;
    }
    for (std::vector<Pattern>& patterns : shortPatterns_)
        for (Pattern& pattern : patterns)
            pattern.freeze();
    for (auto& [length, patterns] : longPatterns_)
        for (Pattern& pattern : patterns)
            pattern.freeze();
}

const std::unordered_map<std::string, CommandSet::Encoding>& CommandSet::byMnemonic() const
{
    std::call_once(encoding_->built, [this] {
        auto& index = encoding_->byMnemonic;
        for (int row = 1; row <= table_.count(); ++row) {
            Encoding& encoding = index[table_.row(row).Mnemonic];
            encoding.lastRow = row;
            const std::optional<double>& size = sizes_[static_cast<std::size_t>(row - 1)];
            if ((!size || *size < 0) && encoding.firstBadSizeRow == 0)
                encoding.firstBadSizeRow = row;
        }
    });
    return encoding_->byMnemonic;
}

void CommandSet::Pattern::freeze()
{
    // At most half full, so that every probe ends soon at an empty slot.
    std::size_t size = 2;
    shift = 63;
    while (size < 2 * pending.size()) {
        size *= 2;
        --shift;
    }
    slotTable.assign(size, Slot{});
    const std::size_t mask = size - 1;
    // Rows come in file order: the first with a key is the one a lone match names.
    for (const auto& [key, row] : pending) {
        std::size_t i = (key * 0x9E3779B97F4A7C15ull) >> shift;
        while (slotTable[i].hit.count != 0 && slotTable[i].key != key)
            i = (i + 1) & mask;
        Slot& slot = slotTable[i];
        if (slot.hit.count++ == 0) {
            slot.key = key;
            slot.hit.row = row;
        }
    }
    pending = {};
}

void CommandSet::indexForDecoding(int row, double size)
{
    // A row matches only texts whose length is exactly twice its Size.
    const double doubled = 2 * size;
    if (!(doubled >= 0) || doubled != std::floor(doubled) ||
        doubled > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return;
    const auto length = static_cast<std::size_t>(doubled);

    const CommandRecord& record = table_.row(row);
    unsigned wildcards = 0;
    char literal[8] = {};
    for (int number = 1; number <= 4; ++number) {
        if (!checked(number, length))
            continue;
        const std::string& value = byteField(record, number);
        if (isPlaceholder(number, value)) {
            wildcards |= 1u << number;
            continue;
        }
        // A literal of another width than the text's piece can never be equal to it.
        const std::size_t pieceWidth = number == 1 ? std::min<std::size_t>(2, length) : 2;
        if (value.size() != pieceWidth)
            return;
        value.copy(literal + 2 * number - 2, pieceWidth);
    }
    const std::uint64_t mask = keyMask(length, wildcards);
    const std::uint64_t key = textWord(std::string_view(literal, sizeof literal)) & mask;

    if (length < shortPatterns_.size())
        lengthsByFirstPiece_[firstPieceSlot(record.Byte1)] |= static_cast<std::uint16_t>(1u << length);
    std::vector<Pattern>& patterns =
        length < shortPatterns_.size() ? shortPatterns_[length] : longPatterns_[length];
    Pattern* pattern = nullptr;
    for (Pattern& candidate : patterns)
        if (candidate.wildcards == wildcards)
            pattern = &candidate;
    if (!pattern) {
        pattern = &patterns.emplace_back();
        pattern->wildcards = wildcards;
        pattern->mask = mask;
    }
    pattern->pending.emplace_back(key, row);
}

const std::vector<CommandSet::Pattern>* CommandSet::patternsFor(std::size_t length) const
{
    if (length < shortPatterns_.size())
        return &shortPatterns_[length];
    const auto found = longPatterns_.find(length);
    return found == longPatterns_.end() ? nullptr : &found->second;
}

std::int32_t CommandSet::FindCmd(std::string_view opcodeText, std::string& commandText) const
{
    const std::int32_t row = FindRow(opcodeText);
    if (row <= 0)
        return row;
    // Built apart, since opcodeText may view commandText.
    std::string text;
    RenderRow(row, opcodeText, text);
    commandText = std::move(text);
    return 1;
}

unsigned CommandSet::LengthsStartingWith(std::string_view text) const
{
    return lengthsByFirstPiece_[firstPieceSlot(text)];
}

void CommandSet::CheckDecodable() const
{
    if (firstBadSizeRow_ != 0)
        throw TableRowError(firstBadSizeRow_, "Size \"" + table_.row(firstBadSizeRow_).Size +
                                                  "\" is not a number");
}

std::size_t CommandSet::RowDigits(int row) const
{
    // Only rows of a whole, non-negative number of digits are indexed.
    return static_cast<std::size_t>(2 * *sizes_[static_cast<std::size_t>(row - 1)]);
}

std::int32_t CommandSet::FindRow(std::string_view opcodeText) const
{
    CheckDecodable();
    const std::size_t length = opcodeText.size();
    if (length < shortPatterns_.size()) {
        if (!(lengthsByFirstPiece_[firstPieceSlot(opcodeText)] & (1u << length)))
            return -1;
    }
    const std::vector<Pattern>* patterns = patternsFor(length);
    if (!patterns)
        return -1;

    const std::uint64_t word = textWord(opcodeText);
    int count = 0;
    int row = 0;
    for (const Pattern& pattern : *patterns) {
        const Hit* found = pattern.find(word & pattern.mask);
        if (!found)
            continue;
        count += found->count;
        row = found->row;
        if (count > 1)
            return 0;
    }
    return count == 0 ? -1 : row;
}

std::optional<Instruction> CommandSet::decodeAt(std::string_view programDigits, std::size_t byteOffset) const
{
    const std::size_t start = 2 * byteOffset;
    if (start >= programDigits.size())
        return std::nullopt;
    const std::string_view rest = programDigits.substr(start);
    const unsigned lengths = LengthsStartingWith(rest);
    for (std::size_t bytes = platform::LongestInstruction; bytes >= 1; --bytes) {
        if (2 * bytes > rest.size() || !(lengths & (1u << (2 * bytes))))
            continue;
        const std::int32_t row = FindRow(rest.substr(0, 2 * bytes));
        if (row <= 0)
            continue;
        Instruction instruction{row, &facts(row), 0};
        const InstructionFacts& f = *instruction.facts;
        if (f.operand != OperandKind::None) {
            const std::size_t at = 2 * f.operandByte;
            // The row matched these digits, so they are hex digits.
            instruction.operand = readHexByte(rest, at).value;
            if (f.operand == OperandKind::Word)
                instruction.operand |= static_cast<std::uint16_t>(readHexByte(rest, at + 2).value << 8);
        }
        return instruction;
    }
    return std::nullopt;
}

void CommandSet::RenderRow(int row, std::string_view opcodeText, std::string& commandText) const
{
    const Operands& operands = operands_[static_cast<std::size_t>(row - 1)];
    commandText.assign(table_.row(row).Mnemonic);
    // An operand is written as its digits with an "h"; a 16-bit one high byte first.
    if (operands.low != 0) {
        char low[3] = {};
        const std::string_view digits = mid(opcodeText, operands.low, 2);
        digits.copy(low, digits.size());
        low[digits.size()] = 'h';
        replaceScanning(commandText, "xx", std::string_view(low, digits.size() + 1));
    }
    if (operands.high != 0)
        replaceScanning(commandText, "yy", mid(opcodeText, operands.high, 2));
}

std::int16_t CommandSet::AsmToOP(std::string_view commandText, std::string& opcodeText) const
{
    const std::size_t length = commandText.size();
    std::size_t position = 0; // 1-based; 0 while no operand is found
    int width = 0;
    // The last qualifying window wins, and a 16-bit operand overrides an 8-bit one.
    for (std::size_t p = length >= 5 ? length - 4 : 0; p >= 1; --p)
        if (commandText[p + 3] == 'h' && isUpperHexDigit(commandText[p - 1]) &&
            isUpperHexDigit(commandText[p]) && isUpperHexDigit(commandText[p + 1]) &&
            isUpperHexDigit(commandText[p + 2])) {
            position = p;
            width = 16;
            break;
        }
    if (width == 0)
        for (std::size_t p = length >= 3 ? length - 2 : 0; p >= 1; --p)
            if (commandText[p + 1] == 'h' && isUpperHexDigit(commandText[p - 1]) &&
                isUpperHexDigit(commandText[p])) {
                position = p;
                width = 8;
                break;
            }

    std::string key;
    std::string_view low;
    std::string_view high;
    if (width == 8) {
        low = commandText.substr(position - 1, 2);
        key.append(commandText.substr(0, position - 1)).append("xx").append(commandText.substr(position + 2));
    } else if (width == 16) {
        high = commandText.substr(position - 1, 2);
        low = commandText.substr(position + 1, 2);
        key.append(commandText.substr(0, position - 1)).append("yyxx").append(commandText.substr(position + 4));
    } else {
        key.assign(commandText);
    }

    const auto& byMnemonic = this->byMnemonic();
    const auto found = byMnemonic.find(key);
    if (found == byMnemonic.end()) {
        opcodeText.clear();
        return 0;
    }
    if (found->second.firstBadSizeRow != 0) {
        const int bad = found->second.firstBadSizeRow;
        throw TableRowError(bad, "Size \"" + table_.row(bad).Size +
                                     "\" is not a whole number of bytes");
    }

    const int row = found->second.lastRow;
    const CommandRecord& record = table_.row(row);
    std::string opcode = record.Byte1;
    opcode.append(record.Byte2 == "XX" ? low : std::string_view(record.Byte2));
    opcode.append(record.Byte3 == "XX"   ? low
                  : record.Byte3 == "YY" ? high
                                         : std::string_view(record.Byte3));
    opcode.append(record.Byte4 == "YY" ? high : std::string_view(record.Byte4));
    const double digits = 2 * std::trunc(*sizes_[static_cast<std::size_t>(row - 1)]);
    if (digits < static_cast<double>(opcode.size()))
        opcode.resize(static_cast<std::size_t>(digits));
    opcodeText = std::move(opcode);
    return 1;
}

} // namespace quorvel
