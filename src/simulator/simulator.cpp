// The run loop: the CPU steps through RAM; an opcode fetch in ROM is a call
// to a routine Quorvel provides (or the run's end, or a fault), answered
// natively before the CPU goes on.

#include "simulator/simulator.h"

#include "simulator/fonts.h"
#include "simulator/machine.h"
#include "simulator/rom_calls.h"
#include "core/text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <set>

namespace quorvel::simulator {

namespace {

// Where the OS's call of the program returns to: the program's last ret lands
// here. An address in ROM that no routine uses.
constexpr std::uint16_t ExitAddress = 0x0EF0;
// What the OS's frames above the program's hold: a return into the OS's code
// that a program reaches only by a ret too many.
constexpr std::uint16_t OsReturnAddress = 0x2F5A;
// SP as the program starts, with ExitAddress on top: the OS's own frames lie above.
constexpr std::uint16_t EntrySp = 0xFFF0;
// The stack's 400 bytes end here; below is the symbol table.
constexpr std::uint16_t StackFloor = 0xFFFF - 400 + 1;
constexpr std::uint64_t NoLimit = std::numeric_limits<std::uint64_t>::max();

// Opcodes the fetch watches for, in one table so that the common fetch costs a
// single look: the DD/FD prefixes (libz80ex runs them as steps of their own),
// halt, and what may turn interrupts back on: ei and the second bytes of
// reti/retn (also the plain instructions with those bytes: a needless look at
// the interrupt is harmless).
enum OpcodeKind : std::uint8_t { Plain, Prefix, Halt, InterruptsOn };
constexpr std::array<std::uint8_t, 256> OpcodeKinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    kinds[0xDD] = kinds[0xFD] = Prefix;
    kinds[0x76] = Halt;
    kinds[0xFB] = kinds[0x4D] = kinds[0x45] = InterruptsOn;
    return kinds;
}();

std::string seconds(std::uint64_t tStates)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4f seconds (%llu T-states)", static_cast<double>(tStates) / ClockHz,
                  static_cast<unsigned long long>(tStates));
    return text;
}

} // namespace

struct Simulator::State {
    explicit State(const ProgramTables& t) : tables(t) {}

    const ProgramTables& tables;
    Machine m;
    std::vector<std::uint8_t> program;
    std::vector<Preset> presets;
    Outcome outcome;
    std::vector<Note> notes;
    std::set<std::uint16_t> notedAt;
    std::vector<bool> breakpoints = std::vector<bool>(0x10000, false);
    int breakpointCount = 0;
    // Opcode fetches from 8000h up to 8000h + fetchWindow run without a look:
    // all of RAM below C000h, or none while a breakpoint is set.
    unsigned fetchWindow = 0x4000;
    std::function<void(const TraceLine&)> trace;
    std::uint64_t timeLimit = NoLimit;
    // What the memory callbacks saw in this step, for the run loop to look at
    // (one test of a word on the common path).
    enum Attention : unsigned { Trapped = 1, Prefixed = 2, SawHalt = 4, SelfWrite = 8, StackAlarm = 16 };
    unsigned attention = 0;
    std::uint16_t trapped = 0;   // the opcode fetch caught by readMemory (Trapped)
    std::uint16_t selfWrite = 0; // an address of the program written by the last instruction (SelfWrite)
    std::int32_t skipBreakpointAt = -1; // the breakpoint a run starts on, which it runs past
    std::uint16_t instructionAt = ProgramStart; // where the instruction being run started
    bool instructionStarts = false;

    // Set when an interrupt was due with IFF1 off: no use asking the CPU
    // again until an ei, reti or retn (or the OS's handler) runs.
    bool interruptsBlocked = false;
    // An interrupt is due and may be taken: (timerPending or onPending) and not interruptsBlocked.
    bool wantInterrupt = false;
    void refreshInterrupt() { wantInterrupt = (m.timerPending || m.onPending) && !interruptsBlocked; }
    bool loaded = false;

