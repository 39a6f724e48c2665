// The text rules the assembler reads a source by: names, code and comment, top-level commas,
// the directive words, and how messages quote it.

#include "assembler/assembler_internals.h"

namespace quorvel::assembler::detail {

// Formats value as uppercase hex, padded to at least digits digits, with an h suffix: hex(255,2)
// is "FFh", hex(5,4) is "0005h", and hex(4096,2) is "1000h". A negative value prints as its 64-bit
// two's-complement pattern, so callers pass the magnitude or mask the value first.
std::string hex(std::int64_t value, int digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*llXh", digits, static_cast<unsigned long long>(value));
    return text;
}

// A value in messages: decimal, and hex for the larger ones.
std::string number(std::int64_t value)
{
    // Values from -9 to 9 read the same in both bases, so only decimal is given. Otherwise the hex
    // follows in parentheses with the sign kept outside: 300 gives "300 (12Ch)" and -200 gives
    // "-200 (-C8h)".
    if (value >= -9 && value <= 9)
        return std::to_string(value);
    return std::to_string(value) + " (" + (value < 0 ? "-" + hex(-value, 2) : hex(value, 2)) + ")";
}

// Source text quoted in a message: escaped, and cut after QuotedText characters.
std::string shown(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < QuotedText; ++i)
        appendEscaped(out, text[i]);
    // "..." is added only when characters were cut, so a text of exactly QuotedText characters is
    // shown whole.
    if (text.size() > QuotedText)
        out += "...";
    return out;
}

// Removes blanks from both ends through piece.sub, so the result keeps its columns relative to the
// source; an all-blank piece becomes an empty piece.
Piece trimmed(const Piece& piece)
{
    std::size_t begin = 0;
    std::size_t end = piece.text.size();
    while (begin < end && isBlank(piece.text[begin]))
        ++begin;
    while (end > begin && isBlank(piece.text[end - 1]))
        --end;
    return piece.sub(begin, end - begin);
}

// Returns the offset of the first ';' that scanCode passes to the callback, or the whole length
// when there is none. For example, "ld a,5 ; x" gives 7.
std::size_t codeEnd(std::string_view text)
{
    std::size_t end = text.size();
    scanCode(text, [&end](std::size_t i, char c) {
        if (c == ';') {
            end = i;
            return false;
        }
        return true;
    });
    return end;
}

// The pieces between top-level commas (or `\` separators).
std::vector<std::pair<std::size_t, std::size_t>> splitTopLevel(std::string_view text, char separator)
{
    // Returns (offset, length) pairs relative to text, always at least one: an empty text gives
    // one (0,0) pair, and a trailing separator gives an empty last part. Commas inside parentheses
    // don't split, so "(1,2),3" gives (0,5) and (6,1). The backslash separator splits at any
    // depth, and a stray ')' clamps depth at 0 instead of letting it go negative.
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    std::size_t start = 0;
    int depth = 0;
    scanCode(text, [&](std::size_t i, char c) {
        if (c == '(')
            ++depth;
        else if (c == ')')
            depth = std::max(0, depth - 1);
        else if (c == separator && (depth == 0 || separator == '\\')) {
            parts.emplace_back(start, i - start);
            start = i + 1;
        }
        return true;
    });
    parts.emplace_back(start, text.size() - start);
    return parts;
}

// Returns the first index from at that is not a name character, or at itself when text[at] is not
// one.
std::size_t nameEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && isNameCharacter(text[at]))
        ++at;
    return at;
}

