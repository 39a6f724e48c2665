// Of the Assembler, the statement parser: what one statement is (label, equate, directive,
// instruction) and the operands an instruction is written with.

#include "assembler/assembler_internals.h"

#include <algorithm>
#include <cstdio>

namespace quorvel::assembler {

namespace detail {

// expanded: the defines of the statement are in place already, and what
// they made is not expanded again.
void Assembler::statement(const Piece& raw, int includeDepth, int expansionDepth, bool expanded)
{
    // Trims the statement and drops it when it is empty or when .end has already been seen.
    Piece piece = trimmed(raw);
    if (piece.text.empty() || ended_)
        return;
    // Every statement counts, including each one a define or macro expands into. Past the limit,
    // only the first extra statement reports an error; all later ones are dropped silently.
    if (++expandedStatements_ > MaxExpandedStatements) {
        if (expandedStatements_ == MaxExpandedStatements + 1)
            error(piece, 0, "the source makes more than 262,144 statements");
        return;
    }
    // A label with its colon at the start of a statement.
    if (isNameStart(piece.text[0])) {
        // A name followed directly by ':' is a label, but "name:=" is not taken as one, and a
        // doubled colon "name::" is also accepted. "name: equ 5" is an equate written with a
        // colon, not a label. Otherwise the label is defined at the current address, and the rest
        // of the statement, as in "loop: djnz loop", is parsed on.
        const std::size_t end = nameEnd(piece.text, 0);
        if (end < piece.text.size() && piece.text[end] == ':' &&
            !(end + 1 < piece.text.size() && piece.text[end + 1] == '=')) {
            std::size_t next = end + 1;
            if (next < piece.text.size() && piece.text[next] == ':')
                ++next;
            if (equateFollows(piece, next, piece.text.size())) {
                equate(piece, 0, end, next, piece.text.size());
                return;
            }
            defineLabel(piece, 0, end);
            piece = trimmed(piece.sub(next));
            if (piece.text.empty())
                return;
        }
    }
    // When expandDefines changes anything, the replaced text lives in a new buffer, so comparing
    // data pointers tells whether an expansion happened. The new text is split at every '\' and
    // each part becomes a statement of its own; unchanged text goes on below.
    if (!defines_.empty() && !expanded) {
        Piece replaced = piece;
        // A false result from expandDefines ends the statement.
        if (!expandDefines(piece, replaced))
            return;
        if (replaced.text.data() != piece.text.data()) {
            for (const auto& [offset, length] : splitTopLevel(replaced.text, '\\'))
                statement(replaced.sub(offset, length), includeDepth, expansionDepth, true);
            return;
        }
    }
    const std::string_view text = piece.text;
    // The first word may begin with '.' or '#' and then runs over name characters; a statement
    // that starts with any other non-name character gives wordEnd 0.
    std::size_t wordEnd = text[0] == '.' || text[0] == '#' ? 1 : 0;
    wordEnd = nameEnd(text, wordEnd);
    if (wordEnd == 0 && text[0] == '=') {
        error(piece, 0, "'=' needs a name before it");
        return;
    }
    const std::string word = lowerCased(text.substr(0, wordEnd));
    const Directive directive = directiveNamed(word);
    // The order of checks decides between words that could be several things: directives first,
    // then macros, then the ROM-call words, then instructions, then "NAME equ value". A macro can
    // therefore take the name of an instruction or of bcall, but not of any other directive.
    if (directive != Directive::None && directive != Directive::RomCall && directive != Directive::RomJump) {
        directiveStatement(directive, piece, wordEnd, includeDepth);
        return;
    }
    if (const auto macro = macros_.find(word); macro != macros_.end()) {
        callMacro(macro->second, piece, wordEnd, includeDepth, expansionDepth);
        return;
    }
    if (directive == Directive::RomCall || directive == Directive::RomJump) {
        romCall(directive, piece, wordEnd);
        return;
    }
    if (encoder_->isOperation(word)) {
        instruction(word, piece, wordEnd);
        return;
    }
    // The value of an equate reached through a define expansion is not expanded again; otherwise
    // equate expands it.
    if (isNameStart(text[0]) && equateFollows(piece, wordEnd, text.size())) {
        equate(piece, 0, wordEnd, wordEnd, text.size(), !expanded);
        return;
    }
    if (wordEnd == 0)
        error(piece, 0, "unexpected '" + std::string(1, text[0]) + "'");
    else
        error(piece, 0, "'" + std::string(text.substr(0, wordEnd)) + "' is not an instruction, directive or macro");
}

// True when the lowercased word is an instruction, a directive, a macro name or a define name.
bool Assembler::isKnownWord(const std::string& lower) const
{
    return encoder_->isOperation(lower) || directiveNamed(lower) != Directive::None || macros_.contains(lower) ||
           defines_.contains(lower);
}

// After a name: "equ", ".equ" or "=" (and not "==").
bool Assembler::equateFollows(const Piece& piece, std::size_t at, std::size_t end) const
{
    const std::string_view text = piece.text;
    while (at < end && isBlank(text[at]))
        ++at;
    if (at < end && text[at] == '=')
        return !(at + 1 < end && text[at + 1] == '=');
    std::size_t wordStart = at;
    if (at < end && text[at] == '.')
        ++at;
    const std::size_t wordEnd = nameEnd(text, at);
    return wordEnd > wordStart && isEquateWord(lowerCased(text.substr(wordStart, wordEnd - wordStart)));
}

// A label that does not start with '.' or '@' becomes the current scope. This happens before the
// duplicate check, so a repeated name still sets the scope. The label's value is address_ at this
// point of the first pass and is known at once. A second definition is reported together with
// where the first one was, and the first definition stays.
void Assembler::defineLabel(const Piece& piece, std::size_t start, std::size_t end)
{
    const std::string_view name = piece.text.substr(start, end - start);
    if (name[0] != '.' && name[0] != '@')
        scope_ = std::string(name);
    const std::uint32_t index = internName(name);
    Symbol& symbol = symbols_[index];
    if (symbol.state != Symbol::State::Unset) {
        error(piece, start, "'" + std::string(name) + "' is already defined" + definedAt(symbol));
        return;
    }
    symbol.state = Symbol::State::Label;
    symbol.known = true;
    symbol.value = address_;
    symbol.line = currentLine_;
}

// NAME equ VALUE, from the name's place to the line's end.
// expand: the defines of the value are not in place yet (#define SPAN 5 and
// SIZE .equ 4+SPAN*5).
void Assembler::equate(const Piece& piece, std::size_t nameStart, std::size_t nameStop, std::size_t after, std::size_t end,
            bool expand)
{
    // Skips blanks, then either the '=' or the equ word with its optional dot, so at ends up where
    // the value starts.
    std::size_t at = after;
    const std::string_view text = piece.text;
    while (at < end && isBlank(text[at]))
        ++at;
    if (at < end && text[at] == '=')
        ++at;
    else if (at < end)
        at = nameEnd(text, at + (text[at] == '.' ? 1 : 0));
    const std::string_view name = text.substr(nameStart, nameStop - nameStart);
    Statement statement;
    statement.kind = Kind::Equate;
    statement.line = currentLine_;
    statement.address = address_;
    statement.piece = piece;
    Item item;
    // The value runs from at to end; with "#define SPAN 5", "SIZE .equ 4+SPAN*5" is expanded to
    // 4+5*5 before compiling.
    const Piece value = trimmed(piece.sub(at, end - at));
    Piece expanded = value;
    if (expand && !defines_.empty() && !expandDefines(value, expanded))
        return;
    if (expanded.text.data() != value.text.data()) {
        // The expansion is a text of its own: its columns lead back to the line.
        expanded = trimmed(expanded);
        statement.piece = expanded;
        if (!compileIn(expanded, expanded, item.expression))
            return;
    } else if (!compileIn(piece, value, item.expression)) {
        return;
    }
    // A name that is already defined is reported only after its value has compiled, so a bad value
    // reports that error instead.
    const std::uint32_t index = internName(name);
    statement.symbol = index;
    Symbol& symbol = symbols_[index];
    if (symbol.state != Symbol::State::Unset) {
        error(piece, nameStart, "'" + std::string(name) + "' is already defined" + definedAt(symbol));
        return;
    }
    // The statement is pushed and the symbol refers to it by index, so the second pass can
    // evaluate it again once every symbol is known.
    statements_.push_back(std::move(statement));
    addItem(statements_.back(), item);
    symbol.state = Symbol::State::Equate;
    symbol.equate = statements_.size() - 1;
    symbol.line = currentLine_;
    // The value is also tried with what is defined so far. If it is known, the symbol is marked
    // known with that value; a value that depends on something not yet known leaves the symbol
    // unknown here.
    const Value known = evaluate(items_[statements_.back().firstItem].expression, address_, false);
    if (known.known) {
        symbols_[index].known = true;
        symbols_[index].value = known.value;
    }
}

// Handles the directives that produce statements or change assembler state directly; each case
// returns when it is done.
void Assembler::directiveStatement(Directive directive, const Piece& piece, std::size_t wordEnd, int includeDepth)
{
    const Piece rest = trimmed(piece.sub(wordEnd));
    switch (directive) {
    // org needs a value known at this point, because the address of every following statement
    // depends on it. It emits no bytes; it only sets address_ and marks the address as placed.
    case Directive::Org: {
        Expr expression;
        if (!compile(rest, expression))
            return;
        const std::optional<std::int64_t> value = knownNow(rest, expression, "the address of org");
        if (!value)
            return;
        if (*value < 0 || *value > 0xFFFF) {
            error(rest, 0, "org " + number(*value) + " is outside 0 to FFFFh");
            return;
        }
        address_ = static_cast<std::uint32_t>(*value);
        pastEnd_ = false;
        placed_ = true;
        return;
    }
    case Directive::Align: {
        Expr expression;
        if (!compile(rest, expression))
            return;
        const std::optional<std::int64_t> value = knownNow(rest, expression, "the alignment");
        if (!value)
            return;
        if (*value < 1 || *value > 0x10000) {
            error(rest, 0, "an alignment of " + number(*value) + " is outside 1 to 65536");
            return;
        }
        const auto step = static_cast<std::uint32_t>(*value);
        // Counts the bytes up to the next multiple of step: at 8005h with align 16, (16 - 5) % 16
        // is 11, so the next address is 8010h. An address that is already aligned gives 0, not 16.
        const std::uint32_t size = (step - address_ % step) % step;
        Statement& pushed = push(Kind::Fill, piece, size);
        // An empty item makes the second pass fill with zeros.
        addItem(pushed, Item{});
        advance(piece, size);
        return;
    }
    case Directive::Fail: {
        const std::string text = trimText(rest.text);
        // The message is the text without its surrounding double quotes, ".error" when nothing
        // follows, and the trimmed text otherwise; it is always reported as an error.
        const bool quotedText = text.size() >= 2 && text.front() == '"' && text.back() == '"';
        error(piece, 0, quotedText ? shown(std::string_view(text).substr(1, text.size() - 2))
                                   : text.empty() ? std::string(".error") : shown(text));
        return;
    }
    case Directive::BinaryMode: {
        // The mode is compared ignoring case and sets outputForm_; any other mode is an error and
        // leaves outputForm_ as it was.
        const std::string mode = lowerCased(trimText(rest.text));
        if (mode == "ti8x" || mode == "ti83p" || mode == "ti83plus")
            outputForm_ = "8xp";
        else if (mode == "raw" || mode == "binary")
            outputForm_ = "bin";
        else if (mode == "intelhex")
            outputForm_ = "hex";
        else
            error(rest, 0, "the binary mode '" + shown(rest.text) + "' (Brass) is not one Quorvel writes: ti8x, raw or intelhex");
        return;
    }
    case Directive::VariableName: {
        std::string name = trimText(rest.text);
        // One pair of matching single or double quotes around the name is removed; the name is
        // stored even when it is empty.
        if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
            name = name.substr(1, name.size() - 2);
        variableName_ = name;
        return;
    }
    case Directive::Bytes:
    case Directive::Words: {
        const bool words = directive == Directive::Words;
        // partItems_ is reused as scratch space across calls and is cleared first.
        std::vector<Item>& parts = partItems_;
        parts.clear();
        std::uint32_t size = 0;
        if (rest.text.empty()) {
            error(piece, wordEnd, "a value is missing");
            return;
        }
        for (const auto& [offset, length] : splitTopLevel(rest.text, ',')) {
            const Piece part = trimmed(rest.sub(offset, length));
            Item item;
            item.textFirst = static_cast<std::uint32_t>(texts_.size());
            // A quoted part is text only in the byte directives, and only when it decodes. A
            // single-quoted part that decodes to exactly one character is a value instead, so 'A'
            // is one number while "A" is one byte of text.
            if (!words && part.text.size() >= 2 && (part.text[0] == '"' || part.text[0] == '\'') &&
                part.text.back() == part.text[0] && stringLiteral(part, texts_) &&
                (part.text[0] == '"' || texts_.size() - item.textFirst != 1)) {
                item.isText = true;
                item.textLength = static_cast<std::uint32_t>(texts_.size() - item.textFirst);
                size += item.textLength;
            } else {
                // Characters that stringLiteral appended for a part that became a value are
                // dropped again.
                texts_.resize(item.textFirst);
                // A part that does not compile adds neither an item nor size, so the items after
                // it move up one place.
                if (!compileIn(piece, part, item.expression))
                    continue;
                // The size is counted here so the first pass advances the address by exactly the
                // bytes the second pass writes.
                size += words ? 2 : 1;
            }
            parts.push_back(item);
        }
        Statement& pushed = push(words ? Kind::Words : Kind::Bytes, piece, size);
        for (const Item& item : parts)
            addItem(pushed, item);
        advance(piece, size);
        return;
    }
    case Directive::Fill:
    case Directive::Block: {
        const auto parts = splitTopLevel(rest.text, ',');
        // .fill and its aliases take a count and an optional value, .block takes only a count, and
        // an empty argument is reported the same way.
        if (rest.text.empty() || parts.size() > 2 || (directive == Directive::Block && parts.size() > 1)) {
            error(rest, 0, directive == Directive::Block ? ".block takes a count" : ".fill takes a count and a value");
            return;
        }
        const Piece countText = trimmed(rest.sub(parts[0].first, parts[0].second));
        Expr count;
        if (!compile(countText, count))
            return;
        // The count must be known now because it moves the address; it may be anywhere from 0 up
        // to AddressSpace.
        const std::optional<std::int64_t> value = knownNow(countText, count, "the count");
        if (!value)
            return;
        if (*value < 0 || *value > AddressSpace) {
            error(countText, 0, "a count of " + number(*value) + " is outside 0 to 65536");
            return;
        }
        Item fill;
        // Without a value, the fill item's expression stays empty and the second pass writes
        // zeros.
        if (parts.size() == 2) {
            const Piece valueText = trimmed(rest.sub(parts[1].first, parts[1].second));
            if (!compileIn(piece, valueText, fill.expression))
                return;
        }
        Statement& pushed = push(Kind::Fill, piece, static_cast<std::uint32_t>(*value));
        addItem(pushed, fill);
        advance(piece, static_cast<std::uint32_t>(*value));
        return;
    }
    case Directive::Equ:
        error(piece, 0, "equ needs a name before it");
        return;
    case Directive::Ignore:
        return;
    case Directive::End:
        // ended_ makes statement() drop everything after this point.
        ended_ = true;
        return;
    case Directive::Include:
        include(piece, wordEnd, includeDepth);
        return;
    case Directive::Define:
        define(piece, wordEnd);
        return;
    // Any other directive that reaches here, such as conditionals or macro markers, is reported as
    // not allowed.
    default:
        error(piece, 0, "'" + std::string(piece.text.substr(0, wordEnd)) + "' is not allowed here");
        return;
    }
}

// Decodes the characters between the quotes of part, which the caller has checked begins and ends
// with the same quote, and appends their bytes to out. literalCharacter reads one character or
// escape and advances at. An escape that fails or runs onto the closing quote is an error, and so
// is an unescaped quote inside the text. On failure, out may keep bytes already appended.
bool Assembler::stringLiteral(const Piece& part, std::string& out)
{
    const std::string_view text = part.text;
    const char quote = text[0];
    std::size_t at = 1;
    while (at < text.size() - 1) {
        const std::size_t start = at;
        const std::optional<std::uint8_t> c = literalCharacter(text, at);
        if (!c || at > text.size() - 1) {
            error(part, start, "the string ends inside an escape");
            return false;
        }
        if (text[start] == quote && start < text.size() - 1) {
            error(part, start, std::string("a ") + quote + " inside the string needs a backslash");
            return false;
        }
        out.push_back(static_cast<char>(*c));
    }
    return true;
}

// bcall(x), b_call(x), b_call x: the table's ROM-call row. bjump(x): call 50h, dw x.
void Assembler::romCall(Directive directive, const Piece& piece, std::size_t wordEnd)
{
    // Surrounding parentheses are removed only when the text both starts with '(' and ends with
    // ')', so "bcall(x)" and "bcall x" compile the same expression.
    Piece rest = trimmed(piece.sub(wordEnd));
    if (!rest.text.empty() && rest.text[0] == '(' && rest.text.back() == ')')
        rest = trimmed(rest.sub(1, rest.text.size() - 2));
    Item item;
    if (!compileIn(piece, rest, item.expression))
        return;
    // The ROM-call statement carries its row directly, so the second pass uses that row without
    // matching forms and takes the item as operand 0.
    if (directive == Directive::RomCall) {
        const int row = encoder_->romCallRow();
        if (row == 0) {
            error(piece, 0, "the command table has no ROM-call row");
            return;
        }
        item.operand = 0;
        Statement& pushed = push(Kind::Instruction, piece, encoder_->bytes(row).length);
        pushed.row = row;
        addItem(pushed, item);
        advance(piece, pushed.size);
        return;
    }
    // bjump becomes two statements: a call whose word operand is the constant RomJumpVector, then
    // a dw of the target. Each advances the address, by the call's length and by 2.
    const Encoder::Shape* call = encoder_->plainCall();
    if (!call || call->kind != OperandKind::Word) {
        error(piece, 0, "the command table has no call row");
        return;
    }
    Item target;
    target.expression = constant(RomJumpVector);
    target.operand = 0;
    Statement& jump = push(Kind::Instruction, piece, call->length);
    jump.shape = call;
    addItem(jump, target);
    advance(piece, call->length);
    Statement& word = push(Kind::Words, piece, 2);
    addItem(word, item);
    advance(piece, 2);
}

// Splits the operands at top-level commas, classifies each one and finds a shape in the command
// table, which may rewrite the operands. The statement is pushed with the shape's length, so the
// address advances regardless of how its operands compile.
void Assembler::instruction(const std::string& operation, const Piece& piece, std::size_t wordEnd)
{
    const Piece rest = trimmed(piece.sub(wordEnd));
    std::vector<Operand> operands;
    if (!rest.text.empty()) {
        for (const auto& [offset, length] : splitTopLevel(rest.text, ',')) {
            const Piece part = trimmed(rest.sub(offset, length));
            // "ld a," and "ld ,a" both contain an empty part and are rejected.
            if (part.text.empty()) {
                error(rest, offset, "an operand is missing");
                return;
            }
            operands.push_back(classify(part));
        }
    }
    if (operands.size() > 3) {
        error(rest, 0, "'" + operation + "' has at most 3 operands");
        return;
    }
    const Encoder::Shape* shape = findShape(operation, operands);
    if (!shape) {
        error(piece, 0, "'" + std::string(piece.text) + "' is not an instruction of the command table");
        return;
    }
    Statement& pushed = push(Kind::Instruction, piece, shape->length);
    pushed.shape = shape;
    for (std::size_t index = 0; index < operands.size(); ++index) {
        const Operand& operand = operands[index];
        // Keyword operands carry no value and get no item.
        if (!operand.value)
            continue;
        Item item;
        item.operand = static_cast<std::int8_t>(index);
        // An operand that findShape rewrote from (ix) to (ix+#) has no text of its own, so it gets
        // the constant 0.
        if (operand.zero) {
            item.expression = constant(0);
        } else {
            if (!compileIn(piece, operand.text, item.expression)) {
                // A value that fails to compile turns the statement into Nothing, so the second
                // pass writes no bytes. The address still advances by the shape's length, so later
                // addresses don't shift.
                statements_.back().kind = Kind::Nothing;
                continue;
            }
        }
        addItem(statements_.back(), item);
    }
    advance(piece, shape->length);
}

// Classifies one operand text either as a keyword pattern or as a value pattern with its
// expression text. The compared form drops blanks and lowercases ASCII letters, so "( HL )" is
// matched as "(hl)".
Assembler::Operand Assembler::classify(const Piece& part) const
{
    Operand operand;
    const std::string_view text = part.text;
    std::string compact;
    compact.reserve(text.size());
    for (const char c : text)
        if (!isBlank(c))
            compact.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    if (encoder_->isKeyword(compact)) {
        operand.pattern = std::move(compact);
        return operand;
    }
    operand.value = true;
    // Only a text whose first '(' closes at its last character counts as indirect, so "(5)+(6)" is
    // a plain value "#" while "(5+6)" is "(#)".
    if (text[0] == '(' && text.back() == ')' && closingParen(text) == text.size() - 1) {
        // "(ix-2)" gives pattern "(ix+#)" and text "-2": the expression starts at the sign, after
        // skipping blanks following '(' and the two letters ix or iy.
        if (compact.size() > 4 && (compact.starts_with("(ix") || compact.starts_with("(iy")) &&
            (compact[3] == '+' || compact[3] == '-')) {
            // The value keeps its sign: "(ix-2)" is ix + (-2).
            std::size_t at = 1;
            while (isBlank(text[at]))
                ++at;
            at += 2;
            operand.pattern = compact.substr(0, 3) + "+#)";
            operand.text = trimmed(part.sub(at, text.size() - 1 - at));
            return operand;
        }
        operand.pattern = "(#)";
        operand.text = trimmed(part.sub(1, text.size() - 2));
        return operand;
    }
    operand.pattern = "#";
    operand.text = part;
    return operand;
}

// Returns the index of the ')' that closes the first '(' that scanCode passes on, or npos when
// none does.
std::size_t Assembler::closingParen(std::string_view text)
{
    int depth = 0;
    std::size_t found = std::string_view::npos;
    scanCode(text, [&](std::size_t i, char c) {
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0) {
            found = i;
            return false;
        }
        return true;
    });
    return found;
}

// The table's shape for the operands, trying the forms sources also
// write: (ix) for (ix+0), "sub a,b" for "sub b", "(5)+1" as a value, ex af,af.
const Encoder::Shape* Assembler::findShape(const std::string& operation, std::vector<Operand>& operands) const
{
    // A key is the operation, a space, then the operand patterns joined by commas, such as "ld
    // a,(#)".
    const auto key = [&operation](const std::vector<Operand>& list) {
        std::string shape = operation;
        for (std::size_t i = 0; i < list.size(); ++i) {
            shape += i == 0 ? ' ' : ',';
            shape += list[i].pattern;
        }
        return shape;
    };
    if (const Encoder::Shape* shape = encoder_->find(key(operands)))
        return shape;
    // Masks 1 to 15 try every combination of four rewrites in increasing order. Bit 1 turns (ix)
    // or (iy) into a zero displacement, bit 2 takes (#) as a plain value, bit 4 drops a leading a
    // from two operands, and bit 8 reads af,af as af,af'. A mask that changes nothing is skipped.
    // The first key found wins, and only then are the operands replaced.
    for (unsigned mask = 1; mask < 16; ++mask) {
        std::vector<Operand> tried = operands;
        bool changed = false;
        for (Operand& operand : tried) {
            if ((mask & 1) && (operand.pattern == "(ix)" || operand.pattern == "(iy)")) {
                operand.pattern = operand.pattern.substr(0, 3) + "+#)";
                operand.value = true;
                operand.zero = true;
                changed = true;
            }
            // The operand's text stays the inner expression, so (5) is evaluated as 5.
            if ((mask & 2) && operand.pattern == "(#)") {
                operand.pattern = "#";
                changed = true;
            }
        }
        if ((mask & 8) && tried.size() == 2 && tried[0].pattern == "af" && tried[1].pattern == "af") {
            tried[1].pattern = "af'";
            changed = true;
        }
        if ((mask & 4) && tried.size() == 2 && tried[0].pattern == "a") {
            tried.erase(tried.begin());
            changed = true;
        }
        if (!changed)
            continue;
        if (const Encoder::Shape* shape = encoder_->find(key(tried))) {
            operands = std::move(tried);
            return shape;
        }
    }
    return nullptr;
}

} // namespace detail

} // namespace quorvel::assembler