    std::uint16_t programEnd() const { return static_cast<std::uint16_t>(ProgramStart + program.size()); }

    // Every opcode fetch passes here: one outside 8000h–BFFFh, or at a
    // breakpoint, is caught before it runs (the CPU gets a nop, undone after
    // the step), so that the run loop reads no register on the common path.
    static Z80EX_BYTE readMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int m1, void* user)
    {
        State& s = *static_cast<State*>(user);
        const std::uint8_t value = s.m.memory[address];
        if (m1) {
            // Outside the window (all of it while breakpoints are set): a closer look.
            if (static_cast<unsigned>(address - platform::RamStart) >= s.fetchWindow &&
                (static_cast<unsigned>(address - platform::RamStart) >= 0x4000u ||
                 (s.breakpoints[address] && address != s.skipBreakpointAt))) {
                if (!(s.attention & Trapped)) {
                    s.trapped = address;
                    s.attention |= Trapped;
                }
                return 0x00;
            }
            if (s.instructionStarts) {
                s.instructionAt = address;
                s.instructionStarts = false;
            }
            if (const std::uint8_t kind = OpcodeKinds[value]) {
                if (kind == Prefix)
                    s.attention |= Prefixed;
                else if (kind == Halt)
                    s.attention |= SawHalt;
                else if (s.interruptsBlocked) {
                    s.interruptsBlocked = false;
                    s.refreshInterrupt();
                }
            }
        }
        return value;
    }
    static void writeMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* user)
    {
        State& s = *static_cast<State*>(user);
        if (address < platform::RamStart)
            return; // Flash: a write changes nothing
        s.m.memory[address] = value;
        if (address >= ProgramStart && address < s.programEnd() && !(s.attention & SelfWrite)) {
            s.selfWrite = address;
            s.attention |= SelfWrite;
        }
        // Between the symbol table and the stack's last byte: only a stack
        // that has outgrown its room writes there.
        if (static_cast<unsigned>(address - (SymTable + 1)) < static_cast<unsigned>(StackFloor - SymTable - 1))
            s.attention |= StackAlarm;
    }
    static Z80EX_BYTE readPort(Z80EX_CONTEXT*, Z80EX_WORD port, void* user) { return static_cast<State*>(user)->in(port & 0xFF); }
    static void writePort(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* user)
    {
        static_cast<State*>(user)->out(port & 0xFF, value);
    }
    // The data bus floats during the interrupt acknowledge: IM 2 tables are 257 bytes for this.
    static Z80EX_BYTE interruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

    std::uint8_t in(std::uint8_t port)
    {
        switch (port) {
        case 0x00: case 0x20: return 0x03;
        case 0x01: return m.keys.read(m.tStates);
        case 0x02: return 0x03;
        case 0x03: return m.interruptMask;
        case 0x04: {
            std::uint8_t value = m.keys.held[static_cast<std::size_t>(Key::On)] ? 0x00 : 0x08;
            if (m.onPending) value |= 0x01;
            if (m.timerPending) value |= 0x02;
            return value;
        }
        case 0x06: return m.bankA;
        case 0x07: return m.bankB;
        case 0x10: case 0x12: return m.lcd.status();
        case 0x11: case 0x13: return m.lcd.readData();
        default: return 0xFF;
        }
    }

    void out(std::uint8_t port, std::uint8_t value)
    {
        switch (port) {
        case 0x00: case 0x20: m.linkPort = value; break;
        case 0x01: m.keys.groupMask = value; break;
        case 0x03:
            m.interruptMask = value;
            if (!(value & 0x02)) m.timerPending = false;
            if (!(value & 0x01)) m.onPending = false;
            refreshInterrupt();
            break;
        case 0x04: m.timerSpeed = static_cast<std::uint8_t>((value >> 1) & 0x03); break;
        case 0x06: m.bankA = value; break;
        case 0x07: m.bankB = value; break;
        case 0x10: case 0x12: m.lcd.command(value); break;
        case 0x11: case 0x13: m.lcd.writeData(value); break;
        default: break; // link, Flash protection: nothing a run shows
        }
    }

    std::uint64_t tickPeriod() const
    {
        static constexpr std::uint64_t Hz[4] = {560, 248, 170, 118};
        return ClockHz / Hz[m.timerSpeed & 3];
    }

    void setUp()
    {
        if (m.cpu == nullptr)
            m.cpu = z80ex_create(readMemory, this, writeMemory, this, readPort, this, writePort, this, interruptVector, this);
        std::fill(m.memory.begin(), m.memory.begin() + platform::RamStart, 0xFF);
        std::fill(m.memory.begin() + platform::RamStart, m.memory.end(), 0);
        std::copy(program.begin(), program.end(), m.memory.begin() + ProgramStart);
        // The OS's flags as a program finds them on the home screen.
        m.setFlag(flag::AppTextSave, true);
        m.setFlag(flag::AppAutoScroll, true);
        m.setFlag(flag::OnRunning, true);
        m.setFlag(flag::IndicRun, true);
        m.setFlag(flag::DonePrgm, true);
        m.setFlag(flag::ApdAble, true);
        std::fill_n(m.memory.begin() + ram::TextShadow, TextRows * TextColumns, 0x20);
        m.homeText.fill(0x20);
        m.memory[ram::WinTop] = 0;
        m.memory[ram::WinBtm] = 8;
        m.memory[ram::FmtDigits] = 0xFF;
        m.memory[ram::Contrast] = 0x18;
        m.lcd.reset();
        m.keys.groupMask = 0xFF;
        m.keys.presses.clear();
        m.keys.queuedDown.reset();
        m.keys.queuedUpAt = m.keys.nextQueuedAt = m.keys.lastFruitlessRead = 0;
        m.tStates = 0;
        m.interruptMask = 0x0B;
        m.timerSpeed = 3;
        m.timerPending = m.onPending = false;
        m.nextTick = tickPeriod();
        m.randomState = 0x2545F4914F6CDD1Dull;
        m.osError.clear();
        m.variables.reset(m.memory.data(), programEnd());
        for (const Preset& preset : presets) {
            if (auto v = m.variables.create(preset.name, static_cast<std::uint16_t>(preset.data.size())))
                std::copy(preset.data.begin(), preset.data.end(), m.memory.begin() + v->data);
        }
        m.variables.real(0x72); // Ans is always there

        z80ex_reset(m.cpu);
        m.setReg(regIY, ram::Flags);
        m.setReg(regIM, 1);
        m.setReg(regIFF1, 1);
        m.setReg(regIFF2, 1);
        // The OS's own frames above the program's: a ret too many lands in the OS's code.
        for (std::uint16_t at = EntrySp + 2; at < 0xFFFE; at = static_cast<std::uint16_t>(at + 2))
            m.setWord(at, OsReturnAddress);
        m.setReg(regSP, static_cast<std::uint16_t>(EntrySp + 2));
        m.push(ExitAddress);
        m.setReg(regPC, ProgramStart);
        outcome = Outcome{};
        notes.clear();
        notedAt.clear();
        instructionAt = ProgramStart;
        attention = 0;
    }

    // The instruction at address as the listing shows it, and its facts.
    std::pair<std::string, std::optional<Instruction>> decode(std::uint16_t address) const
    {
        std::string digits;
        for (int i = 0; i < 4; ++i)
            appendHexByte(digits, m.memory[static_cast<std::uint16_t>(address + i)]);
        const std::optional<Instruction> instruction = tables.commands.decodeAt(digits, 0);
        if (!instruction)
            return {"db " + digits.substr(0, 2) + "h", std::nullopt};
        std::string text;
        tables.commands.RenderRow(instruction->row, std::string_view(digits).substr(0, 2u * instruction->length()), text);
        if (instruction->facts->wordUse == WordUse::RomCall)
            tables.entryPoints.LookupEntryPoint(text, text);
        return {text, instruction};
    }

    std::string romName(std::uint16_t address) const
    {
        if (const std::string* name = tables.entryPoints.nameAt(address))
            return *name;
        if (const RomRoutine* routine = romCall(address))
            return std::string(routine->name);
        return {};
    }

    Outcome finish(Stop stop, Fault fault, std::uint16_t address, const std::string& words)
    {
        outcome = Outcome{};
        outcome.stop = stop;
        outcome.fault = fault;
        outcome.address = address;
        outcome.instruction = decode(address).first;
        outcome.tStates = m.tStates;
        outcome.message = words;
        return outcome;
    }

    Outcome fault(Fault kind, std::uint16_t address, const std::string& lead, const std::string& why)
    {
        return finish(Stop::Fault, kind, address,
                      lead + " at " + hexWordNotation(address) + " (" + decode(address).first + "): " + why);
    }

    bool lastWasReturn() const
    {
        const auto decoded = decode(instructionAt).second;
        return decoded && decoded->facts->flow == Flow::Return;
    }

    Outcome waitingForKey(std::uint16_t address, const std::string& how)
    {
        return finish(Stop::WaitingForKey, Fault::None, address,
                      "waiting for a key at " + hexWordNotation(address) + " (" + decode(address).first + ")" + how + ", after " +
                          seconds(m.tStates));
    }

    Outcome timeUp()
    {
        const std::uint16_t pc = m.reg(regPC);
        // A program that kept reading the keypad in its last tenth of a second waits for a key.
        if (m.keys.lastFruitlessRead != 0 && m.tStates - (m.keys.lastFruitlessRead - 1) < ClockHz / 10)
            return waitingForKey(pc < platform::RamStart ? instructionAt : pc, ": it keeps reading the keypad and no key comes");
        const std::uint16_t at = pc < platform::RamStart ? instructionAt : pc;
        return finish(Stop::OutOfTime, Fault::None, at,
                      "still running after " + seconds(m.tStates) + ", at " + hexWordNotation(at) + " (" + decode(at).first + ")");
    }

    void ret()
    {
        m.setReg(regPC, m.pop());
    }

    // Runs a native routine for the call at callAddress; nothing when it is done.
    std::optional<Outcome> runRoutine(std::uint16_t entry, std::uint16_t callAddress, bool keepCallOnWait)
    {
        const RomRoutine* routine = romCall(entry);
        if (!routine) {
            const std::string name = romName(entry);
            return fault(Fault::UnprovidedRomCall, callAddress, "stopped",
                         (name.empty() ? "the ROM call at " + hexWordNotation(entry) : name + " (" + hexWordNotation(entry) + ")") +
                             " is not provided by Quorvel's simulator, so the run cannot go on");
        }
        m.osError.clear();
        switch (routine->run(m)) {
        case RomResult::Done:
            m.tStates += routine->tStates;
            return std::nullopt;
        case RomResult::WaitForKey:
            (void)keepCallOnWait;
            return waitingForKey(callAddress, "");
        case RomResult::Error:
            break;
        }
        return fault(Fault::OsError, callAddress, "error",
                     std::string(routine->name) + " stops the program with " + m.osError);
    }

    // PC is in ROM: a routine, the OS, or a fault. Nothing when the run goes on.
    std::optional<Outcome> inRom(std::uint16_t pc)
    {
        switch (pc) {
        case ExitAddress:
            return finish(Stop::Returned, Fault::None, instructionAt, "returned to the OS after " + seconds(m.tStates));
        case 0x0000:
            if (lastWasReturn())
                break;
            return fault(Fault::Reset, instructionAt, "crash",
                         "it goes to 0000h, where the calculator starts cold: RAM is cleared");
        case 0x0038:
        case 0x003A:
            if (pc == 0x003A) {
                // Entered after the handler's own ex af,af' and exx: the OS's exit swaps back.
                for (const auto& [a, b] : {std::pair{regAF, regAF_}, {regBC, regBC_}, {regDE, regDE_}, {regHL, regHL_}}) {
                    const std::uint16_t value = m.reg(a);
                    m.setReg(a, m.reg(b));
                    m.setReg(b, value);
                }
            }
            serviceInterrupt(m);
            m.setReg(regIFF1, 1);
            m.setReg(regIFF2, 1);
            ret();
            m.tStates += 600;
            return std::nullopt;
        case 0x000B: // the LCD delay
            ret();
            m.tStates += 60;
            return std::nullopt;
        case platform::BCallVector: {
            const std::uint16_t back = m.word(m.reg(regSP));
            const auto callAddress = static_cast<std::uint16_t>(back - 1);
            const std::uint16_t entry = m.word(back);
            if (auto stop = runRoutine(entry, callAddress, true))
                return stop; // on a wait, PC stays here and the call runs again when a key comes
            m.pop();
            m.setReg(regPC, static_cast<std::uint16_t>(back + 2));
            return std::nullopt;
        }
        case platform::BJumpVector: {
            const std::uint16_t back = m.pop();
            const auto callAddress = static_cast<std::uint16_t>(back - 3);
            if (auto stop = runRoutine(m.word(back), callAddress, false))
                return stop;
            ret();
            return std::nullopt;
        }
        case 0x0008: case 0x0010: case 0x0018: case 0x0020: case 0x0030: {
            const auto callAddress = static_cast<std::uint16_t>(m.word(m.reg(regSP)) - 1);
            if (auto stop = runRoutine(restartEntry(static_cast<std::uint8_t>(pc)), callAddress, false))
                return stop;
            ret();
            return std::nullopt;
        }
        default:
            break;
        }
        if (lastWasReturn())
            return fault(Fault::UnbalancedReturn, instructionAt, "crash",
                         "this ret goes to " + hexWordNotation(pc) +
                             " in ROM, not back to the OS: the stack was left unbalanced (a push without its pop, or a pop too many)");
        const std::string name = pc >= 0x4000 ? romName(pc) : std::string();
        if (!name.empty())
            return fault(Fault::JumpIntoRom, instructionAt, "crash",
                         "it jumps into ROM at " + hexWordNotation(pc) + ", the entry point of " + name +
                             ", which programs reach only through b_call: another Flash page is there when a program runs");
        return fault(Fault::JumpIntoRom, instructionAt, "crash",
                     "it jumps into ROM at " + hexWordNotation(pc) +
                         ", where no routine Quorvel provides is; the calculator would run whatever is there");
    }

    void note(std::uint16_t address, std::string message)
    {
        if (notedAt.insert(address).second)
            notes.push_back({address, std::move(message)});
    }

    // What runs natively at a ROM address, for the trace.
    std::string romTraceText(std::uint16_t pc) const
    {
        switch (pc) {
        case ExitAddress: return "(the OS: the program has returned)";
        case platform::BCallVector: {
            const std::string name = romName(m.word(m.word(m.reg(regSP))));
            return "(b_call: " + (name.empty() ? std::string("?") : name) + ", native)";
        }
        case 0x0038: case 0x003A: return "(the OS's interrupt handler, native)";
        case 0x000B: return "(the LCD delay, native)";
        case platform::BJumpVector: return "(b_jump, native)";
        case 0x0008: case 0x0010: case 0x0018: case 0x0020: case 0x0030: {
            const std::string name = romName(restartEntry(static_cast<std::uint8_t>(pc)));
            return "(rst " + hexWordNotation(pc).substr(2) + ": " + name + ", native)";
        }
        default: return "(ROM " + hexWordNotation(pc) + ")";
        }
    }

    TraceLine traceLine(std::uint16_t pc) const
    {
        TraceLine line;
        line.address = pc;
        auto [text, instruction] = decode(pc);
        const int length = instruction ? instruction->length() : 1;
        for (int i = 0; i < length; ++i)
            line.bytes.push_back(m.memory[static_cast<std::uint16_t>(pc + i)]);
        line.instruction = std::move(text);
        return line;
    }

    Outcome sliceEnded()
    {
        outcome = Outcome{};
        outcome.address = static_cast<std::uint16_t>(m.reg(regPC));
        outcome.tStates = m.tStates;
        return outcome;
    }

    Outcome run(std::uint64_t budget, bool oneInstruction)
    {
        if (!loaded)
            return finish(Stop::Fault, Fault::None, ProgramStart, "no program is loaded");
        if (outcome.finished()) {
            if (outcome.stop != Stop::WaitingForKey || m.keys.presses.empty())
                return outcome;
        }
        outcome = Outcome{};
        const std::uint64_t end = budget > NoLimit - m.tStates ? NoLimit : m.tStates + budget;
        const std::uint64_t stopAt = std::min(end, timeLimit);
        Z80EX_CONTEXT* const cpu = m.cpu;
        // A breakpoint where the run starts is the one it stopped at: it runs on from there.
        skipBreakpointAt = m.reg(regPC);
        interruptsBlocked = false;
        refreshInterrupt();
        bool stepped = false;
        bool halted = z80ex_doing_halt(cpu) != 0;
        const bool tracing = static_cast<bool>(trace);
        std::uint64_t nextEvent = std::min(stopAt, m.nextTick);
        for (;;) {
            if (m.tStates >= nextEvent) {
                if (m.tStates >= stopAt)
                    return m.tStates >= timeLimit ? timeUp() : sliceEnded();
                if (m.tStates >= m.nextTick) {
                    m.nextTick += tickPeriod();
                    if (m.interruptMask & 0x02)
                        m.timerPending = true;
                    if (!m.keys.presses.empty() && m.keys.presses.front() == Key::On && (m.interruptMask & 0x01)) {
                        m.keys.presses.pop_front();
                        m.onPending = true;
                    }
                    refreshInterrupt();
                }
                nextEvent = std::min(stopAt, m.nextTick);
            }
            if (wantInterrupt) {
                const int taken = z80ex_int(cpu);
                if (taken > 0) {
                    m.tStates += static_cast<std::uint64_t>(taken);
                    halted = false;
                } else if (!z80ex_get_reg(cpu, regIFF1)) {
                    interruptsBlocked = true;
                    refreshInterrupt();
                }
            }
            if (oneInstruction && stepped)
                return sliceEnded();
            if (tracing) {
                const auto pc = static_cast<std::uint16_t>(z80ex_get_reg(cpu, regPC));
                const bool stops = breakpointCount != 0 && breakpoints[pc] && pc != skipBreakpointAt;
                if (pc >= platform::RamStart && pc < platform::ExecutionLimit && !stops && !halted)
                    trace(traceLine(pc));
            }
            attention = 0;
            instructionStarts = true;
            int t = 0;
            do {
                attention &= ~static_cast<unsigned>(Prefixed);
                t = z80ex_step(cpu);
                m.tStates += static_cast<std::uint64_t>(t);
            } while ((attention & (Prefixed | Trapped)) == Prefixed);
            stepped = true;
            skipBreakpointAt = -1;
            if (attention == 0 && !halted)
                continue;

            if (attention & Trapped) {
                // The nop given for the caught fetch took no calculator time.
                m.tStates -= static_cast<std::uint64_t>(t);
                const std::uint16_t at = trapped;
                z80ex_set_reg(cpu, regPC, at);
                if (at >= platform::ExecutionLimit) {
                    const std::uint16_t from = instructionAt;
                    return finish(Stop::Fault, Fault::ExecutesAboveC000, from,
                                  "crash at " + hexWordNotation(at) + ": the program runs code at C000h or above (it got there from " +
                                      hexWordNotation(from) + " (" + decode(from).first + ")" +
                                      (lastWasReturn() ? ", a ret: the stack was left unbalanced" : "") +
                                      "); the calculator resets here: RAM is cleared");
                }
                if (at >= platform::RamStart)
                    return finish(Stop::Breakpoint, Fault::None, at, "breakpoint at " + hexWordNotation(at) + " (" + decode(at).first + ")");
                if (tracing)
                    trace(TraceLine{at, {}, romTraceText(at)});
                if (auto stop = inRom(at))
                    return *stop;
                interruptsBlocked = false; // the OS's handler, or a routine, may have changed IFF1
                refreshInterrupt();
                nextEvent = std::min(stopAt, m.nextTick);
                continue;
            }
            const std::uint16_t pc = instructionAt;
            if (attention & StackAlarm) {
                const auto sp = static_cast<std::uint16_t>(z80ex_get_reg(cpu, regSP));
                if (sp < StackFloor && sp > programEnd())
                    return fault(Fault::StackOverflow, pc, "crash",
                                 "the stack has grown past its 400 bytes (SP = " + hexWordNotation(sp) +
                                     ") into the symbol table: the calculator's variables are overwritten");
            }
            if (attention & SelfWrite) {
                const auto sp = static_cast<std::uint16_t>(z80ex_get_reg(cpu, regSP));
                if (sp < programEnd() && sp >= ProgramStart && selfWrite >= sp)
                    return fault(Fault::StackIntoProgram, pc, "crash",
                                 "the stack has grown down into the program's own bytes (SP = " + hexWordNotation(sp) + ")");
                note(pc, "note at " + hexWordNotation(pc) + " (" + decode(pc).first + "): the program writes into its own code, at " +
                             hexWordNotation(selfWrite));
            }
            if ((attention & SawHalt) || halted) {
                halted = z80ex_doing_halt(cpu) != 0;
                if (halted) {
                    if (!z80ex_get_reg(cpu, regIFF1))
                        return fault(Fault::HaltWithInterruptsOff, pc, "freeze",
                                     "halt with interrupts off: nothing can wake the CPU, and the calculator freezes until "
                                     "its batteries come out");
                    if (!(m.interruptMask & 0x03))
                        return fault(Fault::HaltWithInterruptsOff, pc, "freeze",
                                     "halt with every interrupt source off at port 03h: nothing can wake the CPU, and the "
                                     "calculator freezes until its batteries come out");
                    if (!(m.interruptMask & 0x02) && (m.keys.presses.empty() || m.keys.presses.front() != Key::On))
                        return waitingForKey(pc, ": halted until ON is pressed");
                    // Asleep until the next tick: the time passes at once.
                    m.tStates = std::max(m.tStates, nextEvent);
                }
            }
        }
    }
};

