#include "analysis/analysis.h"

#include "core/platform.h"
#include "core/text.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <optional>

namespace quorvel {

namespace {

using platform::LoadAddress;

std::string addressLabel(std::uint32_t offset)
{
    char text[8];
    std::snprintf(text, sizeof text, "L%04X", static_cast<unsigned>(addressOf(offset)));
    return text;
}

bool isLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool isPrintable(std::uint8_t b) { return b >= 0x20 && b <= 0x7E; }

// A run of one byte this long, of 00h or FFh, is reserved space rather than code.
constexpr std::uint32_t MinFill = 8;
// Text needs this many characters, and this many letters among them.
constexpr std::uint32_t MinText = 4;
constexpr std::uint32_t MinLetters = 3;
// Text without a 0 after it needs more: four printable bytes in a row are
// as often a short table or an instruction's operands.
constexpr std::uint32_t MinUnendedText = MinText + 2;
// Likely code stops at this many letter (or blank) bytes in a row: that is a
// word written in the middle of it, not instructions.
constexpr int MaxLettersInCode = 8;
// A table of jumps or of routine addresses needs this many entries: one word
// or one jp alone is as likely chance.
constexpr std::uint32_t MinJumpTable = 2;
// A table of pointers to data, read where nothing tells how long it is.
constexpr std::uint32_t MinPointerTable = 2;
// MirageOS: ret, db 1, the 15x15 icon (30 bytes), then a description of at
// most this many characters and its 0.
constexpr std::uint32_t MirageIconEnd = 32;
constexpr std::uint32_t MaxMirageDescription = 64;
// Text holds this many different characters: a run of one or two values
// repeated ("dddd", a table of equal speeds) is numbers, not words.
constexpr std::uint32_t MinDistinct = 3;
// Longer text is read in pieces this long.
constexpr std::uint32_t MaxText = 1024;
// How far a stretch of likely code is read before it must have ended its path.
constexpr std::uint32_t MaxCandidate = 2048;
// Likely code needs this many instructions (a call counting twice).
constexpr int MinCandidate = 3;
// How many jumps deep likely code is followed to check where they land.
constexpr int MaxJumpDepth = 2;
// How many instructions after a pointer is loaded are searched for its use.
constexpr int UseWindow = 16;
// The opcode of jp nn, which code writes in front of an address to install a
// handler in a RAM vector.
constexpr std::uint16_t JpOpcode = 0xC3;
// How far apart, in bytes, the code that stores a jp opcode and the load of
// the address stored after it may stand: the few instructions that write the
// three bytes of one vector ("ld (hl),0C3h / inc hl / ld (hl),e / inc hl /
// ld (hl),d", or "ld a,0C3h / ld (v),a / ld hl,h / ld (v+1),hl").
constexpr std::uint32_t JumpWriteReach = 12;

class Analyser {
public:
    Analyser(std::string_view digits, const CommandSet& commands, const Marks& marks)
        : digits_(digits), commands_(commands), marks_(marks)
    {
        result_.size = static_cast<std::uint32_t>(digits.size() / 2);
        size_ = result_.size;
        result_.bytes.resize(size_);
        for (std::uint32_t i = 0; i < size_; ++i)
            result_.bytes[i] = hexByte(digits.substr(2 * i, 2));
        claim_.assign(size_, Free);
        referenced_.assign(size_ + 1, false);
        dataReferenced_.assign(size_ + 1, false);
        dataEnds_.assign(size_ + 1, false);
        linkedRecord_.assign(size_ + 1, false);
        failed_.assign(size_, false);
        // About one piece for every two bytes; more only in code of one-byte instructions.
        pieces_.reserve(size_ / 2 + 64);
    }

    Analysis run()
    {
        applyMarks();
        if (size_ > 0 && claim_[0] == Free)
            readShellHeader();
        if (size_ > 0)
            pending_.push_back(0);
        follow();
        for (;;) {
            bool more = usePointers();
            follow();
            more = scanGaps() || more;
            follow();
            if (!more)
                break;
        }
        finish();
        return std::move(result_);
    }

private:
    enum Claim : std::uint8_t { Free, CodeStart, CodeBody, Data };

    struct LoadSite {
        std::uint32_t offset; // of the load instruction
        std::uint32_t target;
        Register reg;
        bool done = false;
    };

    std::uint8_t byte(std::uint32_t offset) const { return result_.bytes[offset]; }
    std::uint16_t word(std::uint32_t offset) const
    {
        return static_cast<std::uint16_t>(byte(offset) | byte(offset + 1) << 8);
    }

