/*
 * Decides what each loaded address (LoadSite) is used for by following the instructions after the
 * load, then acts on that verdict. useOf and the smaller walks (copiedLength, storedToMemory,
 * graphicOf, printedAsString) each hand followingInstructions a callback that sees the step number
 * and instruction, returning true to keep following and false to stop. usePointers consumes the
 * loads not yet done. It queues addresses to decode in pending_, marks data targets in
 * dataReferenced_, and records handlers, code tables, copy ends, printed strings and graphics. It
 * returns whether it queued or claimed anything new, so a caller can tell whether another pass has
 * work.
 */
#include "analysis/analyser.h"

#include <algorithm>

namespace quorvel::analysis_detail {

Analyser::Use Analyser::useOf(const LoadSite& load) const
{
    // Set by a load that has no source register, no immediate operand and no index register, but
    // does have a destination. Later verdicts differ depending on whether the pointer was read
    // through first.
    bool readThrough = false;
    // Once the register has been pushed before any read-through, the walk only looks for what
    // becomes of the pushed word.
    bool pushed = false;
    // The verdict if the walk ends without a deciding instruction.
    Use use = Use::MaybeData;
    followingInstructions(load, [&](int step, const Instruction& instruction) {
        const InstructionFacts& facts = *instruction.facts;
        // Step 0 is the load itself.
        if (step == 0)
            return true;
        if (pushed) {
            // Pushed and then returned or jumped from: a return address.
            if (facts.action == Action::Pop || facts.flow == Flow::Call || facts.flow == Flow::RomCall) {
                // A pop or call after the push takes the word back off or hands it on, so it
                // counts as data.
                use = Use::Data;
                return false;
            }
            // The path ends with the word still pushed, so a ret lands on it: code.
            if (endsPath(facts)) {
                use = Use::Code;
                return false;
            }
        } else if (facts.action == Action::Push && facts.destination == load.reg && !readThrough) {
            pushed = true;
        } else if (facts.flow == Flow::ComputedJump) {
            // A computed jump with no index register goes through HL. For example, after ld ix,nn,
            // a jp (ix) gives Code, while a jp (hl) gives Data. A DE pointer that was read through
            // counts as jumped through, whatever register the jump uses.
            const Register through = facts.indexRegister == Register::None ? Register::HL : facts.indexRegister;
            if (through == load.reg || (load.reg == Register::DE && readThrough))
                use = readThrough ? Use::CodeTable : Use::Code;
            else
                use = Use::Data;
            return false;
        } else if (facts.action == Action::Load && facts.wordUse == WordUse::Memory && facts.source == load.reg) {
            // A word store of the register itself keeps the address in memory. Unread, it may be a
            // vector (MaybeCode); already read through, it is data.
            use = readThrough ? Use::Data : Use::MaybeCode;
            return false;
        } else if (facts.action == Action::Load && facts.source == Register::None &&
                   facts.operand == OperandKind::None && facts.indexRegister == Register::None &&
                   facts.destination != Register::None) {
            // The walk goes on; only later instructions decide.
            readThrough = true;
        } else if (facts.action == Action::BlockCopy) {
            // ldir/lddr: what it points at is copied elsewhere, to run there or be read there.
            use = readThrough ? Use::Data : Use::MaybeData;
            return false;
        } else if (facts.flow == Flow::Call && facts.operand == OperandKind::Word &&
                   instruction.operand == platform::PushErrorHandler && load.reg == Register::HL && !readThrough) {
            // Installed as the error handler: the OS jumps there.
            use = Use::Code;
            return false;
        } else if (facts.flow == Flow::Call || facts.flow == Flow::RomCall) {
            // Handed to a routine: what routines take is data.
            use = Use::Data;
            return false;
        } else if (endsPath(facts)) {
            // Leaves the default MaybeData.
            return false;
        }
        return true;
    });
    return use;
}

// Counts consecutive two-byte words from offset, stopping at the first word that is claimed,
// points outside, points back into the words counted so far, or cannot start code. Example: words
// at 100 and 102 qualify, but the word at 104 points to 102, so the count is 2.
std::uint32_t Analyser::codeTableLength(std::uint32_t offset) const
{
    std::uint32_t count = 0;
    // at + 2 <= size_ keeps the whole word inside the image.
    for (std::uint32_t at = offset; at + 2 <= size_; at += 2, ++count) {
        if (claim_[at] != Free || claim_[at + 1] != Free)
            break;
        const std::optional<std::uint32_t> target = inside(word(at), false);
        if (!target || (*target >= offset && *target < at + 2) || !canStartCode(*target))
            break;
    }
    return count;
}

std::uint32_t Analyser::pointerTableLength(std::uint32_t offset, std::uint32_t end) const
{
    std::uint32_t count = 0;
    // Same walk as codeTableLength, bounded by end instead of size_, and with no test that targets
    // can start code.
    for (std::uint32_t at = offset; at + 2 <= end; at += 2, ++count) {
        if (claim_[at] != Free || claim_[at + 1] != Free)
            break;
        const std::optional<std::uint32_t> target = inside(word(at));
        if (!target || (*target >= offset && *target < at + 2))
            break;
    }
    return count;
}

bool Analyser::canStartCode(std::uint32_t offset) const
{
    if (offset >= size_)
        return false;
    // Code already found there always qualifies, even though it is no longer Free.
    if (claim_[offset] == CodeStart)
        return true;
    // A string up to its 0 that decodes ("2:Invert") is the text of a record, not a routine.
    return claim_[offset] == Free && decode(offset).has_value() && !isString(offset);
}

void Analyser::codeTable(std::uint32_t offset, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t at = offset + 2 * i;
        // Claims the word as data and queues its target for decoding.
        addWord(at);
        pending_.push_back(*inside(word(at)));
    }
}