Simulator::Simulator(const ProgramTables& tables) : state_(std::make_unique<State>(tables)) {}

Simulator::~Simulator()
{
    if (state_->m.cpu)
        z80ex_destroy(state_->m.cpu);
}

bool Simulator::load(std::span<const std::uint8_t> program, std::string& problem)
{
    if (program.empty()) {
        problem = "the program is empty";
        return false;
    }
    if (program.size() > MaxProgramSize) {
        problem = "the program is " + std::to_string(program.size()) + " bytes; at most " +
                  std::to_string(MaxProgramSize) + " fit between 9D95h and C000h, where the calculator stops executing";
        return false;
    }
    state_->program.assign(program.begin(), program.end());
    state_->loaded = true;
    state_->setUp();
    return true;
}

void Simulator::restart()
{
    if (state_->loaded)
        state_->setUp();
}

std::string Simulator::setVariable(std::string_view name, std::string_view value)
{
    std::string problem;
    std::optional<Preset> preset = readPreset(name, value, problem);
    if (!preset)
        return problem;
    auto& presets = state_->presets;
    std::erase_if(presets, [&](const Preset& p) { return p.name == preset->name; });
    presets.push_back(std::move(*preset));
    return {};
}

void Simulator::setTimeLimit(std::uint64_t totalTStates) { state_->timeLimit = totalTStates; }

