/*
 * Decides what the bytes no earlier pass has claimed are: runs of 00 or FF fill, printable text,
 * pointer tables and records, runs of unconditional jumps, or code that decodes cleanly. scanGaps
 * hands each free run to scanGap, which tries these readings in a fixed order at each free byte
 * and skips one byte when none fits. Code it finds is pushed on pending_ and followed at once with
 * follow(), so the rest of the gap is read against the new claims in claim_. cleanCode is the
 * shared test for code; its strict failures are cached in failed_, and referenced_,
 * dataReferenced_, dataEnds_ and linkedRecord_ steer when a stretch counts as data.
 */
#include "analysis/analyser.h"

#include <algorithm>
#include <bit>

namespace quorvel::analysis_detail {

// Returns the length of text starting here, its closing 0 included, or 0 when the run of free
// printable bytes does not look like words. seen is a bit set with one bit per byte value met, so
// the popcount below gives the number of distinct characters.
std::uint32_t Analyser::textAt(std::uint32_t offset, std::uint32_t end) const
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
    // A free 0 right after the run is its terminator and is counted in, so "Hello" followed by 0
    // returns 6; a run with no 0 must reach MinUnendedText on its own.
    const bool zero = stop < end && claim_[stop] == Free && byte(stop) == 0;
    if (!zero && length < MinUnendedText)
        return 0;
    return length + (zero ? 1 : 0);
}

// Any free printable run closed by a free 0 is taken whole, with no test on letters or distinct
// characters; anything else falls back to textAt's stricter test.
std::uint32_t Analyser::printedTextAt(std::uint32_t offset, std::uint32_t end) const
{
    std::uint32_t stop = offset;
    while (stop < end && stop - offset < MaxText && claim_[stop] == Free && isPrintable(byte(stop)))
        ++stop;
    if (stop == offset || stop >= end || claim_[stop] != Free || byte(stop) != 0)
        return textAt(offset, end);
    return stop + 1 - offset;
}

// Only 00 and FF make fill. The first byte's claim is not checked here; scanGap calls this only on
// a free byte. A run shorter than MinFill gives 0.
std::uint32_t Analyser::fillAt(std::uint32_t offset, std::uint32_t end) const
{
    const std::uint8_t value = byte(offset);
    if (value != 0x00 && value != 0xFF)
        return 0;
    std::uint32_t stop = offset + 1;
    while (stop < end && claim_[stop] == Free && byte(stop) == value)
        ++stop;
    return stop - offset >= MinFill ? stop - offset : 0;
}