std::uint32_t Analyser::copiedLength(const LoadSite& load) const
{
    // Only HL is followed, as the source pointer of a block copy.
    if (load.reg != Register::HL)
        return 0;
    std::optional<std::uint16_t> count;
    std::uint32_t length = 0;
    followingInstructions(load, [&](int step, const Instruction& instruction) {
        const InstructionFacts& facts = *instruction.facts;
        // Keeps the last ld bc,nn seen. Example: ld hl,X / ld bc,20 / ld de,Y / ldir gives 20.
        if (step > 0 && facts.action == Action::Load && facts.destination == Register::BC &&
            facts.operand == OperandKind::Word)
            count = instruction.operand;
        else if (step > 0 && (facts.destination == Register::HL || facts.destination == Register::BC))
            return false;
        else if (facts.action == Action::BlockCopy) {
            // A block copy with no ld bc,nn before it gives 0, so no data end is marked.
            length = count.value_or(0);
            return false;
        }
        // Stops at any branch, call or path end, so only straight-line code counts.
        return !endsPath(facts) && facts.flow == Flow::Next;
    });
    return length;
}

bool Analyser::storedToMemory(const LoadSite& load) const
{
    Register high = Register::None;
    Register low = Register::None;
    switch (load.reg) {
    // The halves let a pair stored one byte at a time count. Other registers such as IX have no
    // halves, so only the whole-word store is seen.
    case Register::HL: high = Register::H; low = Register::L; break;
    case Register::DE: high = Register::D; low = Register::E; break;
    case Register::BC: high = Register::B; low = Register::C; break;
    default: break;
    }
    bool stored = false;
    followingInstructions(load, [&](int step, const Instruction& instruction) {
        const InstructionFacts& facts = *instruction.facts;
        if (step > 0 && facts.action == Action::Load) {
            // ld (nn),hl, or a half at a time: ld (hl),e
            stored = (facts.wordUse == WordUse::Memory && facts.source == load.reg) ||
                     (facts.destination == Register::None && facts.source != Register::None &&
                      (facts.source == high || facts.source == low));
            // Stops at the first store, or as soon as the register is given a new value.
            if (stored || facts.destination == load.reg)
                return false;
        }
        return facts.flow == Flow::Next;
    });
    return stored;
}

std::optional<Analyser::Graphic> Analyser::graphicOf(const LoadSite& load) const
{
    std::optional<std::uint16_t> bc;
    std::optional<std::uint16_t> de;
    std::optional<std::uint8_t> b;
    std::optional<std::uint8_t> c;
    std::optional<Graphic> graphic;
    followingInstructions(load, [&](int step, const Instruction& instruction) {
        const InstructionFacts& facts = *instruction.facts;
        // Two shapes are recognised. The first is HL with ld bc,length and ld de,screen buffer,
        // then a block copy. The second is IX with ld b,count (and ld c,2 for two-byte rows), then
        // a call.
        if (step > 0 && facts.action == Action::Load && facts.operand == OperandKind::Word &&
            facts.wordUse == WordUse::Value) {
            if (facts.destination == Register::BC)
                bc = instruction.operand;
            else if (facts.destination == Register::DE)
                de = instruction.operand;
            else if (facts.destination == load.reg)
                return false;
        } else if (step > 0 && facts.action == Action::Load && facts.operand == OperandKind::Byte) {
            if (facts.destination == Register::B)
                b = static_cast<std::uint8_t>(instruction.operand);
            else if (facts.destination == Register::C)
                c = static_cast<std::uint8_t>(instruction.operand);
        } else if (facts.action == Action::BlockCopy) {
            // The copy counts as a graphic only if DE was loaded with one of the ScreenBuffers
            // addresses.
            const bool toScreen = de && std::find(std::begin(ScreenBuffers), std::end(ScreenBuffers), *de) !=
                                            std::end(ScreenBuffers);
            if (load.reg == Register::HL && toScreen && bc && *bc > 0 && load.target + *bc <= size_)
                graphic = Graphic{load.target, *bc, ScreenRowBytes};
            return false;
        } else if (step > 0 && (facts.flow == Flow::Call || facts.flow == Flow::RomCall)) {
            // Example: b = 8 and c = 2 give 16 bytes, 2 bytes wide. Any other c, or none, gives
            // width 1.
            const std::uint16_t width = c == 2 ? 2 : 1;
            // The graphic must fit inside the image: target plus length no more than size_.
            if (load.reg == Register::IX && b && *b > 0 && load.target + std::uint32_t{*b} * width <= size_)
                graphic = Graphic{load.target, std::uint32_t{*b} * width, width};
            return false;
        }
        return !endsPath(facts) &&
               (facts.flow == Flow::Next || facts.flow == Flow::Call || facts.flow == Flow::RomCall);
    });
    return graphic;
}