Outcome Simulator::run(std::uint64_t maxTStates) { return state_->run(maxTStates, false); }
Outcome Simulator::step() { return state_->run(NoLimit, true); }
const Outcome& Simulator::outcome() const { return state_->outcome; }
std::uint64_t Simulator::tStates() const { return state_->m.tStates; }

void Simulator::setTrace(std::function<void(const TraceLine&)> trace) { state_->trace = std::move(trace); }

void Simulator::addBreakpoint(std::uint16_t address)
{
    if (!state_->breakpoints[address]) {
        state_->breakpoints[address] = true;
        ++state_->breakpointCount;
    }
    state_->fetchWindow = 0;
}

void Simulator::removeBreakpoint(std::uint16_t address)
{
    if (state_->breakpoints[address]) {
        state_->breakpoints[address] = false;
        --state_->breakpointCount;
    }
    if (state_->breakpointCount == 0)
        state_->fetchWindow = 0x4000;
}

void Simulator::clearBreakpoints()
{
    std::fill(state_->breakpoints.begin(), state_->breakpoints.end(), false);
    state_->breakpointCount = 0;
    state_->fetchWindow = 0x4000;
}

Registers Simulator::registers() const
{
    Registers r;
    const Machine& m = state_->m;
    if (!m.cpu)
        return r;
    r.af = m.reg(regAF); r.bc = m.reg(regBC); r.de = m.reg(regDE); r.hl = m.reg(regHL);
    r.af2 = m.reg(regAF_); r.bc2 = m.reg(regBC_); r.de2 = m.reg(regDE_); r.hl2 = m.reg(regHL_);
    r.ix = m.reg(regIX); r.iy = m.reg(regIY); r.sp = m.reg(regSP); r.pc = m.reg(regPC);
    r.i = static_cast<std::uint8_t>(m.reg(regI));
    r.r = static_cast<std::uint8_t>((m.reg(regR) & 0x7F) | (m.reg(regR7) & 0x80));
    r.interruptMode = static_cast<std::uint8_t>(m.reg(regIM));
    r.iff1 = m.reg(regIFF1) != 0;
    r.iff2 = m.reg(regIFF2) != 0;
    r.halted = z80ex_doing_halt(m.cpu) != 0;
    return r;
}

