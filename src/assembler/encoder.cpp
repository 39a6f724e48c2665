/*
 * Builds a reverse lookup from instruction shapes to command-table rows. The constructor walks the
 * rows once, in order. For each row it records the fixed bytes and where its XX/YY operand bytes
 * go. It rewrites the mnemonic as a lower-case shape with '#' where a value goes, then groups rows
 * by shape into forms that differ in their fixed numeric operands. Along the way it collects
 * operation names and keyword operands, the plain-call shape, the first ROM-call row and each rst
 * vector's opcode. forCommands shares built encoders under a mutex, keyed by a hash of the table's
 * text.
 */
#include "assembler/encoder.h"

#include "assembler/expression.h"
#include "core/text.h"

#include <algorithm>
#include <mutex>

namespace quorvel::assembler {

namespace {


// Each character is xored into the hash and then multiplied. The 0xFF mixed after every field
// marks where a field ends, so shifting characters from one field into the next changes what is
// hashed.
std::uint64_t fingerprint(const CommandSet& commands)
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](std::string_view text) {
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        hash = (hash ^ 0xFF) * 1099511628211ull;
    };
    for (const CommandRecord& record : commands.table().rows()) {
        mix(record.Mnemonic);
        mix(record.Size);
        mix(record.Byte1);
        mix(record.Byte2);
        mix(record.Byte3);
        mix(record.Byte4);
    }
    return hash;
}

} // namespace

