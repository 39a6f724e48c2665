/*
 * Gives the simulator tests shared helpers: tables loaded once, TI-dialect source assembled with
 * errors reported as test failures and the leading token dropped, and a fresh simulator that loads
 * bytes, takes queued keys and runs within a time limit.
 */
#include "simulator_support.h"

#include "assembler/assembler.h"
#include "core/executable_folder.h"
#include "data/equates.h"

#include <gtest/gtest.h>

namespace quorvel::simulator {

const ProgramTables& testTables()
{
    // Loaded on first call and shared by every later test in the process.
    static const ProgramTables tables = loadProgramTables(executableFolder());
    return tables;
}

std::vector<std::uint8_t> assembled(std::string_view source)
{
    static const EquateSet names(readEquates(executableFolder() / EquatesFileName));
    const assembler::Result result = assembler::assemble(source, testTables().commands, names);
    // Each error fails the test without stopping it, and the bytes are still returned.
    for (const assembler::Error& error : result.errors)
        ADD_FAILURE() << error.line << ":" << error.column << ": " << error.message << "\n" << error.lineText;
    std::vector<std::uint8_t> bytes = result.bytes;
    // Drops only a leading token, so BB 6D C9 becomes C9, while a lone C9 is kept.
    if (bytes.size() >= 2 && bytes[0] == 0xBB && bytes[1] == 0x6D)
        bytes.erase(bytes.begin(), bytes.begin() + 2);
    return bytes;
}

std::vector<std::uint8_t> program(std::string_view body)
{
    return assembled("#include \"ti83plus.inc\"\n .org userMem-2\n .db t2ByteTok,tAsmCmp\n" + std::string(body) + "\n");
}

Ran runBytes(const std::vector<std::uint8_t>& bytes, std::initializer_list<Key> keys, double seconds)
{
    Ran ran{std::make_unique<Simulator>(testTables()), {}};
    std::string problem;
    EXPECT_TRUE(ran->load(bytes, problem)) << problem;
    for (const Key key : keys)
        ran->queueKey(key);
    // Converts the seconds of calculator time to clock cycles, so the default 2 gives 2 * ClockHz.
    ran->setTimeLimit(static_cast<std::uint64_t>(seconds * ClockHz));
    ran.outcome = ran->run(~0ull);
    return ran;
}

} // namespace quorvel::simulator