std::uint8_t Simulator::read(std::uint16_t address) const { return state_->m.memory[address]; }

std::pair<std::string, int> Simulator::instructionAt(std::uint16_t address) const
{
    auto [text, instruction] = state_->decode(address);
    return {text, instruction ? instruction->length() : 0};
}

const std::vector<Note>& Simulator::notes() const { return state_->notes; }

Screen Simulator::screen() const { return state_->m.lcd.screen(); }

std::vector<std::string> Simulator::homeText() const
{
    const Fonts& fonts = builtInFonts();
    std::vector<std::string> lines;
    for (int row = 0; row < TextRows; ++row) {
        std::string line;
        std::size_t kept = 0;
        for (int column = 0; column < TextColumns; ++column) {
            const std::uint8_t code = state_->m.homeText[static_cast<std::size_t>(row * TextColumns + column)];
            line += code == 0x20 ? std::string_view(" ") : fonts.text(code);
            if (code != 0x20)
                kept = line.size();
        }
        line.resize(kept);
        lines.push_back(std::move(line));
    }
    return lines;
}

void Simulator::pressKey(Key key)
{
    if (static_cast<std::size_t>(key) >= state_->m.keys.held.size())
        return;
    state_->m.keys.held[static_cast<std::size_t>(key)] = true;
    state_->m.keys.presses.push_back(key);
}

void Simulator::releaseKey(Key key)
{
    if (static_cast<std::size_t>(key) < state_->m.keys.held.size())
        state_->m.keys.held[static_cast<std::size_t>(key)] = false;
}

void Simulator::queueKey(Key key) { state_->m.keys.presses.push_back(key); }

std::size_t Simulator::queuedKeys() const { return state_->m.keys.presses.size(); }

} // namespace quorvel::simulator