// Decodes forward from offset and is true when the walk ends a path, ends in an OS entry word, or
// (with intoCode) reaches a known code start, having counted at least minimum instructions plus
// calls. loose skips the failed_ cache and lets word jumps leave the program; depth bounds
// recursion through landsOnCleanCode.
bool Analyser::cleanCode(std::uint32_t offset, bool loose, int minimum, bool intoCode, int depth)
{
    // A strict reading that failed on an instruction fails from every
    // instruction start before it on the way.
    if (!loose && failed_[offset])
        return false;
    std::vector<std::uint32_t> visited;
    // Stays true only when the walk stops on a bad or undecodable instruction or runs out of
    // bytes; any proper ending clears it, so only real failures are cached below.
    bool hardFailure = true;
    std::uint32_t at = offset;
    int instructions = 0;
    int calls = 0;
    int letters = 0;
    bool ok = false;
    while (at < size_ && at - offset < MaxCandidate) {
        // Running into code already found ends the walk; it counts as success only when intoCode
        // allows it.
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
        // The instruction must not run past the end, and its operand bytes must be free as well as
        // its first byte.
        bool bad = facts.undocumented || at + facts.length > size_;
        for (std::uint32_t i = 1; i < facts.length && !bad; ++i)
            bad = claim_[at + i] != Free;
        const std::uint8_t first = byte(at);
        // These first bytes, like fill, are refused as the start of an instruction.
        bad = bad || first == 0x00 || first == 0xFF || first == 0xC7;
        // Counts bytes of consecutive instructions whose first byte is a letter or space, so three
        // one-byte instructions 'A', 'B', 'C' give 3; a long enough run is text that happens to
        // decode.
        letters = isLetter(first) || first == ' ' ? letters + static_cast<int>(facts.length) : 0;
        bad = bad || letters >= MaxLettersInCode;
        // The jump itself and one call are counted, and two free bytes must follow it for the
        // entry point's word.
        if (!bad && isBJump(*instruction->facts, instruction->operand)) {
            // The path ends in the OS; the entry point's word follows.
            ok = at + facts.length + 2 <= size_ && allFree(at + facts.length, at + facts.length + 2) &&
                 instructions + 1 + calls + 1 >= minimum;
            hardFailure = !ok;
            break;
        }
        if (!bad && (facts.flow == Flow::Jump || facts.flow == Flow::Call)) {
            const std::optional<std::uint16_t> address = instruction->target(addressOf(at));
            const std::optional<std::uint32_t> target = address ? inside(*address, false) : std::nullopt;
            // A jump into what nothing has claimed must land on code as clean;
            // one into its own operand ("jr $+1") is bytes of data that happen
            // to decode, never what an author writes.
            if (target)
                bad = claim_[*target] == CodeBody || claim_[*target] == Data ||
                      (*target > at && *target < at + facts.length) ||
                      (claim_[*target] == Free && (*target < at || *target >= at + facts.length) &&
                       !landsOnCleanCode(*target, loose, depth));
            else
                bad = !(loose && facts.operand == OperandKind::Word) && !callsShellLibrary(*instruction, at);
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
                // A jump to a known code start adds MinCandidate, enough to pass on its own; a
                // jump elsewhere inside the program adds 1.
                if (const std::optional<std::uint32_t> target = inside(*address, false))
                    evidence = claim_[*target] == CodeStart ? MinCandidate : 1;
            }
            ok = instructions + calls + evidence >= minimum;
            hardFailure = false;
            break;
        }
        at += facts.length;
    }
    // Only strict hard failures are cached: every instruction start visited is marked, so a later
    // strict try from any of them stops at once.
    if (!ok && hardFailure && !loose)
        for (const std::uint32_t v : visited)
            failed_[v] = true;
    return ok;
}

bool Analyser::callsShellLibrary(const Instruction& instruction, std::uint32_t at) const
{
    // Applies only when a shell was detected and the operand is a 16-bit word.
    if (result_.shell == Shell::None || instruction.facts->operand != OperandKind::Word)
        return false;
    const std::optional<std::uint16_t> address = instruction.target(addressOf(at));
    return address && platform::isShellLibrary(*address);
}

bool Analyser::landsOnCleanCode(std::uint32_t target, bool loose, int depth)
{
    // Past MaxJumpDepth the target is assumed clean, so chains of jumps cannot recurse without
    // bound; otherwise one instruction into known code is enough.
    if (depth >= MaxJumpDepth)
        return true;
    return cleanCode(target, loose, 1, true, depth + 1);
}

// Counts consecutive three-byte unconditional word jumps on free bytes whose targets lie inside
// the program; three at offset, offset+3 and offset+6 followed by anything else give 3.
std::uint32_t Analyser::jumpRun(std::uint32_t offset) const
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

bool Analyser::scanGaps()
{
    bool found = false;
    // scanGap is called before found is read, so every free run is scanned even after one has
    // yielded something.
    forEachFreeRun([&](std::uint32_t offset, std::uint32_t end) { found = scanGap(offset, end) || found; });
    return found;
}

// Looks back from offset itself over at most MaxCandidate bytes; the nearest marker decides: a
// data reference means data, a code reference, a data end or claimed code means not.
bool Analyser::inDataRegion(std::uint32_t offset) const
{
    for (std::uint32_t at = offset + 1, steps = 0; at-- > 0 && steps < MaxCandidate; ++steps) {
        if (dataReferenced_[at])
            return true;
        if (referenced_[at] || dataEnds_[at] || claim_[at] == CodeStart || claim_[at] == CodeBody)
            return false;
    }
    return false;
}

bool Analyser::isString(std::uint32_t offset) const
{
    // Printable characters up to a 0, whatever they are ("2+2=?").
    std::uint32_t stop = offset;
    // No claim is checked here: any printable run of at least MinRecordName bytes ended by a 0
    // counts.
    while (stop < size_ && stop - offset < MaxText && isPrintable(byte(stop)))
        ++stop;
    return stop - offset >= MinRecordName && stop < size_ && byte(stop) == 0;
}

