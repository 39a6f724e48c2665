#pragma once

// The command table's lookups done the slow, plain way their comments describe:
// one row after another, in table order. The unit tests and the fuzz targets
// hold the indexed lookups of CommandSet and EntryPointSet to these answers.

#include "core/text.h"
#include "data/tables.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::row_scan {

// Every occurrence of a two-character pattern found scanning positions 1 to L-1
// of the text as it was when the scan began, the scan going on inside what was put in.
inline void replaceWhileScanning(std::string& text, std::string_view pattern, std::string_view replacement)
{
    const std::size_t limit = text.size();
    for (std::size_t i = 0; i + 1 < limit && i + 2 <= text.size(); ++i)
        if (text.compare(i, 2, pattern) == 0)
            text.replace(i, 2, replacement);
}

struct Decoded {
    std::int32_t result = -1; // as FindCmd: 1 one row, 0 several, -1 none
    std::string command;      // when result is 1
    int badRow = 0;           // a row whose Size is no number: decoding fails naming it
};

// A row matches a text twice its Size long whose every byte field reached by
// the text (the first always, another when the text goes past its first digit)
// equals the row's or is a placeholder that field allows ("XX" in fields 2 and
// 3, "YY" in 3 and 4). The one matching row's Mnemonic gets the operand: "xx"
// the low byte and an "h", "yy" the high byte, each taken where its field is
// (a later field over an earlier one).
inline Decoded decodeRowByRow(const CommandTable& table, std::string_view text)
{
    Decoded decoded;
    int found = 0;
    for (int number = 1; number <= table.count(); ++number) {
        const CommandRecord& row = table.row(number);
        const std::optional<double> size = parseSize(row.Size);
        if (!size) {
            decoded.badRow = number;
            return decoded;
        }
        if (2 * *size != static_cast<double>(text.size()))
            continue;
        bool matches = true;
        for (int field = 1; field <= 4 && matches; ++field) {
            if (field > 1 && text.size() <= static_cast<std::size_t>(2 * field - 1))
                continue;
            const std::string& value = byteField(row, field);
            const bool placeholder = (field == 2 && value == "XX") ||
                                     (field == 3 && (value == "XX" || value == "YY")) ||
                                     (field == 4 && value == "YY");
            if (!placeholder && value != mid(text, static_cast<std::size_t>(2 * field - 1), 2))
                matches = false;
        }
        if (!matches)
            continue;
        if (found == 0)
            found = number;
        decoded.result = decoded.result == -1 ? 1 : 0;
    }
    if (decoded.result != 1)
        return decoded;

    const CommandRecord& row = table.row(found);
    decoded.command = row.Mnemonic;
    std::optional<std::string_view> low;
    std::optional<std::string_view> high;
    if (row.Byte2 == "XX")
        low = mid(text, 3, 2);
    if (row.Byte3 == "XX")
        low = mid(text, 5, 2);
    if (row.Byte3 == "YY")
        high = mid(text, 5, 2);
    if (row.Byte4 == "YY")
        high = mid(text, 7, 2);
    if (low)
        replaceWhileScanning(decoded.command, "xx", std::string(*low) + "h");
    if (high)
        replaceWhileScanning(decoded.command, "yy", *high);
    return decoded;
}

inline bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The start of the last run of digits upper-case hex digits followed by "h".
inline std::optional<std::size_t> lastOperand(std::string_view text, std::size_t digits)
{
    std::optional<std::size_t> found;
    for (std::size_t start = 0; start + digits < text.size(); ++start) {
        bool operand = text[start + digits] == 'h';
        for (std::size_t i = 0; i < digits && operand; ++i)
            operand = isHexDigit(text[start + i]);
        if (operand)
            found = start;
    }
    return found;
}

struct Encoded {
    std::int16_t result = 0;
    std::string opcode;
    int badRow = 0; // a matching row whose Size is no number or negative: encoding fails naming it
};

// The last operand written as four (else two) hex digits and "h" stands for
// "yyxx" (else "xx"); the last row whose Mnemonic is the text so written gives
// its byte fields with the operand put in, cut to Size bytes.
inline Encoded encodeRowByRow(const CommandTable& table, std::string_view text)
{
    std::string key(text);
    std::string low;
    std::string high;
    if (const auto word = lastOperand(text, 4)) {
        high = text.substr(*word, 2);
        low = text.substr(*word + 2, 2);
        key.replace(*word, 5, "yyxx");
    } else if (const auto byte = lastOperand(text, 2)) {
        low = text.substr(*byte, 2);
        key.replace(*byte, 3, "xx");
    }
    Encoded encoded;
    int last = 0;
    for (int number = 1; number <= table.count(); ++number) {
        const CommandRecord& row = table.row(number);
        if (row.Mnemonic != key)
            continue;
        last = number;
        const std::optional<double> size = parseSize(row.Size);
        if ((!size || *size < 0) && encoded.badRow == 0)
            encoded.badRow = number;
    }
    if (last == 0 || encoded.badRow != 0)
        return encoded;

    const CommandRecord& row = table.row(last);
    encoded.result = 1;
    encoded.opcode = row.Byte1;
    encoded.opcode += row.Byte2 == "XX" ? low : row.Byte2;
    encoded.opcode += row.Byte3 == "XX" ? low : row.Byte3 == "YY" ? high : row.Byte3;
    encoded.opcode += row.Byte4 == "YY" ? high : row.Byte4;
    const double digits = 2 * std::trunc(*parseSize(row.Size));
    if (digits < static_cast<double>(encoded.opcode.size()))
        encoded.opcode.resize(static_cast<std::size_t>(digits));
    return encoded;
}

// The first row whose Address is characters 8 to 12 of the text, 0 for none.
inline int namingRow(const EntryTable& table, std::string_view text)
{
    for (int number = 1; number <= table.count(); ++number)
        if (table.row(number).Address == mid(text, 8, 5))
            return number;
    return 0;
}

} // namespace quorvel::row_scan
