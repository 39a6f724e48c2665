// Of the Assembler, the second pass: every statement's bytes, now that every symbol has its value,
// and the listing.

#include "assembler/assembler_internals.h"

#include <algorithm>
#include <cstdio>

namespace quorvel::assembler {

namespace detail {

// Stores one output byte and widens the written range: lowest_ is the first written address and
// highest_ is one past the last. Writes at 8000h and 8002h make the range cover at least 8000h to
// 8003h. Addresses at or above AddressSpace are dropped without a message.
void Assembler::put(std::uint32_t address, std::uint8_t byte)
{
    if (address >= AddressSpace)
        return;
    memory_[address] = byte;
    lowest_ = std::min(lowest_, address);
    highest_ = std::max(highest_, address + 1);
}

// Returns true when value lies in low..high inclusive. Otherwise it reports an error at the item's
// expression column and returns false. Checking 300 as a byte gives "the value 300 (12Ch) does not
// fit in a byte (-128 to 255)".
bool Assembler::fits(const Statement& statement, std::size_t sequence, const Item& item, std::int64_t value,
          std::int64_t low, std::int64_t high, const char* what)
{
    if (value >= low && value <= high)
        return true;
    errorIn(statement, sequence, item.expression.offset,
            "the value " + number(value) + " does not fit in " + what + " (" + std::to_string(low) + " to " +
                std::to_string(high) + ")");
    return false;
}

// Turns each statement, in the order they were parsed, into bytes at the address already given to
// it, now that every symbol can be resolved. memory_ is refilled with zeros first, and a byte
// whose value is unknown or out of range stays zero. Each statement's listing entry is built right
// after its bytes are written, because listStatement reads them back from memory_.
void Assembler::secondPass()
{
    memory_.assign(AddressSpace, 0);
    const bool listing = options_.wantListing;
    // Scratch space for one encoded instruction; encodeInstruction fills it from the row's
    // template and patches the operand in before copying it into memory_.
    std::uint8_t bytes[4];
    for (std::size_t index = 0; index < statements_.size(); ++index) {
        const Statement& statement = statements_[index];
        const std::uint32_t address = statement.address;
        switch (statement.kind) {
        case Kind::Nothing:
            break;
        // The equate is evaluated again only so that its errors are reported now that all symbols
        // are defined; the result is not stored here.
        case Kind::Equate:
            evaluateChecked(items_[statement.firstItem].expression, address, true, &statement, index);
            break;
        case Kind::Instruction:
            encodeInstruction(statement, index, bytes);
            break;
        case Kind::Bytes: {
            std::uint32_t at = address;
            // Each expression is evaluated against the statement's address, not the running
            // position at.
            for (const Item& item : itemsOf(statement)) {
                if (item.isText) {
                    // Text items copy their characters from texts_, one byte each.
                    for (std::uint32_t i = 0; i < item.textLength; ++i)
                        put(at++, static_cast<std::uint8_t>(texts_[item.textFirst + i]));
                    continue;
                }
                const Value value = evaluateChecked(item.expression, address, true, &statement, index);
                // A failed or unknown value leaves its byte zero, but at still advances, so later
                // items keep their places: in db 300,5 the 5 lands at address+1. The cast turns -1
                // into FFh.
                if (value.known && fits(statement, index, item, value.value, -128, 255, "a byte"))
                    put(at, static_cast<std::uint8_t>(value.value));
                ++at;
            }
            break;
        }
        // Words are little-endian: 1234h becomes 34h then 12h, and -1 becomes FFh FFh. A rejected
        // value leaves its two bytes zero, and the next word still goes two bytes on.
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
            // A fill with no value expression, as align and a one-argument fill produce, writes
            // zeros.
            if (!item.expression.empty()) {
                const Value value = evaluateChecked(item.expression, address, true, &statement, index);
                if (value.known && fits(statement, index, item, value.value, -128, 255, "a byte"))
                    fill = static_cast<std::uint8_t>(value.value);
            }
            // The loop stops at the end of the address space, so a count that runs past it writes
            // only the bytes that fit.
            for (std::uint32_t i = 0; i < statement.size && address + i < AddressSpace; ++i)
                put(address + i, fill);
            break;
        }
        }
        if (listing)
            listStatement(statement);
    }
}

// Evaluates every operand item into values by its operand index, picks the table row, patches the
// single placeholder value into the row's bytes and writes them. Nothing is written when any
// operand is unknown, when no form matches, when the placeholder has no item, or when the value
// fails its range check; the statement's bytes then stay zero.
void Assembler::encodeInstruction(const Statement& statement, std::size_t sequence, std::uint8_t* out)
{
    std::int64_t values[3] = {0, 0, 0};
    bool allKnown = true;
    for (const Item& item : itemsOf(statement)) {
        const Value value = evaluateChecked(item.expression, statement.address, true, &statement, sequence);
        allKnown = allKnown && value.known;
        // Operands written as keywords have no item, so their slot stays 0.
        values[item.operand] = value.value;
    }
    if (!allKnown)
        return;
    // A nonzero row was chosen during parsing; the ROM-call path sets it this way. Zero means the
    // row is looked up among the shape's forms by the operand values.
    int row = statement.row;
    int placeholder = 0;
    if (!row) {
        const Encoder::Shape& shape = *statement.shape;
        placeholder = shape.placeholderOperand;
        // A byte the table spells out row by row (ld (ix+d),n) takes -128
        // to -1 as 80h to FFh, as every other byte field does.
        for (int pass = 0; pass < 2 && !row; ++pass) {
            std::int64_t tried[3] = {values[0], values[1], values[2]};
            // The second try moves values in -128..-1 into 128..255 to match forms written with
            // unsigned bytes; for example, -2 becomes 254 (FEh). The try is skipped when no
            // operand was negative.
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
            // The first form wins whose fixed entries all equal the tried values; a negative entry
            // fixes nothing.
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
    // low and high are positions in the row's bytes where the placeholder's low and high bytes go;
    // a negative position means that byte is not patched.
    const Encoder::RowBytes& encoding = encoder_->bytes(row);
    std::copy(encoding.bytes.begin(), encoding.bytes.begin() + encoding.length, out);
    if (encoding.low >= 0 || encoding.high >= 0) {
        // The last item that carries the placeholder's operand index supplies the source column
        // for messages.
        const Item* item = nullptr;
        for (const Item& candidate : itemsOf(statement))
            if (candidate.operand == placeholder)
                item = &candidate;
        if (!item)
            return;
        std::int64_t value = values[placeholder];
        // next is the address after this instruction, the base a relative jump counts from.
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
            // Example: a 2-byte jr at 8000h aimed at 7FF0h gives next 8002h and distance -18,
            // which is written as EEh. A target 200 bytes ahead is rejected.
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
            // Displacements are signed only, so 128..255 are rejected here even though a plain
            // byte accepts them.
            if (!fits(statement, sequence, *item, value, -128, 127, "an index displacement"))
                return;
            break;
        case OperandKind::None:
            break;
        }
        // value >> 8 supplies the high byte: 1234h writes 34h at low and 12h at high.
        if (encoding.low >= 0)
            out[encoding.low] = static_cast<std::uint8_t>(value);
        if (encoding.high >= 0)
            out[encoding.high] = static_cast<std::uint8_t>(value >> 8);
    }
    // All bytes go into memory_ together at the end, so each early return above leaves the
    // statement's memory untouched.
    for (std::uint32_t i = 0; i < encoding.length; ++i)
        put(statement.address + i, out[i]);
}

// Looks for the first operand, by index 0 to 2, whose value no form of the shape allows, and
// reports the values the forms do allow at that operand's column. Operands that no form fixes are
// skipped. If every operand's value appears in some form but no single form has the whole
// combination, the generic message at column 0 is used.
void Assembler::reportNoForm(const Statement& statement, std::size_t sequence, const Encoder::Shape& shape,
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
        // After sorting and removing duplicates, a run with no gaps prints as a range and anything
        // else as a hex list: {0,1,2} gives "0 to 2", and {0,8,16} gives "00h, 08h, 10h".
        if (allowed.back() - allowed.front() + 1 == static_cast<std::int32_t>(allowed.size()))
            list = std::to_string(allowed.front()) + " to " + std::to_string(allowed.back());
        else
            for (std::size_t k = 0; k < allowed.size(); ++k)
                list += (k ? ", " : "") + hex(allowed[k], 2);
        // Column 0 is used when no item has this operand index.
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

// Adds the statement to the listing. Consecutive statements from the same source line share one
// entry, and each appends its bytes to it. Equates and empty statements still open an entry for
// their line but add no bytes.
void Assembler::listStatement(const Statement& statement)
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
    // The entry's address follows the first statement of the line that reaches this point, so a
    // line that starts with an equate shows where its bytes begin.
    if (line.bytes.empty())
        line.address = statement.address;
    // The bytes are read back from memory_, so values that failed show as 00.
    for (std::uint32_t i = 0; i < statement.size && statement.address + i < AddressSpace; ++i)
        line.bytes.push_back(memory_[statement.address + i]);
}

} // namespace detail

} // namespace quorvel::assembler
