/*
 * Drives the split of a program into code and data and packages the result. run fixes the user's
 * marks first, reads a shell header if byte 0 is still unclaimed, and follows the flow from offset
 * 0. It then repeats usePointers and scanGaps, following after each, until neither finds more.
 * finish turns the remaining free bytes into pieces, cuts data at graphics and gathers references,
 * handlers and notes. Every step writes the shared claim_ array, which records for each byte
 * whether it is free, data, or the start or body of an instruction, so the order of the steps
 * decides which reading owns a byte.
 */
#include "analysis/analyser.h"

#include "core/text.h"

#include <algorithm>

namespace quorvel {

namespace analysis_detail {

Analysis Analyser::run()
{
    // Marks go first so that neither the header reader nor the flow can take bytes the user has
    // fixed; a Code mark only queues its offset here.
    applyMarks();
    if (size_ > 0 && claim_[0] == Free)
        readShellHeader();
    // Byte 0 is an entry even without a shell; a header's own entry was already queued, and follow
    // drains both.
    if (size_ > 0)
        pending_.push_back(0);
    follow();
    for (;;) {
        bool more = usePointers();
        follow();
        // scanGaps is called every round, even when usePointers found something; the loop ends on
        // the first round in which neither adds anything.
        more = scanGaps() || more;
        follow();
        if (!more)
            break;
    }
    finish();
    return std::move(result_);
}

// The bytes are claimed as Data before the pieces are added, so follow and the later scans stop at
// them.
void Analyser::addData(std::uint32_t offset, std::uint32_t length, PieceKind kind, bool zeroEnded,
             std::uint16_t value)
{
    for (std::uint32_t i = 0; i < length; ++i)
        claim_[offset + i] = Data;
    addPieces(offset, length, kind, zeroEnded, value);
}

void Analyser::addPieces(std::uint32_t offset, std::uint32_t length, PieceKind kind, bool zeroEnded,
               std::uint16_t value)
{
    while (length > 0) {
        // A piece's length is 16 bits: a 70000-byte run becomes pieces of 65535 and 4465 bytes,
        // and only the last keeps zeroEnded, since only it holds the final 0.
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

void Analyser::addWord(std::uint32_t offset)
{
    const std::uint16_t value = word(offset);
    addData(offset, 2, PieceKind::Word, false, value);
    // A word that points into the program also gives its target a label.
    if (const std::optional<std::uint32_t> target = inside(value))
        referenced_[*target] = true;
}

void Analyser::addFill(std::uint32_t offset, std::uint32_t end)
{
    while (offset < end) {
        std::uint32_t stop = offset + 1;
        // Splits into runs of one repeated byte: 00 00 00 FF 12 gives a three-byte Fill, then
        // one-byte Bytes pieces for FF and for 12, since a single byte is no fill.
        while (stop < end && byte(stop) == byte(offset))
            ++stop;
        addData(offset, stop - offset, stop - offset >= 2 ? PieceKind::Fill : PieceKind::Bytes);
        offset = stop;
    }
}

void Analyser::applyMarks()
{
    for (const Mark& mark : marks_.marks) {
        // Marks that start past the end or are empty are ignored.
        if (mark.offset >= size_ || mark.length == 0)
            continue;
        // The sum is taken in 64 bits so a large length cannot wrap, and the end is clipped to the
        // program's size.
        const std::uint32_t end = std::min<std::uint64_t>(size_, std::uint64_t{mark.offset} + mark.length);
        // Marks do not overlap; one that would is left out rather than
        // let two pieces hold one byte.
        if (mark.kind != MarkKind::Code &&
            std::any_of(claim_.begin() + mark.offset, claim_.begin() + end, [](std::uint8_t c) { return c != Free; }))
            continue;
        switch (mark.kind) {
        case MarkKind::Code:
            // A Code mark claims nothing itself; follow decodes from its first byte later and
            // stops at anything already claimed.
            pending_.push_back(mark.offset);
            break;
        case MarkKind::Bytes:
            addData(mark.offset, end - mark.offset, PieceKind::Bytes);
            break;
        case MarkKind::Words: {
            std::uint32_t at = mark.offset;
            for (; at + 2 <= end; at += 2)
                addWord(at);
            // An odd length leaves one last byte, kept as Bytes.
            if (at < end)
                addData(at, end - at, PieceKind::Bytes);
            break;
        }
        case MarkKind::Text: {
            // end - 1 lies inside the mark, since its length is at least 1.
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

// Fills the unclaimed bytes of [begin, end) in a header: runs that textAt accepts become Text, and
// everything up to the next claimed byte or text start becomes one Bytes piece. Claimed bytes,
// such as the DoorsCS words, are stepped over.
void Analyser::headerData(std::uint32_t begin, std::uint32_t end)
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

bool Analyser::allFree(std::uint32_t begin, std::uint32_t end) const
{
    return std::all_of(claim_.begin() + begin, claim_.begin() + end, [](std::uint8_t c) { return c == Free; });
}

void Analyser::readShellHeader()
{
    // Ion: ret / jr nc,start / db "description",0 / start:
    // DoorsCS: xor d / ret / jr start / dw description,... / start:
    const auto plainReturn = [](const std::optional<Instruction>& instruction) {
        return instruction && instruction->facts->flow == Flow::Return && !instruction->facts->conditional;
    };
    std::uint32_t at = 0;
    Shell shell = Shell::Ion;
    // Only a leading xor d selects DoorsCS, and then the ret is looked for after it; otherwise the
    // Ion layout is tried from byte 0.
    if (const std::optional<Instruction> first = decode(0);
        size_ >= 4 && first && first->facts->action == Action::Xor && first->facts->source == Register::D) {
        shell = Shell::DoorsCS;
        at = first->length();
    }
    const std::optional<Instruction> ret = at < size_ ? decode(at) : std::nullopt;
    // The jr is decoded one byte after the ret, as a plain ret is one byte; at + 3 <= size_ leaves
    // room for the ret and a two-byte jr.
    const std::optional<Instruction> jr = plainReturn(ret) && at + 3 <= size_ ? decode(at + 1) : std::nullopt;
    if (jr && jr->facts->flow == Flow::Jump && jr->facts->operand == OperandKind::Relative && jr->displacement() >= 0) {
        // start is where the jr lands: with at = 0 and a displacement of 5, after = 3 and start =
        // 8.
        const std::uint32_t after = at + 1 + jr->length();
        const std::uint32_t start = after + static_cast<std::uint32_t>(jr->displacement());
        // The user's marks come first: a header they cover in part is not read.
        if (start <= size_ && allFree(0, start)) {
            // Only the bytes before after are code (the ret, the jr and for DoorsCS the xor); the
            // shell's data lies between after and start.
            for (std::uint32_t i = 0; i < after;) {
                const std::optional<Instruction> instruction = decode(i);
                if (!instruction)
                    return;
                addCode(i, *instruction);
                i += instruction->length();
            }
            // The entry gets a label even when it is the program's end.
            referenced_[start] = true;
            if (shell == Shell::DoorsCS) {
                // dw description, db 7,0, dw icon, dw associated library: the words point into the program.
                for (std::uint32_t w = after; w + 2 <= start; w += 2) {
                    const std::uint16_t value = word(w);
                    if (inside(value)) {
                        addWord(w);
                        // inside can give the end offset, which has no byte to mark.
                        if (*inside(value) < size_)
                            dataReferenced_[*inside(value)] = true;
                    }
                }
            }
            // Runs after the words so they are stepped over; the rest becomes text, such as the
            // Ion description, or bytes.
            headerData(after, start);
            result_.shell = shell;
            result_.shellEntry = start;
            // An entry at the very end has no instruction to follow.
            if (start < size_)
                pending_.push_back(start);
            return;
        }
    }
    // MirageOS: ret / db 1 / 15x15 icon (30 bytes) / db "description",0 / start:
    if (size_ >= MirageIconEnd + 2 && plainReturn(decode(0)) && byte(1) == MirageIconMark) {
        std::uint32_t end = MirageIconEnd;
        // The description runs over printable bytes from the icon's end, bounded by
        // MaxMirageDescription, and must end in a 0 before the program's end.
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

// Cuts data pieces where they meet graphics_ ranges: a part inside a graphic becomes Bytes with
// the graphic's row width as operand, and parts outside keep their kind. Code and Word pieces pass
// through. pieces_ must be in offset order, since g only moves forward.
void Analyser::applyGraphics()
{
    if (graphics_.empty())
        return;
    std::sort(graphics_.begin(), graphics_.end(),
              [](const Graphic& a, const Graphic& b) { return a.offset < b.offset; });
    std::vector<Piece> pieces;
    pieces.reserve(pieces_.size() + 2 * graphics_.size());
    std::size_t g = 0;
    for (const Piece& piece : pieces_) {
        if (piece.kind == PieceKind::Code || piece.kind == PieceKind::Word) {
            pieces.push_back(piece);
            continue;
        }
        const std::uint32_t end = piece.offset + piece.length;
        for (std::uint32_t at = piece.offset; at < end;) {
            // Graphics that end at or before at lie behind this piece and every later one.
            while (g < graphics_.size() && graphics_[g].end() <= at)
                ++g;
            Piece part = piece;
            part.offset = at;
            // Outside any graphic: the part runs to the next graphic's start or the piece's end,
            // and keeps zeroEnded only if it reaches the piece's end.
            if (g == graphics_.size() || graphics_[g].offset >= end || graphics_[g].offset > at) {
                const std::uint32_t stop = g == graphics_.size() ? end : std::min(end, std::max(at, graphics_[g].offset));
                part.length = static_cast<std::uint16_t>(stop - at);
                part.zeroEnded = piece.zeroEnded && stop == end;
                pieces.push_back(part);
                at = stop;
                continue;
            }
            const Graphic& graphic = graphics_[g];
            const std::uint32_t stop = std::min(end, graphic.end());
            // Neighbouring data pieces under one graphic merge while the total fits in 16 bits: a
            // Text piece at 100-110 and a Fill at 110-130 under a graphic at 104-124 give Text
            // 100-104, Bytes 104-124 and Fill 124-130. The offset check keeps an earlier graphic
            // of the same width apart.
            const bool sameGraphic = !pieces.empty() && pieces.back().kind == PieceKind::Bytes &&
                                     pieces.back().operand == graphic.width && pieces.back().offset >= graphic.offset &&
                                     pieces.back().offset + pieces.back().length == at &&
                                     pieces.back().length + (stop - at) <= Analysis::LongestPiece;
            if (sameGraphic) {
                pieces.back().length = static_cast<std::uint16_t>(pieces.back().length + (stop - at));
            } else {
                part.kind = PieceKind::Bytes;
                part.length = static_cast<std::uint16_t>(stop - at);
                part.operand = graphic.width;
                part.zeroEnded = false;
                pieces.push_back(part);
            }
            at = stop;
        }
    }
    pieces_ = std::move(pieces);
}

void Analyser::finish()
{
    // What nothing claimed is bytes.
    forEachFreeRun(
        [&](std::uint32_t offset, std::uint32_t end) { addPieces(offset, end - offset, PieceKind::Bytes); });
    // Pieces were appended in the order they were found; applyGraphics and pieceAt need them in
    // offset order.
    std::sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) { return a.offset < b.offset; });
    applyGraphics();
    result_.pieces = std::move(pieces_);
    // at runs to size_ inclusive, as the end can carry a label; scanning upward yields the
    // references already sorted.
    for (std::uint32_t at = 0; at <= size_; ++at)
        if (referenced_[at])
            result_.references.push_back(at);
    // One offset can be added more than once; sorting, then unique, leaves one of each identical
    // entry.
    std::sort(result_.handlers.begin(), result_.handlers.end());
    result_.handlers.erase(std::unique(result_.handlers.begin(), result_.handlers.end()), result_.handlers.end());
    std::sort(result_.notes.begin(), result_.notes.end());
    result_.notes.erase(std::unique(result_.notes.begin(), result_.notes.end()), result_.notes.end());
}

} // namespace analysis_detail

using analysis_detail::Analyser;
using platform::LoadAddress;

std::uint16_t addressOf(std::uint32_t offset) { return static_cast<std::uint16_t>(LoadAddress + offset); }

std::size_t Analysis::pieceAt(std::uint32_t offset) const
{
    // upper_bound finds the first piece starting after offset, and the one before it holds offset:
    // with pieces at 0, 3 and 5, offset 4 gives 2 - 1 = 1.
    const auto after = std::upper_bound(pieces.begin(), pieces.end(), offset,
                                        [](std::uint32_t value, const Piece& piece) { return value < piece.offset; });
    return static_cast<std::size_t>(after - pieces.begin()) - 1;
}

Analysis analyse(std::string_view programDigits, const CommandSet& commands, const Marks& marks)
{
    // Checked first, so a command table that cannot decode throws before any work is done.
    commands.CheckDecodable();
    // Clearing the low bit of the size drops a last unpaired digit: 7 digits give 6.
    const std::string_view whole = programDigits.substr(0, programDigits.size() & ~std::size_t{1});
    // Digits already in upper case are used in place; otherwise a copy raises a to f to A to F and
    // keeps any other character as it is.
    if (std::all_of(whole.begin(), whole.end(), isUpperHexDigit))
        return Analyser(whole, commands, marks).run();
    std::string digits;
    digits.reserve(whole.size());
    for (const char c : whole)
        digits.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
    return Analyser(digits, commands, marks).run();
}

} // namespace quorvel
