#pragma once

// The analysis's working state, shared by its parts: following the flow
// (flow.cpp), the use of the addresses the code loads (pointer_use.cpp), and
// the scan of what the flow did not reach (gap_scan.cpp). Only analysis.cpp's
// analyse() uses it.

#include "analysis/analysis.h"

#include "core/platform.h"
#include "core/text.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::analysis_detail {

using platform::LoadAddress;

inline std::string addressLabel(std::uint32_t offset)
{
    return "L" + hexWordDigits(static_cast<std::uint16_t>(addressOf(offset)));
}

inline bool isLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
inline bool isPrintable(std::uint8_t b) { return b >= 0x20 && b <= 0x7E; }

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
// The byte after MirageOS's ret: an icon follows.
constexpr std::uint8_t MirageIconMark = 1;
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
// The most instructions of a routine that takes inline data read to see how
// far it moves its return address on.
constexpr int InlineRoutineWindow = 32;
// The most bytes of inline data a routine's count is believed for.
constexpr std::uint32_t MaxInlineData = 64;
// The opcode of jp nn, which code writes in front of an address to install a
// handler in a RAM vector.
constexpr std::uint16_t JpOpcode = 0xC3;
// How far apart, in bytes, the code that stores a jp opcode and the load of
// the address stored after it may stand: the few instructions that write the
// three bytes of one vector ("ld (hl),0C3h / inc hl / ld (hl),e / inc hl /
// ld (hl),d", or "ld a,0C3h / ld (v),a / ld hl,h / ld (v+1),hl").
constexpr std::uint32_t JumpWriteReach = 12;
// How far before a routine's word in a record the record's pointer may stand:
// a link or name pointer, flags, a short name.
constexpr std::uint32_t MaxRecord = 16;
// A record's pointer to its name leads to at least this many printable
// characters and a 0.
constexpr std::uint32_t MinRecordName = 2;
// The OS's buffers of a whole screen (96x64 pixels, 768 bytes): plotSScreen,
// appBackUpScreen, saveSScreen. A picture copied there is 12 bytes a row.
constexpr std::uint16_t ScreenBuffers[] = {0x9340, 0x9872, 0x86EC};
constexpr std::uint16_t ScreenRowBytes = 12;
// The OS's routines that print the string at HL up to its 0: _PutS, _VPutS.
constexpr std::uint16_t StringPrinters[] = {0x450A, 0x4561};

class Analyser {
public:
    Analyser(std::string_view digits, const CommandSet& commands, const Marks& marks)
        : digits_(digits), commands_(commands), marks_(marks)
    {
        result_.size = static_cast<std::uint32_t>(digits.size() / 2);
        size_ = result_.size;
        result_.bytes.resize(size_);
        for (std::uint32_t i = 0; i < size_; ++i)
            result_.bytes[i] = readHexByte(digits, 2 * i).value;
        claim_.assign(size_, Free);
        referenced_.assign(size_ + 1, false);
        dataReferenced_.assign(size_ + 1, false);
        dataEnds_.assign(size_ + 1, false);
        linkedRecord_.assign(size_ + 1, false);
        printed_.assign(size_ + 1, false);
        failed_.assign(size_, false);
        // About one piece for every two bytes; more only in code of one-byte instructions.
        pieces_.reserve(size_ / 2 + 64);
    }

    Analysis run();

private:
    enum Claim : std::uint8_t { Free, CodeStart, CodeBody, Data };

    // Data drawn as pixels: a picture copied to the screen, a sprite.
    struct Graphic {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::uint16_t width = 0; // bytes a row
        std::uint32_t end() const { return offset + length; }
    };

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

    // --- Pieces, the user's marks and the shells' headers (analysis.cpp) ---

    void addData(std::uint32_t offset, std::uint32_t length, PieceKind kind, bool zeroEnded = false,
                 std::uint16_t value = 0);

    void addPieces(std::uint32_t offset, std::uint32_t length, PieceKind kind, bool zeroEnded = false,
                   std::uint16_t value = 0);

