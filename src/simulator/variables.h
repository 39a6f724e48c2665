#pragma once

// The small store of variables behind the variable calls. Variables live in
// the calculator's RAM as on the calculator: data from the end of the program
// upward, symbol-table entries from symTable (FE66h) downward, so that a
// program reads and writes them through the pointers the calls return.

#include "simulator/floats.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::simulator {

// A name as OP1 holds it: the type byte, then up to 8 name bytes, zero padded.
using VariableName = std::array<std::uint8_t, 9>;

enum ObjectType : std::uint8_t {
    RealObj = 0x00, ListObj = 0x01, MatObj = 0x02, EquObj = 0x03, StrngObj = 0x04, ProgObj = 0x05,
    ProtProgObj = 0x06, PictObj = 0x07, CplxObj = 0x0C, CListObj = 0x0D, AppVarObj = 0x15, TempProgObj = 0x16,
};

struct Variable {
    VariableName name{};       // type byte masked to its 5 type bits
    std::uint16_t entry = 0;   // symbol-table entry: its byte 0 (T)
    std::uint16_t data = 0;    // the data (the size word first for sized types)
    std::uint16_t size = 0;    // bytes of data, size word included
};

constexpr std::uint16_t SymTable = 0xFE66;

class Variables {
public:
    // An empty store over ram whose free memory starts at heapStart.
    void reset(std::uint8_t* ram, std::uint16_t heapStart);

    // The variable OP1 names: for programs, appvars, lists and strings the
    // type must match; for reals the name alone counts (FindSym).
    std::optional<Variable> find(const VariableName& name, bool typeMatters = true) const;
    // Makes a variable of dataSize bytes (the size word included for sized
    // types, which is written); nothing when memory runs out.
    std::optional<Variable> create(const VariableName& name, std::uint16_t dataSize);
    void remove(const Variable& variable);
    // The variable whose symbol-table entry, or data, is at address.
    std::optional<Variable> withEntry(std::uint16_t address) const;
    std::optional<Variable> withData(std::uint16_t address) const;
    // Grows a variable's data in place at its end (lists), moving nothing else: the store keeps
    // the last-made data last, and a variable not last is moved to the end.
    std::optional<Variable> grow(const Variable& variable, std::uint16_t extra);
    std::uint16_t freeBytes() const;

    // A real variable by its one-token name (tA… 'A', 5Bh θ, 72h Ans): made when missing.
    Variable real(std::uint8_t token);

    static VariableName realName(std::uint8_t token);
    static bool sizedType(std::uint8_t type);

private:
    void writeEntry(const Variable& variable);
    std::uint8_t* ram_ = nullptr;
    std::uint16_t heapStart_ = 0;
    std::uint16_t heapEnd_ = 0;
    std::vector<Variable> variables_; // in order of their entries, highest first
};

// A --var preset: "A"=5, "Ans"=-2.5, "theta"=1, "Str1"=text. The name as OP1
// holds it and the data (size word first for strings); or the problem.
struct Preset {
    VariableName name{};
    std::vector<std::uint8_t> data;
};
std::optional<Preset> readPreset(std::string_view name, std::string_view value, std::string& problem);

} // namespace quorvel::simulator