bool Analyser::recordPointer(std::uint32_t at, std::uint32_t target) const
{
    if (target >= size_)
        return false;
    if (isString(target))
        return true;
    // A link: the next record, whose first word is a link too or 0, the end.
    if (target <= at + 2 || target + 2 > size_)
        return false;
    return word(target) == 0 || inside(word(target), false).has_value();
}

// A word in data that points at clean code becomes a routine pointer when there is evidence of
// records: the region is already linked, or a pointer word sits no more than MaxRecord bytes
// before it. Accepting it also claims those earlier pointer words, marks their data targets as
// linked records, and follows the code. A rejected word that looks like a record pointer is
// remembered for the next one; for "dw Name, Routine" the Name word is remembered and claimed when
// Routine is accepted.
bool Analyser::recordCodeWord(std::uint32_t at, std::vector<std::uint32_t>& pointerWords, bool& linkedRegion)
{
    if (at + 2 > size_ || claim_[at] != Free || claim_[at + 1] != Free)
        return false;
    const std::optional<std::uint32_t> target = inside(word(at), false);
    // A word pointing into its own two bytes is refused.
    if (!target || (*target >= at && *target < at + 2))
        return false;
    const auto inRecord = [at](std::uint32_t pointer) { return pointer + 2 <= at && at - pointer <= MaxRecord; };
    const bool evidence = linkedRegion || std::any_of(pointerWords.begin(), pointerWords.end(), inRecord);
    if (!evidence || claim_[*target] != Free || !cleanCode(*target, false, MinCandidate, true)) {
        if (recordPointer(at, *target))
            pointerWords.push_back(at);
        return false;
    }
    addWord(at);
    for (const std::uint32_t pointer : pointerWords) {
        if (!inRecord(pointer) || claim_[pointer] != Free || claim_[pointer + 1] != Free)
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

bool Analyser::scanGap(std::uint32_t begin, std::uint32_t end)
{
    bool found = false;
    // Each free byte tries, in order, a record's code word, fill, text, a pointer table, a jump
    // table, then code; when nothing fits, one byte is skipped.
    bool dataRegion = inDataRegion(begin);
    std::vector<std::uint32_t> pointerWords; // words into the program in this stretch of data
    bool linkedRegion = false;
    for (std::uint32_t at = begin; at < end;) {
        if (claim_[at] != Free) {
            ++at;
            continue;
        }
        // A byte that some code reads as data starts a data region; a code reference or a known
        // data end stops one.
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
        if (const std::uint32_t text = printed_[at] ? printedTextAt(at, end) : textAt(at, end); text > 0) {
            const bool zeroEnded = byte(at + text - 1) == 0;
            addData(at, text, PieceKind::Text, zeroEnded);
            at += text;
            // A string ends at its 0; what follows may be code again.
            dataRegion = dataRegion && !zeroEnded;
            continue;
        }
        if (dataReferenced_[at]) {
            // Each table word is claimed and its target marked as data referenced, so that
            // reaching the target later opens a data region there.
            if (const std::uint32_t words = pointerTableLength(at, end); words >= MinPointerTable) {
                for (std::uint32_t i = 0; i < words; ++i) {
                    const std::uint32_t w = at + 2 * i;
                    if (claim_[w] != Free)
                        continue;
                    // Records of words alone (a name, a routine): the
                    // table's words to code are the routines.
                    if (recordCodeWord(w, pointerWords, linkedRegion)) {
                        found = true;
                        continue;
                    }
                    addWord(w);
                    if (const std::optional<std::uint32_t> target = inside(word(w)); *target < size_)
                        dataReferenced_[*target] = true;
                }
                at += 2 * words;
                continue;
            }
        }
        // Every entry is followed as code. at is not advanced: the entries are now claimed and the
        // loop at the top steps over them.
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
            // at is left in place; the bytes just claimed are skipped by the claim check at the
            // top.
            continue;
        }
        ++at;
    }
    return found;
}

} // namespace quorvel::analysis_detail
