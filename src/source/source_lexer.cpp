/*
 * Cuts one line of assembler source into coloured tokens. First the comment is split off at a ';'
 * outside any double-quoted string. Then come the word at column 0, the mnemonic (a '.' or '#'
 * before it is included when the assembler's directive table knows that spelling) and, among the
 * operands, strings and the words found in the label or name sets. setNamesOf fills those sets
 * from a SourceViewState. changedLines keeps the common first and last lines of two texts so only
 * the middle is redrawn.
 */
#include "source/source_lexer.h"

#include "assembler/assembler.h"
#include "source/source_view_state.h"

namespace quorvel {

namespace {

bool isWordByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Every byte from 80h up counts as a word byte, so a UTF-8 name stays one word; the cast keeps
    // this true where char is signed.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || byte >= 0x80;
}

std::size_t wordEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && isWordByte(text[at]))
        ++at;
    return at;
}

} // namespace

void SourceLexer::setNames(std::unordered_set<std::string> labels, std::unordered_set<std::string> names)
{
    labels_ = std::move(labels);
    names_ = std::move(names);
}

void SourceLexer::setNamesOf(const SourceViewState& state)
{
    const SourceDocument& document = state.document();
    std::unordered_set<std::string> labels;
    for (const auto& [label, line] : document.labelLines)
        labels.insert(label);
    std::unordered_set<std::string> names;
    for (std::uint32_t i = 0; i < state.lineCount(); ++i) {
        if (const std::optional<EquateLine> equate = equateLine(state.lineText(i)))
            names.emplace(equate->name);
        // The equ test runs before this break, so an equ on the first line with bytes is still
        // collected.
        if (document.lines[i].length > 0)
            break; // the equates come before the program's first byte
    }
    setNames(std::move(labels), std::move(names));
}

std::vector<SourceToken> SourceLexer::tokens(std::string_view line) const
{
    using Kind = SourceToken::Kind;
    std::vector<SourceToken> found;
    // The comment: from a ';' that no string holds.
    std::size_t end = line.size();
    bool inString = false;
    // Each '"' flips the state, with no escapes: in `db "a;b" ; c` the ';' at index 5 is skipped
    // and the comment starts at index 9.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            inString = !inString;
        if (line[i] == ';' && !inString) {
            end = i;
            break;
        }
    }
    const std::string_view code = line.substr(0, end);
    const auto nameKind = [this](std::string_view word) {
        return labels_.contains(std::string(word)) ? Kind::Label : Kind::Name;
    };

    // A label or a name's definition starts the line.
    std::size_t i = 0;
    // Only a word at column 0 is a definition; an indented line gets none.
    if (!code.empty() && isWordByte(code[0])) {
        i = wordEnd(code, 0);
        found.push_back({0, i, nameKind(code.substr(0, i))});
    }
    // The instruction or directive, with the '.' or '#' the directive is spelt with.
    const std::size_t afterDefinition = i;
    while (i < code.size() && !isWordByte(code[i]))
        ++i;
    const std::size_t mnemonicEnd = wordEnd(code, i);
    if (mnemonicEnd > i) {
        std::size_t start = i;
        assembler::DirectiveUse use = assembler::DirectiveUse::None;
        // The '.' or '#' is tried only when it lies after the definition word. For ".db", i stops
        // at 1 and ".db" is looked up; if the table knows it, start moves back to 0 so the token
        // covers the dot. Otherwise the bare word is looked up.
        if (start > afterDefinition && (code[start - 1] == '.' || code[start - 1] == '#'))
            use = assembler::directiveUse(code.substr(start - 1, mnemonicEnd - start + 1));
        if (use != assembler::DirectiveUse::None)
            --start;
        else
            use = assembler::directiveUse(code.substr(start, mnemonicEnd - start));
        const Kind kind = use == assembler::DirectiveUse::Data      ? Kind::Data
                          : use == assembler::DirectiveUse::Control ? Kind::Directive
                                                                    : Kind::Instruction;
        found.push_back({start, mnemonicEnd - start, kind});
    }
    // Operands: strings are data, words are labels or names when the source has them.
    for (std::size_t at = mnemonicEnd; at < code.size();) {
        if (code[at] == '"') {
            const std::size_t close = code.find('"', at + 1);
            // An unclosed string runs to the end of the code part, matching the comment scan,
            // which also treats it as still open.
            const std::size_t stop = close == std::string_view::npos ? code.size() : close + 1;
            found.push_back({at, stop - at, Kind::Data});
            at = stop;
            continue;
        }
        // A word is looked up only from its first byte.
        if (!isWordByte(code[at]) || (at > 0 && isWordByte(code[at - 1]))) {
            ++at;
            continue;
        }
        const std::size_t stop = wordEnd(code, at);
        const std::string word(code.substr(at, stop - at));
        // Words that are neither labels nor names, such as registers and numbers, get no token.
        if (labels_.contains(word))
            found.push_back({at, stop - at, Kind::Label});
        else if (names_.contains(word))
            found.push_back({at, stop - at, Kind::Name});
        at = stop;
    }
    if (end < line.size())
        found.push_back({end, line.size() - end, Kind::Comment});
    return found;
}

// The common head is found first, and the tail loop stops at first, so no line counts twice.
// Before A B C and after A X C give first 1, ends 2 and 2, so {1,1,1}. Two equal lists of n lines
// give {n,0,0}.
ChangedLines changedLines(std::size_t beforeCount, std::size_t afterCount,
                          const std::function<bool(std::size_t before, std::size_t after)>& sameLine)
{
    std::size_t first = 0;
    while (first < beforeCount && first < afterCount && sameLine(first, first))
        ++first;
    std::size_t beforeEnd = beforeCount;
    std::size_t afterEnd = afterCount;
    while (beforeEnd > first && afterEnd > first && sameLine(beforeEnd - 1, afterEnd - 1)) {
        --beforeEnd;
        --afterEnd;
    }
    return {first, beforeEnd - first, afterEnd - first};
}

ChangedLines changedLines(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after)
{
    // Lines are compared by their text.
    return changedLines(before.size(), after.size(),
                        [&](std::size_t a, std::size_t b) { return before[a] == after[b]; });
}

} // namespace quorvel