    std::optional<std::uint32_t> inside(std::uint32_t address, bool endIncluded = true) const
    {
        if (address < LoadAddress)
            return std::nullopt;
        const std::uint32_t offset = address - LoadAddress;
        if (offset > size_ || (!endIncluded && offset == size_))
            return std::nullopt;
        return offset;
    }

    std::optional<Instruction> decode(std::uint32_t offset) const { return commands_.decodeAt(digits_, offset); }

    // Repeats are dropped when the analysis is finished.
    void note(std::uint32_t offset, std::string text) { result_.notes.emplace_back(offset, std::move(text)); }

    void addData(std::uint32_t offset, std::uint32_t length, PieceKind kind, bool zeroEnded = false,
                 std::uint16_t value = 0)
    {
        for (std::uint32_t i = 0; i < length; ++i)
            claim_[offset + i] = Data;
        addPieces(offset, length, kind, zeroEnded, value);
    }

    void addPieces(std::uint32_t offset, std::uint32_t length, PieceKind kind, bool zeroEnded = false,
                   std::uint16_t value = 0)
    {
        while (length > 0) {
            const std::uint32_t part = std::min(length, Analysis::LongestPiece);
            Piece piece;
            piece.offset = offset;
            piece.length = static_cast<std::uint16_t>(part);
            piece.kind = kind;
            piece.zeroEnded = zeroEnded && part == length;
            piece.operand = value;
            pieces_.push_back(piece);
            offset += part;
            length -= part;
        }
    }

    void addWord(std::uint32_t offset)
    {
        const std::uint16_t value = word(offset);
        addData(offset, 2, PieceKind::Word, false, value);
        if (const std::optional<std::uint32_t> target = inside(value))
            referenced_[*target] = true;
    }

    // Runs of one byte in a stretch the user marked as fill; other bytes as bytes.
    void addFill(std::uint32_t offset, std::uint32_t end)
    {
        while (offset < end) {
            std::uint32_t stop = offset + 1;
            while (stop < end && byte(stop) == byte(offset))
                ++stop;
            addData(offset, stop - offset, stop - offset >= 2 ? PieceKind::Fill : PieceKind::Bytes);
            offset = stop;
        }
    }

    void applyMarks()
    {
        for (const Mark& mark : marks_.marks) {
            if (mark.offset >= size_ || mark.length == 0)
                continue;
            const std::uint32_t end = std::min<std::uint64_t>(size_, std::uint64_t{mark.offset} + mark.length);
            // Marks do not overlap; one that would is left out rather than
            // let two pieces hold one byte.
            if (mark.kind != MarkKind::Code &&
                std::any_of(claim_.begin() + mark.offset, claim_.begin() + end, [](std::uint8_t c) { return c != Free; }))
                continue;
            switch (mark.kind) {
            case MarkKind::Code:
                pending_.push_back(mark.offset);
                break;
            case MarkKind::Bytes:
                addData(mark.offset, end - mark.offset, PieceKind::Bytes);
                break;
            case MarkKind::Words: {
                std::uint32_t at = mark.offset;
                for (; at + 2 <= end; at += 2)
                    addWord(at);
                if (at < end)
                    addData(at, end - at, PieceKind::Bytes);
                break;
            }
            case MarkKind::Text: {
                const bool zero = byte(end - 1) == 0;
                addData(mark.offset, end - mark.offset, PieceKind::Text, zero);
                break;
            }
            case MarkKind::Fill:
                addFill(mark.offset, end);
                break;
            }
        }
    }

    // Reading a piece of the header as data the shell uses: words pointing
    // into the program, its description, the icon's bytes.
    void headerData(std::uint32_t begin, std::uint32_t end)
    {
        for (std::uint32_t at = begin; at < end;) {
            if (claim_[at] != Free) {
                ++at;
                continue;
            }
            const std::uint32_t text = textAt(at, end);
            if (text > 0) {
                addData(at, text, PieceKind::Text, byte(at + text - 1) == 0);
                at += text;
                continue;
            }
            std::uint32_t stop = at + 1;
            while (stop < end && claim_[stop] == Free && textAt(stop, end) == 0)
                ++stop;
            addData(at, stop - at, PieceKind::Bytes);
            at = stop;
        }
    }

    bool allFree(std::uint32_t begin, std::uint32_t end) const
    {
        return std::all_of(claim_.begin() + begin, claim_.begin() + end, [](std::uint8_t c) { return c == Free; });
    }