// Maps a lowercased word, including any leading dot or #, to its directive; words not in the table
// give None. Several spellings share one directive; for example, ds, .ds and defs map to the same
// Fill as .fill. The table is built once, on first use.
Directive directiveNamed(std::string_view lower)
{
    static const std::unordered_map<std::string_view, Directive> names = {
        {"org", Directive::Org},         {".org", Directive::Org},         {"db", Directive::Bytes},
        {".db", Directive::Bytes},       {"defb", Directive::Bytes},       {".byte", Directive::Bytes},
        {"defm", Directive::Bytes},      {"dm", Directive::Bytes},         {".text", Directive::Bytes},
        {".ascii", Directive::Bytes},    {"byte", Directive::Bytes},       {"dw", Directive::Words},
        {".dw", Directive::Words},       {"defw", Directive::Words},       {".word", Directive::Words},
        {"word", Directive::Words},      {".fill", Directive::Fill},       {"fill", Directive::Fill},
        {".block", Directive::Block},    {"ds", Directive::Fill},          {".ds", Directive::Fill},
        {"defs", Directive::Fill},       {"block", Directive::Block},      {".equ", Directive::Equ},
        {"equ", Directive::Equ},         {".list", Directive::Ignore},     {".nolist", Directive::Ignore},
        {".echo", Directive::Ignore},    {"list", Directive::Ignore},      {"nolist", Directive::Ignore},
        {".title", Directive::Ignore},   {".module", Directive::Ignore},   {".export", Directive::Ignore},
        {".end", Directive::End},        {"end", Directive::End},          {"#include", Directive::Include},
        {".include", Directive::Include}, {"include", Directive::Include}, {"#define", Directive::Define},
        {".define", Directive::Define},  {"#undef", Directive::Undef},     {"#undefine", Directive::Undef},
        {".undef", Directive::Undef},    {"#if", Directive::If},           {".if", Directive::If},
        {"#ifdef", Directive::IfDef},    {".ifdef", Directive::IfDef},     {"#ifndef", Directive::IfNotDef},
        {".ifndef", Directive::IfNotDef}, {"#elif", Directive::ElseIf},    {".elif", Directive::ElseIf},
        {"#else", Directive::Else},      {".else", Directive::Else},       {"#endif", Directive::EndIf},
        {".endif", Directive::EndIf},    {"#macro", Directive::Macro},     {".macro", Directive::Macro},
        {"#endmacro", Directive::EndMacro}, {".endmacro", Directive::EndMacro}, {".endm", Directive::EndMacro},
        {"#endm", Directive::EndMacro},  {"endm", Directive::EndMacro},    {"endmacro", Directive::EndMacro},  {"bcall", Directive::RomCall},    {"b_call", Directive::RomCall},
        {"bjump", Directive::RomJump},   {"b_jump", Directive::RomJump},
        {".error", Directive::Fail},     {"#error", Directive::Fail},      {".fail", Directive::Fail},
        {"#comment", Directive::Comment}, {".comment", Directive::Comment}, {"#endcomment", Directive::EndComment},
        {".endcomment", Directive::EndComment}, {".align", Directive::Align}, {"align", Directive::Align},
        {".binarymode", Directive::BinaryMode}, {".variablename", Directive::VariableName},
        {".msg", Directive::Ignore},     {".show", Directive::Ignore},     {".eject", Directive::Ignore},
        {".page", Directive::Ignore},    {".locallabelchar", Directive::Ignore},
    };
    const auto found = names.find(lower);
    return found == names.end() ? Directive::None : found->second;
}

} // namespace quorvel::assembler::detail

namespace quorvel::assembler {

// Sorts a word into Data when its directive places bytes, moves the address or defines a value,
// and into Control for every other directive, including the ignored ones, end and the ROM-call
// words. The word is lowercased first, so case does not matter.
DirectiveUse directiveUse(std::string_view word)
{
    using detail::Directive;
    switch (detail::directiveNamed(lowerCased(word))) {
    case Directive::None: return DirectiveUse::None;
    case Directive::Org:
    case Directive::Bytes:
    case Directive::Words:
    case Directive::Fill:
    case Directive::Block:
    case Directive::Equ:
    case Directive::Align: return DirectiveUse::Data;
    default: return DirectiveUse::Control;
    }
}

} // namespace quorvel::assembler