    void addWord(std::uint32_t offset);

    // Runs of one byte in a stretch the user marked as fill; other bytes as bytes.
    void addFill(std::uint32_t offset, std::uint32_t end);

    void applyMarks();

    // Reading a piece of the header as data the shell uses: words pointing
    // into the program, its description, the icon's bytes.
    void headerData(std::uint32_t begin, std::uint32_t end);

    bool allFree(std::uint32_t begin, std::uint32_t end) const;

    void readShellHeader();

    // --- Following the flow from each entry (flow.cpp) ---

    void addCode(std::uint32_t offset, const Instruction& instruction);

    // The start of the code piece covering a CodeBody byte.
    std::uint32_t codeStartBefore(std::uint32_t offset) const;

    static bool endsPath(const InstructionFacts& facts);

    // Whether the routine at offset takes its return address off the stack
    // first thing: what follows a call to it is data it reads.
    bool popsReturnAddress(std::uint32_t offset) const;

    // How many bytes of data after a call the routine at offset takes: it
    // pops its return address and, on one straight path, moves it on by a
    // fixed count ("inc hl", "ld de,4 / add ix,de") before it goes back
    // through it ("jp (ix)", "push hl / ret"). Nothing when it does not tell.
    std::optional<std::uint32_t> inlineLength(std::uint32_t offset) const;

    // The inline data after a call at offset to a routine that pops its
    // return address: text up to its 0, else as many bytes as the routine
    // moves its return address on (length, from inlineLength), else words
    // pointing into the program. Returns where the code goes on; nothing
    // where only running the routine would tell.
    std::optional<std::uint32_t> inlineData(std::uint32_t at, std::optional<std::uint32_t> length);

    void follow();

    void visit(std::uint32_t offset, const Instruction& instruction);

    // --- The addresses the code loads, and what it does with them (pointer_use.cpp) ---

    // What the code does with an address it loads into a register: pushes it
    // (a return address), jumps to it, reads a table through it before a
    // jp (hl), stores it (an interrupt vector), or reads data through it.
    enum class Use { Data, MaybeData, Code, CodeTable, MaybeCode };

    Use useOf(const LoadSite& load) const;

    // Walks the instructions that run from a load on, the load itself as step
    // 0, through code already found and at most UseWindow of them: each of the
    // questions below reads the few instructions after a load.
    // visit(step, instruction) returns false to stop.
    template <typename Visit>
    void followingInstructions(const LoadSite& load, Visit visit) const
    {
        std::uint32_t at = load.offset;
        for (int step = 0; step < UseWindow && at < size_ && claim_[at] == CodeStart; ++step) {
            const std::optional<Instruction> instruction = decode(at);
            if (!instruction || !visit(step, *instruction))
                return;
            at += instruction->length();
        }
    }

    // Words from offset that each point at a place inside the program where
    // code could start.
    std::uint32_t codeTableLength(std::uint32_t offset) const;

    // Words from offset that each point inside the program (a table of pointers to data).
    std::uint32_t pointerTableLength(std::uint32_t offset, std::uint32_t end) const;

    // Whether code can start at offset: it is code, or unclaimed bytes that
    // decode and are no string.
    bool canStartCode(std::uint32_t offset) const;

    void codeTable(std::uint32_t offset, std::uint32_t count);

    // The count of an ldir that copies from the loaded address ("ld hl,p /
    // ld de,d / ld bc,n / ldir"): the data there is that long, no longer.
    std::uint32_t copiedLength(const LoadSite& load) const;

    // Whether the loaded address is then stored into memory: "ld (nn),hl",
    // or its halves one at a time ("ld (hl),e / inc hl / ld (hl),d").
    bool storedToMemory(const LoadSite& load) const;

    // Whether the loaded address is stored beside a jp opcode the code writes.
    bool writtenAsJump(const LoadSite& load) const;

    // Whether the loaded address is handed in HL to an OS routine that prints
    // the string there: text up to its 0, however short.
    bool printedAsString(const LoadSite& load) const;