bool Analyser::printedAsString(const LoadSite& load) const
{
    // Only HL is checked as a string argument.
    if (load.reg != Register::HL)
        return false;
    bool printed = false;
    followingInstructions(load, [&](int step, const Instruction& instruction) {
        const InstructionFacts& facts = *instruction.facts;
        // The first ROM call after the load decides, whether or not it is one of the
        // StringPrinters.
        if (step > 0 && facts.flow == Flow::RomCall) {
            printed = std::find(std::begin(StringPrinters), std::end(StringPrinters), instruction.operand) !=
                      std::end(StringPrinters);
            return false;
        }
        // Stops if HL is overwritten or control leaves the straight line.
        return step == 0 || (facts.destination != Register::HL && facts.flow == Flow::Next);
    });
    return printed;
}

bool Analyser::writtenAsJump(const LoadSite& load) const
{
    if (!storedToMemory(load))
        return false;
    return std::any_of(jumpWrites_.begin(), jumpWrites_.end(), [&](std::uint32_t write) {
        // Distance either side of the load. Example: a write at 0x11C and a load at 0x120 are 4
        // apart, which is enough when JumpWriteReach is at least 4.
        return (write < load.offset ? load.offset - write : write - load.offset) <= JumpWriteReach;
    });
}

bool Analyser::usePointers()
{
    bool found = false;
    for (std::size_t i = 0; i < loads_.size(); ++i) {
        LoadSite& load = loads_[i];
        // Each load is handled once. Loads added later are picked up by a later call.
        if (load.done)
            continue;
        load.done = true;
        const std::uint32_t target = load.target;
        // An address stored beside a jp opcode is a jump written as
        // data: its target runs, whatever it holds.
        if (writtenAsJump(load)) {
            // The target is queued only while still unclaimed and decodable. The load is skipped
            // either way.
            if (claim_[target] == Free && decode(target)) {
                pending_.push_back(target);
                // Recorded as a handler as well as queued.
                result_.handlers.push_back(target);
                found = true;
            }
            continue;
        }
        const Use use = useOf(load);
        switch (use) {
        case Use::Code:
            // A table of jp instructions that the code jumps into.
            if (const std::uint32_t jumps = jumpRun(target); jumps >= MinJumpTable) {
                for (std::uint32_t j = 0; j < jumps; ++j)
                    pending_.push_back(target + 3 * j);
                found = true;
            } else if (claim_[target] == Free && cleanCode(target, true, 1, true)) {
                pending_.push_back(target);
                found = true;
            }
            break;
        case Use::CodeTable:
            // Unlike tablesAfterJump_, a single entry is enough here.
            if (const std::uint32_t count = codeTableLength(target); count > 0) {
                codeTable(target, count);
                found = true;
            }
            break;
        case Use::MaybeCode:
        case Use::MaybeData:
            // Already known code needs nothing more.
            if (claim_[target] == CodeStart)
                break;
            // Code copied elsewhere to run, or installed as a vector, is
            // reached through its address like data: what it holds decides.
            if (claim_[target] == Free && textAt(target, size_) == 0 && pointerTableLength(target, size_) < MinPointerTable &&
                cleanCode(target, true)) {
                pending_.push_back(target);
                // Only an address stored as a word (MaybeCode) is also listed as a handler.
                if (use == Use::MaybeCode)
                    result_.handlers.push_back(target);
                found = true;
                break;
            }
            dataReferenced_[target] = true;
            break;
        case Use::Data:
            dataReferenced_[target] = true;
            break;
        }
        // Also true for a target marked data on an earlier pass. Each data load adds its own copy
        // length, print use and graphic.
        if (dataReferenced_[target]) {
            // A copy length marks where the data ends, but only when that end lies strictly inside
            // the image.
            if (const std::uint32_t length = copiedLength(load); length > 0 && target + length < size_)
                dataEnds_[target + length] = true;
            printed_[target] = printed_[target] || printedAsString(load);
            if (const std::optional<Graphic> graphic = graphicOf(load))
                graphics_.push_back(*graphic);
        }
    }
    // Tables found straight after jumps need at least MinJumpTable entries. The list is emptied
    // once it has been tried.
    for (const std::uint32_t offset : tablesAfterJump_) {
        if (const std::uint32_t count = codeTableLength(offset); count >= MinJumpTable) {
            codeTable(offset, count);
            found = true;
        }
    }
    tablesAfterJump_.clear();
    return found;
}

} // namespace quorvel::analysis_detail