Encoder::Encoder(const CommandSet& commands)
{
    // -1 marks a vector that no row encodes; restart() reports nothing for it.
    restarts_.fill(-1);
    const int count = commands.CommandCount();
    rows_.resize(static_cast<std::size_t>(std::max(count, 0)));
    int restartBase = -1;
    std::string restartShape;
    for (int row = 1; row <= count; ++row) {
        const CommandRecord& record = commands.table().row(row);
        const InstructionFacts& facts = commands.facts(row);
        // Such rows keep length 0 in rows_ and give no shape, so bytes(row) still answers for
        // every row number from 1 to count.
        if (facts.length == 0 || facts.length > 4)
            continue;
        RowBytes& bytes = rows_[static_cast<std::size_t>(row - 1)];
        bytes.length = facts.length;
        bytes.kind = facts.operand;
        bool usable = true;
        for (int field = 1; field <= facts.length; ++field) {
            const std::string& text = byteField(record, field);
            const auto at = static_cast<std::size_t>(field - 1);
            // XX and YY record which byte index the operand's low and high bytes go to. Any other
            // field must be exactly two hex digits, for example "A0" giving 0xA0.
            if (text == "XX")
                bytes.low = static_cast<std::int8_t>(at);
            else if (text == "YY")
                bytes.high = static_cast<std::int8_t>(at);
            else if (const HexRead<std::uint8_t> byte = readHexByte(text); text.size() == 2 && byte.ok())
                bytes.bytes[at] = byte.value;
            else
                usable = false;
        }
        // Length 0 makes the row encode nothing, and the row is left out of every shape.
        if (!usable) {
            bytes.length = 0;
            continue;
        }
        // ROM-call rows get no shape; only the first such row is kept.
        if (facts.flow == Flow::RomCall) {
            if (romCallRow_ == 0)
                romCallRow_ = row;
            continue;
        }
        const std::string text = lowerCased(record.Mnemonic);
        const std::size_t space = text.find(' ');
        const std::string operation = text.substr(0, space);
        operations_.insert(operation);
        std::string shape = operation;
        Form form;
        form.row = row;
        int placeholderOperand = -1;
        int index = 0;
        if (space != std::string::npos) {
            std::size_t start = space + 1;
            for (;; ++index) {
                const std::size_t comma = text.find(',', start);
                std::string operand = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                shape += index == 0 ? " " : ",";
                // The facts say where the row's placeholder stands in its text.
                const bool placeholder = facts.placeholderLength != 0 && facts.placeholderAt >= start &&
                                         facts.placeholderAt < start + operand.size();
                // The placeholder text becomes '#' and the rest of the operand is kept. For
                // example, in "ld a,(yyxx)" the operand starts at 5; with the placeholder at 6 and
                // length 4, at is 1 and the operand becomes "(#)".
                if (placeholder) {
                    const std::size_t at = facts.placeholderAt - start;
                    operand = operand.substr(0, at) + "#" + operand.substr(at + facts.placeholderLength);
                    placeholderOperand = index;
                    shape += operand;
                } else if (const std::int32_t number = tableNumber(operand); number >= 0 && index < 3) {
                    form.fixed[static_cast<std::size_t>(index)] = number;
                    shape += "#";
                } else {
                    keywords_.insert(operand);
                    shape += operand;
                }
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        }
        if (facts.flow == Flow::Call && !facts.conditional && facts.operand == OperandKind::Word && callShape_.empty())
            callShape_ = shape;
        // The base is chosen so that base + vector gives the opcode. It is taken from the first
        // one-byte rst row and used later for the ROM-call row.
        if (facts.flow == Flow::Restart && facts.length == 1 && restartBase < 0) {
            restartBase = bytes.bytes[0] - facts.restartVector;
            restartShape = shape;
        }
        if (facts.flow == Flow::Restart && facts.length == 1)
            restarts_[facts.restartVector] = bytes.bytes[0];
        Shape& entry = shapes_[shape];
        // Only a shape's first row sets its length, placeholder operand and kind; later rows of
        // that shape add forms only.
        if (entry.forms.empty()) {
            entry.length = facts.length;
            entry.placeholderOperand = placeholderOperand;
            entry.kind = facts.operand;
        }
        // Two rows of one text: the shorter encoding, else the first.
        const auto same = std::find_if(entry.forms.begin(), entry.forms.end(),
                                       [&form](const Form& other) { return other.fixed == form.fixed; });
        if (same == entry.forms.end())
            entry.forms.push_back(form);
        else if (rows_[static_cast<std::size_t>(same->row - 1)].length > facts.length)
            *same = form;
    }
    // The ROM-call row starts with the rst of the vector the OS's ROM calls go
    // through; the rst rows give the base that the vector is added to.
    if (romCallRow_ != 0 && restartBase >= 0) {
        // The ROM-call row's first byte, less the rst base, gives its vector. It is added only
        // when no rst row already encodes that vector.
        const int vector = rows_[static_cast<std::size_t>(romCallRow_ - 1)].bytes[0] - restartBase;
        if (vector >= 0 && vector < 256 && restarts_[static_cast<std::size_t>(vector)] < 0) {
            RowBytes alone;
            alone.bytes[0] = rows_[static_cast<std::size_t>(romCallRow_ - 1)].bytes[0];
            alone.length = 1;
            restarts_[static_cast<std::size_t>(vector)] = alone.bytes[0];
            rows_.push_back(alone);
            // "rst 28h" is a form of the rst shape, read from a row of its own past the table's.
            Form form;
            // The appended row is numbered past the table's count, so bytes(form.row) reaches it
            // like any other row.
            form.row = static_cast<int>(rows_.size());
            form.fixed[0] = vector;
            shapes_[restartShape].forms.push_back(form);
        }
    }
}

const Encoder::Shape* Encoder::find(std::string_view shape) const
{
    // The map is keyed by std::string, so the view is copied for the lookup.
    const auto found = shapes_.find(std::string(shape));
    return found == shapes_.end() ? nullptr : &found->second;
}

const Encoder::Shape* Encoder::plainCall() const { return callShape_.empty() ? nullptr : find(callShape_); }

std::optional<std::uint8_t> Encoder::restart(std::int64_t vector) const
{
    // Out-of-range vectors and vectors left at -1 give nothing.
    if (vector < 0 || vector > 255 || restarts_[static_cast<std::size_t>(vector)] < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(restarts_[static_cast<std::size_t>(vector)]);
}

std::shared_ptr<const Encoder> Encoder::forCommands(const CommandSet& commands)
{
    static std::mutex mutex;
    static std::vector<std::pair<std::uint64_t, std::shared_ptr<const Encoder>>> built;
    // The fingerprint is computed before taking the lock. Two CommandSet objects with equal row
    // text therefore share one encoder.
    const std::uint64_t key = fingerprint(commands);
    const std::lock_guard lock(mutex);
    for (const auto& [hash, encoder] : built)
        if (hash == key)
            return encoder;
    auto encoder = std::make_shared<const Encoder>(commands);
    // At most four encoders are kept, and the oldest is dropped first. Callers still holding a
    // shared_ptr keep a dropped encoder alive.
    if (built.size() >= 4)
        built.erase(built.begin());
    built.emplace_back(key, encoder);
    return encoder;
}

} // namespace quorvel::assembler