    // The picture or sprite at a loaded address, from what the code does with
    // it: "ld hl,p / ld de,plotSScreen / ld bc,n / ldir" copies a picture of n
    // bytes to a screen buffer, 12 a row; "ld ix,s / ld b,h / call r" draws a
    // sprite of h rows, of 1 byte (2 with "ld c,2": 16 pixels wide).
    std::optional<Graphic> graphicOf(const LoadSite& load) const;

    bool usePointers();

    // --- What the flow did not reach: fills, text, tables, likely code (gap_scan.cpp) ---

    // The length of text at offset (its 0 included), or 0: enough printable
    // characters with enough letters among them.
    std::uint32_t textAt(std::uint32_t offset, std::uint32_t end) const;

    // Text the code prints: printable characters up to a 0, however few
    // letters ("Hi!", "1:"); else as textAt.
    std::uint32_t printedTextAt(std::uint32_t offset, std::uint32_t end) const;

    std::uint32_t fillAt(std::uint32_t offset, std::uint32_t end) const;

    // Whether bytes from offset read as code its author wrote: each decodes
    // to a documented instruction other than nop and rst 00h/38h, every jump
    // lands inside the program where code can start, and the path ends
    // (or, intoCode, runs into code already found) before anything else is
    // met. Loose: jumps and calls may also leave the program (code copied
    // elsewhere to run).
    bool cleanCode(std::uint32_t offset, bool loose, int minimum = MinCandidate, bool intoCode = false, int depth = 0);

    // Whether the instruction at offset calls or jumps into a shell's
    // library (the flash page window, or Ion's vectors in RAM): a program
    // with a shell's header does that as it makes ROM calls, so the path
    // comes back (or ends there, for a jp).
    bool callsShellLibrary(const Instruction& instruction, std::uint32_t at) const;

    // Whether a jump target inside a stretch being read as code is code too:
    // read it the same way, a few jumps deep.
    bool landsOnCleanCode(std::uint32_t target, bool loose, int depth);

    // How many unconditional jp instructions to places inside the program
    // follow one another from offset, on bytes nothing has claimed: a jump table.
    std::uint32_t jumpRun(std::uint32_t offset) const;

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
    bool scanGaps();

    // Whether bytes at offset follow a place the code reads as data, with
    // only data and no other label between: the rest of that data, not code.
    bool inDataRegion(std::uint32_t offset) const;

    // Records the code reads (a dictionary of name, flags, routine; a list of
    // menu entries) hold their routines' addresses among words the code uses
    // as pointers. In data the code reads, a word pointing at a place that
    // reads as code is a code entry once the same records have shown a
    // pointer: another word into the program before it, or a link from the
    // record before. The pointers are words then, what they point at data.
    // Whether the word at offset, pointing at target inside the program, is
    // a pointer a record holds: to its name (text), or a link forward to the
    // next record (whose first word is a link too, or 0).
    bool recordPointer(std::uint32_t at, std::uint32_t target) const;

    // Whether a string starts at offset: at least MinRecordName printable
    // characters and a 0, the name a record or a table points at.
    bool isString(std::uint32_t offset) const;

    bool recordCodeWord(std::uint32_t at, std::vector<std::uint32_t>& pointerWords, bool& linkedRegion);

    bool scanGap(std::uint32_t begin, std::uint32_t end);

    void finish();

    // The data pieces inside pictures and sprites as bytes a row at a time.
    void applyGraphics();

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
    std::vector<bool> printed_; // strings the code prints
    std::vector<bool> failed_;
    std::vector<Piece> pieces_;
    std::vector<std::uint32_t> pending_;
    std::vector<std::uint32_t> tablesAfterJump_;
    std::vector<LoadSite> loads_;
    std::vector<std::uint32_t> jumpWrites_; // offsets of code storing the opcode of jp
    std::vector<Graphic> graphics_;
};

} // namespace quorvel::analysis_detail
