#pragma once

// One lookup through the program's indexes, held to the row-by-row answer.

#include "core/command_set.h"
#include "core/entry_points.h"
#include "decompiler/decompile.h"
#include "fuzz_support.h"
#include "support/row_scan.h"

namespace quorvel::fuzzing {

using namespace row_scan;

// Returns FindCmd's result (or -2 when it threw, as it must for a table with a broken row).
inline std::int32_t checkDecoding(const CommandSet& commands, std::string_view text, std::string& command)
{
    const Decoded expected = decodeRowByRow(commands.table(), text);
    command = "untouched";
    try {
        const std::int32_t result = commands.FindCmd(text, command);
        QUORVEL_CHECK(expected.badRow == 0);
        QUORVEL_CHECK(result == expected.result);
        QUORVEL_CHECK(command == (result == 1 ? expected.command : "untouched"));
        return result;
    } catch (const TableRowError& error) {
        QUORVEL_CHECK(error.row() == expected.badRow);
        return -2;
    }
}

inline std::int16_t checkEncoding(const CommandSet& commands, std::string_view text, std::string& opcode)
{
    const Encoded expected = encodeRowByRow(commands.table(), text);
    opcode = "untouched";
    try {
        const std::int16_t result = commands.AsmToOP(text, opcode);
        QUORVEL_CHECK(expected.badRow == 0);
        QUORVEL_CHECK(result == expected.result);
        QUORVEL_CHECK(opcode == expected.opcode);
        return result;
    } catch (const TableRowError& error) {
        QUORVEL_CHECK(error.row() == expected.badRow);
        return -2;
    }
}

inline std::int32_t checkNaming(const EntryPointSet& entryPoints, const std::string& text)
{
    const EntryTable& table = entryPoints.table();
    const int row = namingRow(table, text);
    std::string named = "untouched";
    const std::int32_t result = entryPoints.LookupEntryPoint(text, named);
    QUORVEL_CHECK(result == (row != 0 ? 1 : 0));
    QUORVEL_CHECK(named == (row != 0 ? "b_call(" + table.row(row).Name + ")" : "untouched"));
    // Named in place, as the decompile walk does it.
    std::string same = text;
    QUORVEL_CHECK(entryPoints.LookupEntryPoint(same, same) == result);
    QUORVEL_CHECK(same == (row != 0 ? named : text));
    return result;
}

// The decompile walk's promises: each line is the longest window of 4 to 1 bytes
// that exactly one row decodes, named when it is a 3-byte ROM call; the lines
// hold every whole byte in order; a failure names the first byte no window fits.
inline void checkWalk(std::string_view program, const CommandSet& commands, const EntryPointSet& entryPoints)
{
    DecompileResult result;
    try {
        result = decompile(program, commands, entryPoints);
    } catch (const TableRowError& error) {
        QUORVEL_CHECK(error.row() >= 1 && error.row() <= commands.table().count());
        return;
    }
    const auto decodes = [&](std::size_t offset, std::size_t bytes, std::string& command) {
        return offset + 2 * bytes <= program.size() &&
               commands.FindCmd(program.substr(offset, 2 * bytes), command) == 1;
    };
    std::string command;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        const ListingRecord& line = result.lines[i];
        QUORVEL_CHECK(line.LineNumber == static_cast<std::int32_t>(i + 1));
        const std::size_t bytes = line.OpCode.size() / 2;
        QUORVEL_CHECK(bytes >= 1 && bytes <= 4 && line.OpCode.size() % 2 == 0);
        QUORVEL_CHECK(program.substr(offset, line.OpCode.size()) == line.OpCode);
        for (std::size_t longer = bytes + 1; longer <= 4; ++longer)
            QUORVEL_CHECK(!decodes(offset, longer, command));
        QUORVEL_CHECK(decodes(offset, bytes, command));
        if (bytes == 3 && command.starts_with("b_call"))
            entryPoints.LookupEntryPoint(command, command);
        QUORVEL_CHECK(line.AsmCommand == command);
        offset += line.OpCode.size();
    }
    if (result.succeeded()) {
        QUORVEL_CHECK(offset == program.size() - program.size() % 2);
        return;
    }
    QUORVEL_CHECK(result.lines.empty());
    QUORVEL_CHECK(result.failedByte >= 1 && result.failedByte <= static_cast<std::int64_t>(program.size() / 2));
    // Walk up to the failing byte the same way: every step there decodes, and nothing fits at it.
    const std::size_t failed = 2 * static_cast<std::size_t>(result.failedByte - 1);
    while (offset < failed) {
        std::size_t bytes = 4;
        while (bytes >= 1 && !decodes(offset, bytes, command))
            --bytes;
        QUORVEL_CHECK(bytes >= 1);
        offset += 2 * bytes;
    }
    QUORVEL_CHECK(offset == failed);
    for (std::size_t bytes = 1; bytes <= 4; ++bytes)
        QUORVEL_CHECK(!decodes(offset, bytes, command));
}

} // namespace quorvel::fuzzing
