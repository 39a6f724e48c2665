#pragma once

// What the simulator's tests share: the data files beside the test program,
// programs assembled from TI-dialect source, and a calculator that has run one.

#include "simulator/simulator.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::simulator {

const ProgramTables& testTables();

// The bytes from 9D95h of a TI-dialect source (the AsmComp token dropped when
// the source has it); a source that does not assemble fails the test.
std::vector<std::uint8_t> assembled(std::string_view source);

// Source lines after the usual header (".org userMem-2", the token).
std::vector<std::uint8_t> program(std::string_view body);

struct Ran {
    std::unique_ptr<Simulator> calculator;
    Outcome outcome;
    Simulator* operator->() const { return calculator.get(); }
};

// Loads bytes, queues keys, runs for at most seconds of calculator time.
Ran runBytes(const std::vector<std::uint8_t>& bytes, std::initializer_list<Key> keys = {}, double seconds = 2);

} // namespace quorvel::simulator
