/*
 * Follows the program's control flow from queued entries, claiming each instruction's bytes as
 * code and recording what the later passes need. follow takes offsets off pending_ last in, first
 * out, and walks each path with addCode and visit until the path ends or meets a claimed byte,
 * leaving a note where it cannot go on. visit queues branch and call targets, marks labels, and
 * keeps lists of tables after jp (hl), stores of the jp opcode and word loads. When a call reaches
 * a routine that takes its return address off the stack and reads through it, popsReturnAddress,
 * inlineLength and inlineData decide what data follows the call and where the flow resumes.
 */
#include "analysis/analyser.h"

#include <cstdio>

namespace quorvel::analysis_detail {

void Analyser::addCode(std::uint32_t offset, const Instruction& instruction)
{
    // The first byte is CodeStart and the rest CodeBody, so an entry into the middle of an
    // instruction can be told from one at its start.
    claim_[offset] = CodeStart;
    for (std::uint32_t i = 1; i < instruction.length(); ++i)
        claim_[offset + i] = CodeBody;
    Piece piece;
    piece.offset = offset;
    piece.length = instruction.length();
    piece.kind = PieceKind::Code;
    piece.row = static_cast<std::int16_t>(instruction.row);
    piece.operand = instruction.operand;
    pieces_.push_back(piece);
}

std::uint32_t Analyser::codeStartBefore(std::uint32_t offset) const
{
    // A start byte is never CodeBody, so the walk stops at the instruction's first byte.
    while (offset > 0 && claim_[offset] == CodeBody)
        --offset;
    return offset;
}

bool Analyser::endsPath(const InstructionFacts& facts)
{
    // An unconditional ret or jump, and any computed jump such as jp (hl), ends a path;
    // conditional ones and calls fall through to the next instruction.
    return (facts.flow == Flow::Return || facts.flow == Flow::Jump) ? !facts.conditional
                                                                    : facts.flow == Flow::ComputedJump;
}

bool Analyser::popsReturnAddress(std::uint32_t offset) const
{
    if (offset >= size_)
        return false;
    std::optional<Instruction> instruction = decode(offset);
    if (!instruction)
        return false;
    const InstructionFacts& first = *instruction->facts;
    Register taken = Register::HL;
    // The routine must begin by taking its return address: a pop into a pair other than AF, or ex
    // (sp),hl, which leaves it in HL.
    if (first.action == Action::Pop && first.destination != Register::AF)
        taken = first.destination;
    else if (first.action != Action::ExchangeStack)
        return false;
    // A routine that pops its return address only to reach the arguments
    // under it pushes it back, unread, before it returns; one that reads
    // through it first pushes back where the data after the call ends.
    bool readThrough = false;
    std::uint32_t at = offset + first.length;
    // At most UseWindow instructions are read; an instruction that does not decode rules the
    // routine out.
    for (int step = 0; step < UseWindow && at < size_; ++step) {
        instruction = decode(at);
        if (!instruction)
            return false;
        const InstructionFacts& facts = *instruction->facts;
        if ((facts.action == Action::Push && facts.destination == taken) || facts.action == Action::ExchangeStack)
            return readThrough;
        // Read through: an index displacement, a load through (hl), or
        // handed in HL to a routine (the program's own or the OS's
        // printer), which is how routines take a pointer.
        if ((facts.operand == OperandKind::Displacement && facts.indexRegister == taken) ||
            (taken == Register::HL && facts.action == Action::Load && facts.source == Register::None &&
             facts.operand == OperandKind::None && facts.indexRegister == Register::None) ||
            facts.flow == Flow::RomCall || (taken == Register::HL && facts.flow == Flow::Call))
            readThrough = true;
        // Ending the path without putting the address back means the routine does not return to it
        // as it was, so data is taken to follow the call; so is running out of the window.
        if (endsPath(facts))
            return true;
        at += facts.length;
    }
    return true;
}

// Counts how many bytes the routine moves its return address on, when each change is an inc or an
// add of BC or DE loaded with a constant; nullopt when that cannot be told. For pop hl / inc hl /
// inc hl / jp (hl) it is 2.
std::optional<std::uint32_t> Analyser::inlineLength(std::uint32_t offset) const
{
    std::optional<Instruction> instruction = offset < size_ ? decode(offset) : std::nullopt;
    if (!instruction)
        return std::nullopt;
    Register taken = Register::HL;
    if (instruction->facts->action == Action::Pop)
        taken = instruction->facts->destination;
    else if (instruction->facts->action != Action::ExchangeStack)
        return std::nullopt;
    std::optional<std::uint16_t> bc;
    std::optional<std::uint16_t> de;
    std::uint32_t moved = 0;
    bool pushed = false;
    std::uint32_t at = offset + instruction->length();
    for (int step = 0; step < InlineRoutineWindow && at < size_; ++step) {
        instruction = decode(at);
        if (!instruction)
            return std::nullopt;
        const InstructionFacts& facts = *instruction->facts;
        if (pushed)
            return facts.flow == Flow::Return && !facts.conditional && moved > 0 ? std::optional(moved) : std::nullopt;
        // A jump through the register holding the moved address goes on past the data; a jump
        // through another register, or without any move, leaves the length unknown.
        if (facts.flow == Flow::ComputedJump) {
            const Register through = facts.indexRegister == Register::None ? Register::HL : facts.indexRegister;
            return through == taken && moved > 0 ? std::optional(moved) : std::nullopt;
        }
        // Any other jump or ret before that leaves the length unknown.
        if (facts.flow != Flow::Next && facts.flow != Flow::Call && facts.flow != Flow::RomCall)
            return std::nullopt;
        // Handed in HL to a routine (_PutS leaves HL at the string's 0): how
        // far it moves is the routine's to say.
        if (taken == Register::HL && facts.flow != Flow::Next)
            return std::nullopt;
        // Constant word loads into BC or DE are remembered for a later add to the taken register:
        // ld de,5 then add hl,de moves it on 5.
        if (facts.action == Action::Load && facts.operand == OperandKind::Word && facts.wordUse == WordUse::Value) {
            if (facts.destination == Register::BC)
                bc = instruction->operand;
            else if (facts.destination == Register::DE)
                de = instruction->operand;
        }
        if (facts.destination == taken) {
            if (facts.action == Action::Increment)
                ++moved;
            else if (facts.action == Action::Add && facts.source == Register::DE && de)
                moved += *de;
            else if (facts.action == Action::Add && facts.source == Register::BC && bc)
                moved += *bc;
            else
                return std::nullopt; // written some other way: only running it would tell
        } else if (facts.action == Action::Push && facts.destination == taken) {
            pushed = true;
        }
        at += facts.length;
    }
    return std::nullopt;
}

// Claims the data after a call to such a routine and returns where the flow resumes, or nullopt to
// end the path there. Text ending in 0 is tried first, then the length inlineLength gave, then a
// run of address words.
std::optional<std::uint32_t> Analyser::inlineData(std::uint32_t at, std::optional<std::uint32_t> length)
{
    // The routine reads what follows the call: printable characters up
    // to a 0 are its text, however few letters ("1:", "> ").
    std::uint32_t stop = at;
    while (stop < size_ && stop - at < MaxText && claim_[stop] == Free && isPrintable(byte(stop)))
        ++stop;
    // Needs at least one printable byte, with its 0 inside the program and still free.
    if (stop > at && stop < size_ && claim_[stop] == Free && byte(stop) == 0) {
        addData(at, stop + 1 - at, PieceKind::Text, true);
        return stop + 1;
    }
    // As many bytes as the routine moves its return address on: words, or
    // bytes where they do not pair.
    if (length && *length <= MaxInlineData && at + *length <= size_ && allFree(at, at + *length)) {
        for (std::uint32_t i = 0; i < *length;) {
            if (*length % 2 == 0) {
                addWord(at + i);
                if (const std::optional<std::uint32_t> data = inside(word(at + i), false))
                    dataReferenced_[*data] = true;
                i += 2;
            } else {
                addData(at + i, 1, PieceKind::Bytes);
                ++i;
            }
        }
        return at + *length;
    }
    // Arguments: addresses inside the program, a byte (a count) between them.
    std::uint32_t end = at;
    std::uint32_t words = 0;
    const auto pointer = [this](std::uint32_t offset) {
        return offset + 2 <= size_ && claim_[offset] == Free && claim_[offset + 1] == Free &&
               inside(word(offset), false).has_value();
    };
    // A single byte is taken only after a word and before another: word, byte, word spans 5 bytes,
    // while a byte after the last word is left out.
    while (true) {
        if (pointer(end)) {
            end += 2;
            ++words;
        } else if (words > 0 && end < size_ && claim_[end] == Free && pointer(end + 1)) {
            end += 1;
        } else {
            break;
        }
    }
    // Without a single address the data's form is unknown, so the path stops.
    if (words == 0)
        return std::nullopt;
    for (std::uint32_t offset = at; offset < end;) {
        if (pointer(offset)) {
            addWord(offset);
            dataReferenced_[*inside(word(offset), false)] = true;
            offset += 2;
        } else {
            addData(offset, 1, PieceKind::Bytes);
            offset += 1;
        }
    }
    return end;
}

void Analyser::follow()
{
    // pending_ is a stack: the entry queued last, such as a branch target from visit, is walked
    // next, depth first.
    while (!pending_.empty()) {
        std::uint32_t offset = pending_.back();
        pending_.pop_back();
        while (offset < size_) {
            const Claim claim = static_cast<Claim>(claim_[offset]);
            // An instruction already read means this path has joined one taken before.
            if (claim == CodeStart)
                break;
            if (claim == CodeBody) {
                // Entering inside an instruction is noted with the offset into it, and the path
                // stops.
                const std::uint32_t start = codeStartBefore(offset);
                note(start, "the flow also enters at " + addressLabel(start) + "+" + std::to_string(offset - start));
                break;
            }
            if (claim == Data)
                break;
            const std::optional<Instruction> instruction = decode(offset);
            if (!instruction) {
                note(offset, "the flow reaches here, but no instruction starts with " + hexByteDigits(byte(offset)) + "h");
                break;
            }
            // Byte 0 is known to be free; the others must be too, or the note names the data byte
            // or the start of the other instruction it would overlap.
            std::uint32_t clash = 0;
            for (std::uint32_t i = 1; i < instruction->length() && clash == 0; ++i)
                if (claim_[offset + i] != Free)
                    clash = offset + i;
            if (clash != 0) {
                const std::uint32_t other = claim_[clash] == Data ? clash : codeStartBefore(clash);
                note(offset, "the flow reaches here, but the instruction there would overlap " + addressLabel(other));
                break;
            }
            // The instruction is claimed before visit, so a jump to itself counts as code already
            // read and is not queued again.
            addCode(offset, *instruction);
            const InstructionFacts& facts = *instruction->facts;
            const std::uint32_t next = offset + facts.length;
            visit(offset, *instruction);
            if (endsPath(facts))
                break;
            if (isBJump(facts, instruction->operand)) {
                // B_JUMP: the entry point's word follows, and the OS does not come back.
                if (next + 2 <= size_ && allFree(next, next + 2))
                    addWord(next);
                break;
            }
            if (facts.flow == Flow::Call && facts.wordUse == WordUse::Target) {
                const std::optional<std::uint32_t> target = inside(instruction->operand, false);
                // A call to a routine in the program that reads past its return address resumes
                // the flow after the inline data, not at the next instruction.
                if (target && popsReturnAddress(*target)) {
                    const std::optional<std::uint32_t> after = inlineData(next, inlineLength(*target));
                    if (!after)
                        break;
                    offset = *after;
                    continue;
                }
            }
            offset = next;
        }
    }
}

void Analyser::visit(std::uint32_t offset, const Instruction& instruction)
{
    const InstructionFacts& facts = *instruction.facts;
    if (facts.flow == Flow::ComputedJump) {
        // The bytes after a computed jump may be a table it indexes; only offsets inside the
        // program are kept.
        if (offset + facts.length < size_)
            tablesAfterJump_.push_back(offset + facts.length);
        return;
    }
    if (facts.flow == Flow::Jump || facts.flow == Flow::Call) {
        const std::optional<std::uint16_t> address = instruction.target(addressOf(offset));
        // Without a fixed target address there is nothing to queue.
        if (!address)
            return;
        if (const std::optional<std::uint32_t> target = inside(*address)) {
            referenced_[*target] = true;
            // Code already read, and the next instruction, which the flow
            // reads anyway, need no entry of their own.
            if (*target < size_ && claim_[*target] != CodeStart && !(facts.conditional && *target == offset + facts.length))
                pending_.push_back(*target);
        }
        return;
    }
    // "ld (hl),0C3h", "ld a,0C3h": the opcode of jp stored, the first
    // byte of a jump written into a RAM vector.
    if (facts.action == Action::Load && facts.operand == OperandKind::Byte && instruction.operand == JpOpcode)
        jumpWrites_.push_back(offset);
    // Word operands: an address used as memory marks its target as data, and one loaded as a value
    // is kept in loads_ with the register it went to.
    if (facts.operand != OperandKind::Word)
        return;
    const std::optional<std::uint32_t> target = inside(instruction.operand);
    if (!target)
        return;
    referenced_[*target] = true;
    // The end offset can carry a label but has no byte to mark.
    if (*target >= size_)
        return;
    if (facts.wordUse == WordUse::Memory)
        dataReferenced_[*target] = true;
    else if (facts.wordUse == WordUse::Value)
        loads_.push_back({offset, *target, facts.destination});
}

} // namespace quorvel::analysis_detail