namespace quorvel::assembler::detail {

// True for exactly the six conditional-assembly directives and false for every other directive.
bool isConditional(Directive directive)
{
    return directive == Directive::If || directive == Directive::IfDef || directive == Directive::IfNotDef ||
           directive == Directive::ElseIf || directive == Directive::Else || directive == Directive::EndIf;
}

// Forms of the other TI assemblers this one does not read, and whose they are,
// so that the error says what the line is rather than "not an instruction".
const char* unreadForm(std::string_view lower)
{
    // Maps a lowercased word to the name of the assembler whose form it is; nullptr means the word
    // is not one of these forms.
    static const std::unordered_map<std::string_view, const char*> forms = {
        {".addinstr", "TASM"}, {".codes", "TASM"}, {".nocodes", "TASM"}, {".lsfirst", "TASM"},
        {".msfirst", "TASM"}, {".set", "TASM"}, {".local", "Brass"},
        {".endlocal", "Brass"}, {".incbin", "spasm and Brass"}, {"#incbin", "spasm"}, {".seek", "Brass"},
        {".varloc", "Brass"}, {".enum", "Brass"}, {".struct", "Brass"}, {".rept", "Brass"}, {".for", "Brass"},
        {"#for", "spasm"}, {".function", "Brass"}, {".defpage", "Brass"},
        {".addr", "spasm"}, {".option", "spasm"}, {"#region", "spasm"}, {"#endregion", "spasm"},
    };
    const auto found = forms.find(lower);
    return found == forms.end() ? nullptr : found->second;
}

// Replaces every parameter name (a whole name) in body by its argument.
std::string substitute(std::string_view body, const std::vector<std::string>& parameters,
                       const std::vector<std::string>& arguments)
{
    // Each whole name is read by nameEnd and compared in full, so with parameter a the name xa is
    // copied unchanged. The first parameter with a matching name wins, and a parameter with no
    // argument becomes empty text. Quoted text is not skipped, so a parameter name inside a string
    // is replaced too.
    std::string out;
    out.reserve(body.size() + 16);
    std::size_t i = 0;
    while (i < body.size()) {
        const char c = body[i];
        if (isNameStart(c) && (i == 0 || !isNameCharacter(body[i - 1]))) {
            const std::size_t end = nameEnd(body, i);
            const std::string_view name = body.substr(i, end - i);
            bool replaced = false;
            for (std::size_t p = 0; p < parameters.size(); ++p) {
                if (parameters[p] == name) {
                    out += p < arguments.size() ? arguments[p] : std::string();
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                out += name;
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Trims the same way trimmed does, but returns an owned string with no source position.
std::string trimText(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Whether a source is written for TASM or spasm: a line whose first or
// second word is one of their dotted directives or a #-directive.
bool looksLikeTiDialect(std::string_view text)
{
    // Checks the first two words of each line, so a label can come before the directive: "start:
    // .org 9D95h" and "SIZE .equ 4" both match. A word starts with any character and continues
    // over name characters. A colon after a word is skipped, and a ';' ends the search on that
    // line. Only words that begin with '.' or '#' are compared with Marks, ignoring case, and
    // scanning stops at the first match.
    static constexpr std::string_view Marks[] = {".org", ".db", ".dw", ".equ", ".byte", ".word", ".fill",
                                                 ".block", "#include", "#define", ".include", "#ifdef",
                                                 "#ifndef", "#if", ".end", ".text"};
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::size_t i = at;
        for (int word = 0; word < 2 && i < end; ++word) {
            while (i < end && isBlank(text[i]))
                ++i;
            if (i >= end || text[i] == ';')
                break;
            std::size_t stop = i + 1;
            while (stop < end && isNameCharacter(text[stop]))
                ++stop;
            if (text[i] == '.' || text[i] == '#') {
                const std::string lower = lowerCased(text.substr(i, stop - i));
                for (const std::string_view mark : Marks)
                    if (lower == mark)
                        return true;
            }
            if (stop < end && text[stop] == ':')
                ++stop;
            i = stop;
        }
        // On the last line, end + 1 can pass text.size(), which ends the loop.
        at = end + 1;
    }
    return false;
}

} // namespace quorvel::assembler::detail