    void readShellHeader()
    {
        // Ion: ret / jr nc,start / db "description",0 / start:
        // DoorsCS: xor d / ret / jr start / dw description,... / start:
        std::uint32_t at = 0;
        Shell shell = Shell::Ion;
        if (size_ >= 4 && byte(0) == 0xAA && byte(1) == 0xC9) {
            shell = Shell::DoorsCS;
            at = 1;
        }
        if (size_ >= at + 3 && byte(at) == 0xC9 && (byte(at + 1) == 0x30 || byte(at + 1) == 0x18)) {
            const std::uint32_t jr = at + 1;
            const std::uint32_t start = jr + 2 + static_cast<std::uint32_t>(static_cast<std::int8_t>(byte(jr + 1)));
            // The user's marks come first: a header they cover in part is not read.
            if (byte(jr + 1) < 0x80 && start <= size_ && allFree(0, start)) {
                for (std::uint32_t i = 0; i <= jr;) {
                    const std::optional<Instruction> instruction = decode(i);
                    if (!instruction)
                        return;
                    addCode(i, *instruction);
                    i += instruction->length();
                }
                referenced_[start] = true;
                if (shell == Shell::DoorsCS) {
                    // dw description, db 7,0, dw icon, dw associated library: the words point into the program.
                    for (std::uint32_t w = jr + 2; w + 2 <= start; w += 2) {
                        const std::uint16_t value = word(w);
                        if (inside(value)) {
                            addWord(w);
                            if (*inside(value) < size_)
                                dataReferenced_[*inside(value)] = true;
                        }
                    }
                }
                headerData(jr + 2, start);
                result_.shell = shell;
                result_.shellEntry = start;
                if (start < size_)
                    pending_.push_back(start);
                return;
            }
        }
        // MirageOS: ret / db 1 / 15x15 icon (30 bytes) / db "description",0 / start:
        if (size_ >= 34 && byte(0) == 0xC9 && byte(1) == 0x01) {
            std::uint32_t end = MirageIconEnd;
            while (end < size_ && end < MirageIconEnd + MaxMirageDescription && isPrintable(byte(end)))
                ++end;
            if (end < size_ && byte(end) == 0 && allFree(0, end + 1)) {
                addCode(0, *decode(0));
                addData(1, MirageIconEnd - 1, PieceKind::Bytes);
                headerData(32, end + 1);
                result_.shell = Shell::MirageOS;
                result_.shellEntry = end + 1;
                referenced_[end + 1] = true;
                if (end + 1 < size_)
                    pending_.push_back(end + 1);
            }
        }
    }

    void addCode(std::uint32_t offset, const Instruction& instruction)
    {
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

    // The start of the code piece covering a CodeBody byte.
    std::uint32_t codeStartBefore(std::uint32_t offset) const
    {
        while (offset > 0 && claim_[offset] == CodeBody)
            --offset;
        return offset;
    }

    static bool endsPath(const InstructionFacts& facts)
    {
        return (facts.flow == Flow::Return || facts.flow == Flow::Jump) ? !facts.conditional
                                                                        : facts.flow == Flow::ComputedJump;
    }

    // Whether the routine at offset takes its return address off the stack
    // first thing: what follows a call to it is data it reads.
    bool popsReturnAddress(std::uint32_t offset) const
    {
        if (offset >= size_)
            return false;
        std::optional<Instruction> instruction = decode(offset);
        if (!instruction)
            return false;
        const InstructionFacts& first = *instruction->facts;
        Register taken = Register::HL;
        if (first.action == Action::Pop && first.destination != Register::AF)
            taken = first.destination;
        else if (first.action != Action::ExchangeStack)
            return false;
        // A routine that pops its return address only to reach the arguments
        // under it pushes it back, unread, before it returns; one that reads
        // through it first pushes back where the data after the call ends.
        bool readThrough = false;
        std::uint32_t at = offset + first.length;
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
            if (endsPath(facts))
                return true;
            at += facts.length;
        }
        return true;
    }

    // The inline data after a call at offset to a routine that pops its
    // return address: text up to its 0. Returns where the code goes on;
    // nothing where the data is not text, whose length only running the
    // routine would tell.
    std::optional<std::uint32_t> inlineData(std::uint32_t at)
    {
        // The routine reads what follows the call: printable characters up
        // to a 0 are its text, however few letters ("1:", "> ").
        std::uint32_t stop = at;
        while (stop < size_ && stop - at < MaxText && claim_[stop] == Free && isPrintable(byte(stop)))
            ++stop;
        if (stop > at && stop < size_ && claim_[stop] == Free && byte(stop) == 0) {
            addData(at, stop + 1 - at, PieceKind::Text, true);
            return stop + 1;
        }
        // Arguments: addresses inside the program, a byte (a count) between them.
        std::uint32_t end = at;
        std::uint32_t words = 0;
        const auto pointer = [this](std::uint32_t offset) {
            return offset + 2 <= size_ && claim_[offset] == Free && claim_[offset + 1] == Free &&
                   inside(word(offset), false).has_value();
        };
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

    void follow()
    {
        while (!pending_.empty()) {
            std::uint32_t offset = pending_.back();
            pending_.pop_back();
            while (offset < size_) {
                const Claim claim = static_cast<Claim>(claim_[offset]);
                if (claim == CodeStart)
                    break;
                if (claim == CodeBody) {
                    const std::uint32_t start = codeStartBefore(offset);
                    note(start, "the flow also enters at " + addressLabel(start) + "+" + std::to_string(offset - start));
                    break;
                }
                if (claim == Data)
                    break;
                const std::optional<Instruction> instruction = decode(offset);
                if (!instruction) {
                    char text[64];
                    std::snprintf(text, sizeof text, "the flow reaches here, but no instruction starts with %02Xh",
                                  byte(offset));
                    note(offset, text);
                    break;
                }
                std::uint32_t clash = 0;
                for (std::uint32_t i = 1; i < instruction->length() && clash == 0; ++i)
                    if (claim_[offset + i] != Free)
                        clash = offset + i;
                if (clash != 0) {
                    const std::uint32_t other = claim_[clash] == Data ? clash : codeStartBefore(clash);
                    note(offset, "the flow reaches here, but the instruction there would overlap " + addressLabel(other));
                    break;
                }
                addCode(offset, *instruction);
                const InstructionFacts& facts = *instruction->facts;
                const std::uint32_t next = offset + facts.length;
                visit(offset, *instruction);
                if (endsPath(facts))
                    break;
                if (facts.flow == Flow::Call && facts.wordUse == WordUse::Target) {
                    const std::optional<std::uint32_t> target = inside(instruction->operand, false);
                    if (target && popsReturnAddress(*target)) {
                        const std::optional<std::uint32_t> after = inlineData(next);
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

    void visit(std::uint32_t offset, const Instruction& instruction)
    {
        const InstructionFacts& facts = *instruction.facts;
        if (facts.flow == Flow::ComputedJump) {
            if (offset + facts.length < size_)
                tablesAfterJump_.push_back(offset + facts.length);
            return;
        }
        if (facts.flow == Flow::Jump || facts.flow == Flow::Call) {
            const std::optional<std::uint16_t> address = instruction.target(addressOf(offset));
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
        if (facts.operand != OperandKind::Word)
            return;
        const std::optional<std::uint32_t> target = inside(instruction.operand);
        if (!target)
            return;
        referenced_[*target] = true;
        if (*target >= size_)
            return;
        if (facts.wordUse == WordUse::Memory)
            dataReferenced_[*target] = true;
        else if (facts.wordUse == WordUse::Value)
            loads_.push_back({offset, *target, facts.destination});
    }

    // What the code does with an address it loads into a register: pushes it
    // (a return address), jumps to it, reads a table through it before a
    // jp (hl), stores it (an interrupt vector), or reads data through it.
    enum class Use { Data, MaybeData, Code, CodeTable, MaybeCode };

    Use useOf(const LoadSite& load) const
    {
        bool readThrough = false;
        bool pushed = false;
        std::uint32_t at = load.offset;
        for (int step = 0; step < UseWindow; ++step) {
            if (at >= size_ || claim_[at] != CodeStart)
                break;
            const std::optional<Instruction> instruction = decode(at);
            if (!instruction)
                break;
            const InstructionFacts& facts = *instruction->facts;
            if (step > 0) {
                if (pushed) {
                    // Pushed and then returned or jumped from: a return address.
                    if (facts.action == Action::Pop || facts.flow == Flow::Call || facts.flow == Flow::RomCall)
                        return Use::Data;
                    if (endsPath(facts))
                        return Use::Code;
                } else if (facts.action == Action::Push && facts.destination == load.reg && !readThrough) {
                    pushed = true;
                } else if (facts.flow == Flow::ComputedJump) {
                    const Register through = facts.indexRegister == Register::None ? Register::HL : facts.indexRegister;
                    if (through == load.reg || (load.reg == Register::DE && readThrough))
                        return readThrough ? Use::CodeTable : Use::Code;
                    return Use::Data;
                } else if (facts.action == Action::Load && facts.wordUse == WordUse::Memory && facts.source == load.reg) {
                    return readThrough ? Use::Data : Use::MaybeCode;
                } else if (facts.action == Action::Load && facts.source == Register::None &&
                           facts.operand == OperandKind::None && facts.indexRegister == Register::None &&
                           facts.destination != Register::None) {
                    readThrough = true;
                } else if (facts.action == Action::BlockCopy) {
                    // ldir/lddr: what it points at is copied elsewhere, to run there or be read there.
                    return readThrough ? Use::Data : Use::MaybeData;
                } else if (facts.flow == Flow::Call || facts.flow == Flow::RomCall) {
                    // Handed to a routine: what routines take is data.
                    return Use::Data;
                } else if (endsPath(facts)) {
                    break;
                }
            }
            at += facts.length;
        }
        return Use::MaybeData;
    }

    // Words from offset that each point at a place inside the program where
    // code could start.
    std::uint32_t codeTableLength(std::uint32_t offset) const
    {
        std::uint32_t count = 0;
        for (std::uint32_t at = offset; at + 2 <= size_; at += 2, ++count) {
            if (claim_[at] != Free || claim_[at + 1] != Free)
                break;
            const std::optional<std::uint32_t> target = inside(word(at), false);
            if (!target || (*target >= offset && *target < at + 2) || !canStartCode(*target))
                break;
        }
        return count;
    }

    // Words from offset that each point inside the program (a table of pointers to data).
    std::uint32_t pointerTableLength(std::uint32_t offset, std::uint32_t end) const
    {
        std::uint32_t count = 0;
        for (std::uint32_t at = offset; at + 2 <= end; at += 2, ++count) {
            if (claim_[at] != Free || claim_[at + 1] != Free)
                break;
            const std::optional<std::uint32_t> target = inside(word(at));
            if (!target || (*target >= offset && *target < at + 2))
                break;
        }
        return count;
    }

    bool canStartCode(std::uint32_t offset) const
    {
        if (offset >= size_)
            return false;
        if (claim_[offset] == CodeStart)
            return true;
        return claim_[offset] == Free && decode(offset).has_value();
    }

    void codeTable(std::uint32_t offset, std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t at = offset + 2 * i;
            addWord(at);
            pending_.push_back(*inside(word(at)));
        }
    }

    // The count of an ldir that copies from the loaded address ("ld hl,p /
    // ld de,d / ld bc,n / ldir"): the data there is that long, no longer.
    std::uint32_t copiedLength(const LoadSite& load) const
    {
        if (load.reg != Register::HL)
            return 0;
        std::optional<std::uint16_t> count;
        std::uint32_t at = load.offset;
        for (int step = 0; step < UseWindow && at < size_ && claim_[at] == CodeStart; ++step) {
            const std::optional<Instruction> instruction = decode(at);
            if (!instruction)
                break;
            const InstructionFacts& facts = *instruction->facts;
            if (step > 0 && facts.action == Action::Load && facts.destination == Register::BC &&
                facts.operand == OperandKind::Word)
                count = instruction->operand;
            else if (step > 0 && (facts.destination == Register::HL || facts.destination == Register::BC))
                break;
            else if (facts.action == Action::BlockCopy)
                return count.value_or(0);
            if (endsPath(facts) || facts.flow != Flow::Next)
                break;
            at += facts.length;
        }
        return 0;
    }

    bool writtenAsJump(const LoadSite& load) const
    {
        return std::any_of(jumpWrites_.begin(), jumpWrites_.end(), [&](std::uint32_t write) {
            return (write < load.offset ? load.offset - write : write - load.offset) <= JumpWriteReach;
        });
    }

    bool usePointers()
    {
        bool found = false;
        for (std::size_t i = 0; i < loads_.size(); ++i) {
            LoadSite& load = loads_[i];
            if (load.done)
                continue;
            load.done = true;
            const std::uint32_t target = load.target;
            // An address stored beside a jp opcode is a jump written as
            // data: its target runs, whatever it holds.
            if (writtenAsJump(load)) {
                if (claim_[target] == Free && decode(target)) {
                    pending_.push_back(target);
                    found = true;
                }
                continue;
            }
            switch (useOf(load)) {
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
                if (const std::uint32_t count = codeTableLength(target); count > 0) {
                    codeTable(target, count);
                    found = true;
                }
                break;
            case Use::MaybeCode:
            case Use::MaybeData:
                if (claim_[target] == CodeStart)
                    break;
                // Code copied elsewhere to run, or installed as a vector, is
                // reached through its address like data: what it holds decides.
                if (claim_[target] == Free && textAt(target, size_) == 0 && pointerTableLength(target, size_) < MinPointerTable &&
                    cleanCode(target, true)) {
                    pending_.push_back(target);
                    found = true;
                    break;
                }
                dataReferenced_[target] = true;
                break;
            case Use::Data:
                dataReferenced_[target] = true;
                break;
            }
            if (dataReferenced_[target])
                if (const std::uint32_t length = copiedLength(load); length > 0 && target + length < size_)
                    dataEnds_[target + length] = true;
        }
        for (const std::uint32_t offset : tablesAfterJump_) {
            if (const std::uint32_t count = codeTableLength(offset); count >= MinJumpTable) {
                codeTable(offset, count);
                found = true;
            }
        }
        tablesAfterJump_.clear();
        return found;
    }

    // The length of text at offset (its 0 included), or 0: enough printable
    // characters with enough letters among them.
    std::uint32_t textAt(std::uint32_t offset, std::uint32_t end) const
    {
        std::uint32_t stop = offset;
        std::uint32_t letters = 0;
        std::uint32_t seen[4] = {};
        while (stop < end && stop - offset < MaxText && claim_[stop] == Free && isPrintable(byte(stop))) {
            letters += isLetter(byte(stop)) ? 1 : 0;
            seen[byte(stop) / 32] |= 1u << (byte(stop) % 32);
            ++stop;
        }
        const std::uint32_t length = stop - offset;
        // Words have more letters than signs and digits.
        if (length < MinText || letters < MinLetters || 2 * letters < length)
            return 0;
        std::uint32_t distinct = 0;
        for (const std::uint32_t bits : seen)
            distinct += static_cast<std::uint32_t>(std::popcount(bits));
        if (distinct < MinDistinct)
            return 0;
        const bool zero = stop < end && claim_[stop] == Free && byte(stop) == 0;
        if (!zero && length < MinUnendedText)
            return 0;
        return length + (zero ? 1 : 0);
    }

    std::uint32_t fillAt(std::uint32_t offset, std::uint32_t end) const
    {
        const std::uint8_t value = byte(offset);
        if (value != 0x00 && value != 0xFF)
            return 0;
        std::uint32_t stop = offset + 1;
        while (stop < end && claim_[stop] == Free && byte(stop) == value)
            ++stop;
        return stop - offset >= MinFill ? stop - offset : 0;
    }

    // Whether bytes from offset read as code its author wrote: each decodes
    // to a documented instruction other than nop and rst 00h/38h, every jump
    // lands inside the program where code can start, and the path ends
    // (or, intoCode, runs into code already found) before anything else is
    // met. Loose: jumps and calls may also leave the program (code copied
    // elsewhere to run).
    bool cleanCode(std::uint32_t offset, bool loose, int minimum = MinCandidate, bool intoCode = false, int depth = 0)
    {
        // A strict reading that failed on an instruction fails from every
        // instruction start before it on the way.
        if (!loose && failed_[offset])
            return false;
        std::vector<std::uint32_t> visited;
        bool hardFailure = true;
        std::uint32_t at = offset;
        int instructions = 0;
        int calls = 0;
        int letters = 0;
        bool ok = false;
        while (at < size_ && at - offset < MaxCandidate) {
            if (claim_[at] == CodeStart) {
                ok = intoCode && instructions + calls >= minimum;
                hardFailure = false;
                break;
            }
            if (claim_[at] != Free || (!loose && failed_[at]))
                break;
            const std::optional<Instruction> instruction = decode(at);
            if (!instruction)
                break;
            const InstructionFacts& facts = *instruction->facts;
            bool bad = facts.undocumented || at + facts.length > size_;
            for (std::uint32_t i = 1; i < facts.length && !bad; ++i)
                bad = claim_[at + i] != Free;
            const std::uint8_t first = byte(at);
            bad = bad || first == 0x00 || first == 0xFF || first == 0xC7;
            letters = isLetter(first) || first == ' ' ? letters + static_cast<int>(facts.length) : 0;
            bad = bad || letters >= MaxLettersInCode;
            if (!bad && (facts.flow == Flow::Jump || facts.flow == Flow::Call)) {
                const std::optional<std::uint16_t> address = instruction->target(addressOf(at));
                const std::optional<std::uint32_t> target = address ? inside(*address, false) : std::nullopt;
                // A jump into what nothing has claimed must land on code as clean.
                if (target)
                    bad = claim_[*target] == CodeBody || claim_[*target] == Data ||
                          (claim_[*target] == Free && (*target < at || *target >= at + facts.length) &&
                           !landsOnCleanCode(*target, loose, depth));
                else
                    bad = !(loose && facts.operand == OperandKind::Word);
            }
            if (bad)
                break;
            visited.push_back(at);
            ++instructions;
            calls += facts.flow == Flow::Call || facts.flow == Flow::RomCall ? 1 : 0;
            if (endsPath(facts)) {
                // A jump inside the program is evidence of its own: "ld e,4 /
                // jr Go" is two instructions, "jp Describe" one where Describe is known code.
                int evidence = 0;
                if (facts.flow == Flow::Jump) {
                    const std::optional<std::uint16_t> address = instruction->target(addressOf(at));
                    if (const std::optional<std::uint32_t> target = inside(*address, false))
                        evidence = claim_[*target] == CodeStart ? MinCandidate : 1;
                }
                ok = instructions + calls + evidence >= minimum;
                hardFailure = false;
                break;
            }
            at += facts.length;
        }
        if (!ok && hardFailure && !loose)
            for (const std::uint32_t v : visited)
                failed_[v] = true;
        return ok;
    }

    // Whether a jump target inside a stretch being read as code is code too:
    // read it the same way, a few jumps deep.
    bool landsOnCleanCode(std::uint32_t target, bool loose, int depth)
    {
        if (depth >= MaxJumpDepth)
            return true;
        return cleanCode(target, loose, 1, true, depth + 1);
    }

    // How many unconditional jp instructions to places inside the program
    // follow one another from offset, on bytes nothing has claimed: a jump table.
    std::uint32_t jumpRun(std::uint32_t offset) const
    {
        std::uint32_t count = 0;
        for (std::uint32_t at = offset; at + 3 <= size_; at += 3, ++count) {
            if (claim_[at] != Free || claim_[at + 1] != Free || claim_[at + 2] != Free)
                break;
            const std::optional<Instruction> instruction = decode(at);
            if (!instruction)
                break;
            const InstructionFacts& facts = *instruction->facts;
            if (facts.flow != Flow::Jump || facts.conditional || facts.operand != OperandKind::Word ||
                facts.length != 3 || !inside(instruction->operand, false))
                break;
        }
        return count;
    }

    // Calls visit(offset, end) for each run of bytes nothing has claimed, in order.
    template <typename Visit>
    void forEachFreeRun(Visit visit) const
    {
        std::uint32_t offset = 0;
        while (offset < size_) {
            if (claim_[offset] != Free) {
                ++offset;
                continue;
            }
            std::uint32_t end = offset;
            while (end < size_ && claim_[end] == Free)
                ++end;
            visit(offset, end);
            offset = end;
        }
    }

    // Reads what the flow did not reach. Returns whether new code was found.
    bool scanGaps()
    {
        bool found = false;
        forEachFreeRun([&](std::uint32_t offset, std::uint32_t end) { found = scanGap(offset, end) || found; });
        return found;
    }

    // Whether bytes at offset follow a place the code reads as data, with
    // only data and no other label between: the rest of that data, not code.
    bool inDataRegion(std::uint32_t offset) const
    {
        for (std::uint32_t at = offset + 1, steps = 0; at-- > 0 && steps < MaxCandidate; ++steps) {
            if (dataReferenced_[at])
                return true;
            if (referenced_[at] || dataEnds_[at] || claim_[at] == CodeStart || claim_[at] == CodeBody)
                return false;
        }
        return false;
    }

    // Records the code reads (a dictionary of name, flags, routine; a list of
    // menu entries) hold their routines' addresses among words the code uses
    // as pointers. In data the code reads, a word pointing at a place that
    // reads as code is a code entry once the same records have shown a
    // pointer: another word into the program before it, or a link from the
    // record before. The pointers are words then, what they point at data.
    bool recordCodeWord(std::uint32_t at, std::vector<std::uint32_t>& pointerWords, bool& linkedRegion)
    {
        if (at + 2 > size_ || claim_[at] != Free || claim_[at + 1] != Free)
            return false;
        const std::optional<std::uint32_t> target = inside(word(at), false);
        if (!target || (*target >= at && *target < at + 2))
            return false;
        const bool evidence = linkedRegion || !pointerWords.empty();
        if (!evidence || claim_[*target] != Free || !cleanCode(*target, false, MinCandidate, true)) {
            pointerWords.push_back(at);
            return false;
        }
        addWord(at);
        for (const std::uint32_t pointer : pointerWords) {
            if (pointer + 2 > at || claim_[pointer] != Free || claim_[pointer + 1] != Free)
                continue;
            addWord(pointer);
            if (const std::optional<std::uint32_t> data = inside(word(pointer), false); data && claim_[*data] == Free) {
                dataReferenced_[*data] = true;
                linkedRecord_[*data] = true;
            }
        }
        pointerWords.clear();
        linkedRegion = true;
        pending_.push_back(*target);
        follow();
        return true;
    }

    bool scanGap(std::uint32_t begin, std::uint32_t end)
    {
        bool found = false;
        bool dataRegion = inDataRegion(begin);
        std::vector<std::uint32_t> pointerWords; // words into the program in this stretch of data
        bool linkedRegion = false;
        for (std::uint32_t at = begin; at < end;) {
            if (claim_[at] != Free) {
                ++at;
                continue;
            }
            if (dataReferenced_[at]) {
                // A second address into data already being read (a field of
                // the same records) starts no new stretch of it.
                if (!dataRegion) {
                    pointerWords.clear();
                    linkedRegion = false;
                }
                dataRegion = true;
                linkedRegion = linkedRegion || linkedRecord_[at];
            } else if (referenced_[at] || dataEnds_[at]) {
                dataRegion = false;
            }
            if (dataRegion && recordCodeWord(at, pointerWords, linkedRegion)) {
                found = true;
                at += 2;
                continue;
            }
            if (const std::uint32_t fill = fillAt(at, end); fill > 0) {
                addData(at, fill, PieceKind::Fill);
                at += fill;
                continue;
            }
            if (const std::uint32_t text = textAt(at, end); text > 0) {
                const bool zeroEnded = byte(at + text - 1) == 0;
                addData(at, text, PieceKind::Text, zeroEnded);
                at += text;
                // A string ends at its 0; what follows may be code again.
                dataRegion = dataRegion && !zeroEnded;
                continue;
            }
            if (dataReferenced_[at]) {
                if (const std::uint32_t words = pointerTableLength(at, end); words >= MinPointerTable) {
                    for (std::uint32_t i = 0; i < words; ++i) {
                        addWord(at + 2 * i);
                        if (const std::optional<std::uint32_t> target = inside(word(at + 2 * i)); *target < size_)
                            dataReferenced_[*target] = true;
                    }
                    at += 2 * words;
                    continue;
                }
            }
            if (const std::uint32_t jumps = jumpRun(at); jumps >= MinJumpTable) {
                for (std::uint32_t i = 0; i < jumps; ++i)
                    pending_.push_back(at + 3 * i);
                follow();
                found = true;
                continue;
            }
            // A gap with code on both sides that decodes cleanly up to the
            // code after it is code: "ld e,8" falling into the routine it sets up.
            bool island = at > 0 && (claim_[at - 1] == CodeStart || claim_[at - 1] == CodeBody);
            if (island) {
                std::uint32_t next = at;
                while (next < size_ && claim_[next] == Free)
                    ++next;
                island = next < size_ && claim_[next] == CodeStart;
            }
            if (!dataRegion && (island ? cleanCode(at, false, 1, true) : cleanCode(at, false))) {
                // Followed at once, so that the rest of the gap is read knowing it.
                pending_.push_back(at);
                follow();
                found = true;
                continue;
            }
            ++at;
        }
        return found;
    }

    void finish()
    {
        // What nothing claimed is bytes.
        forEachFreeRun(
            [&](std::uint32_t offset, std::uint32_t end) { addPieces(offset, end - offset, PieceKind::Bytes); });
        std::sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) { return a.offset < b.offset; });
        result_.pieces = std::move(pieces_);
        for (std::uint32_t at = 0; at <= size_; ++at)
            if (referenced_[at])
                result_.references.push_back(at);
        std::sort(result_.notes.begin(), result_.notes.end());
        result_.notes.erase(std::unique(result_.notes.begin(), result_.notes.end()), result_.notes.end());
    }

    std::string_view digits_;
    const CommandSet& commands_;
    const Marks& marks_;
    std::uint32_t size_ = 0;
    Analysis result_;
    std::vector<std::uint8_t> claim_;
    std::vector<bool> referenced_;
    std::vector<bool> dataReferenced_;
    std::vector<bool> dataEnds_; // where data the code copies by length ends
    std::vector<bool> linkedRecord_; // records a record before links to
    std::vector<bool> failed_;
    std::vector<Piece> pieces_;
    std::vector<std::uint32_t> pending_;
    std::vector<std::uint32_t> tablesAfterJump_;
    std::vector<LoadSite> loads_;
    std::vector<std::uint32_t> jumpWrites_; // offsets of code storing the opcode of jp
};

} // namespace

std::uint16_t addressOf(std::uint32_t offset) { return static_cast<std::uint16_t>(LoadAddress + offset); }

std::size_t Analysis::pieceAt(std::uint32_t offset) const
{
    const auto after = std::upper_bound(pieces.begin(), pieces.end(), offset,
                                        [](std::uint32_t value, const Piece& piece) { return value < piece.offset; });
    return static_cast<std::size_t>(after - pieces.begin()) - 1;
}

Analysis analyse(std::string_view programDigits, const CommandSet& commands, const Marks& marks)
{
    commands.CheckDecodable();
    const std::string_view whole = programDigits.substr(0, programDigits.size() & ~std::size_t{1});
    if (std::all_of(whole.begin(), whole.end(), isUpperHexDigit))
        return Analyser(whole, commands, marks).run();
    std::string digits;
    digits.reserve(whole.size());
    for (const char c : whole)
        digits.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
    return Analyser(digits, commands, marks).run();
}

} // namespace quorvel
