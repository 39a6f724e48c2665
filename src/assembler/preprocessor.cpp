// Of the Assembler, the preprocessor: the lines of the main text and its includes, #define, macros
// and the conditionals, up to the statements they leave.

#include "assembler/assembler_internals.h"

#include <algorithm>
#include <cstdio>

namespace quorvel::assembler {

namespace detail {

// Turns source text into statements, line by line. readFile splits a file into lines and hands
// each one to line_, which sets currentLine_ and may add a listing entry, and processLine decides
// what each line is. Comment blocks, macro recording and conditional nesting are states kept
// across lines, so lines must come in source order; skipped lines still reach the conditional
// directives so their nesting stays right. expandDefines and expandText replace #define'd names
// and keep a column for each character for error positions; #include reads another file through
// readFile recursively, and macro calls feed their substituted lines back into processLine.
void Assembler::readFile(std::uint32_t file, int depth)
{
    const std::string_view text = files_[file]->text;
    std::size_t at = 0;
    // A leading UTF-8 byte order mark is skipped, so it is not part of the first line.
    if (text.starts_with("\xEF\xBB\xBF"))
        at = 3;
    std::uint32_t number = 0;
    // at may equal text.size(), so a file that ends without a newline still gives its last line.
    // ended_ stops reading at once, in included files too.
    while (at <= text.size() && !ended_) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::size_t stop = end;
        // A carriage return before the newline is dropped, so CRLF lines read the same as LF
        // lines.
        if (stop > at && text[stop - 1] == '\r')
            --stop;
        ++number;
        if (!(end == text.size() && at == end && number > 1)) {
            lines_.push_back(LineRef{file, number, text.substr(at, stop - at)});
            const std::uint32_t line = static_cast<std::uint32_t>(lines_.size() - 1);
            lastLine_ = line;
            Piece piece;
            piece.text = lines_.back().text;
            line_(line, piece, depth, 0);
        }
        if (end == text.size())
            break;
        at = end + 1;
    }
}

void Assembler::line_(std::uint32_t line, const Piece& piece, int includeDepth, int expansionDepth)
{
    // currentLine_ is saved and restored because processLine may include a file, whose lines set
    // it in turn.
    const std::uint32_t savedLine = currentLine_;
    currentLine_ = line;
    const std::size_t before = statements_.size();
    processLine(piece, includeDepth, expansionDepth);
    // When a listing is wanted, a line that left no statement, such as a comment or a directive,
    // still gets an empty statement at the current address so it is listed; skipped lines get
    // none.
    if (options_.wantListing && statements_.size() == before && expansionDepth == 0 && !skipping()) {
        Statement statement;
        statement.line = line;
        statement.address = address_;
        statements_.push_back(std::move(statement));
    }
    currentLine_ = savedLine;
}

void Assembler::processLine(const Piece& piece, int includeDepth, int expansionDepth)
{
    const std::string_view text = piece.text;
    std::size_t first = 0;
    while (first < text.size() && isBlank(text[first]))
        ++first;
    // The first word decides for the lines that skipping and macro recording
    // still read.
    std::size_t wordEnd = first;
    // The first word may start with '#' or '.'. It is lowercased before it is looked up, so "#IF"
    // and "#if" match alike.
    if (wordEnd < text.size() && (text[wordEnd] == '#' || text[wordEnd] == '.'))
        ++wordEnd;
    wordEnd = nameEnd(text, wordEnd);
    const std::string word = lowerCased(text.substr(first, wordEnd - first));
    const Directive directive = word.empty() ? Directive::None : directiveNamed(word);
    // Inside a comment block, every line but the one that ends it is ignored, directives included.
    if (recordingComment_) {
        if (directive == Directive::EndComment)
            recordingComment_ = false;
        return;
    }
    // While a macro is being recorded, its lines are stored unread, with no define or conditional
    // applied, and are read only when the macro is called. Lines past 10000 are dropped without a
    // message. Recording ends at the end-of-macro line, and a macro of the same name is replaced.
    if (recording_) {
        if (directive == Directive::EndMacro) {
            macros_[lowerCased(recording_->name)] = std::move(*recording_);
            recording_.reset();
        } else if (recording_->lines.size() < 10000) {
            recording_->lines.emplace_back(text);
        }
        return;
    }
    // Conditionals are read even while skipping, so the nesting of #if and #endif stays right
    // inside a skipped block.
    if (isConditional(directive)) {
        conditional(directive, piece, wordEnd);
        return;
    }
    // From here on, a skipped line, or any line after ended_ is set, does nothing.
    if (skipping() || ended_)
        return;
    if (directive == Directive::Include) {
        include(piece, wordEnd, includeDepth);
        return;
    }
    if (directive == Directive::Comment) {
        recordingComment_ = true;
        return;
    }
    if (directive == Directive::Define) {
        define(piece, wordEnd);
        return;
    }
    if (directive == Directive::Undef) {
        // Only the name before the comment is taken, trimmed and lowercased to match the key
        // define used.
        const Piece name = trimmed(piece.sub(wordEnd));
        const std::size_t end = codeEnd(name.text);
        defines_.erase(lowerCased(trimText(name.text.substr(0, end))));
        return;
    }
    if (directive == Directive::Macro) {
        std::size_t at = wordEnd;
        while (at < text.size() && isBlank(text[at]))
            ++at;
        // The macro's name must follow after blanks; recordMacro takes its parameters from after
        // the name.
        if (at >= text.size() || !isNameStart(text[at])) {
            error(piece, at, "#macro needs a name");
            return;
        }
        recordMacro(piece, at, nameEnd(text, at));
        return;
    }
    // "name: macro a, b" (or without the colon), as pasmo and z80asm write it.
    if (!word.empty() && isNameStart(word[0])) {
        // The word must be followed, after an optional colon, by at least one blank and then
        // "macro": "m: macro x" and "m macro x" both start a macro named m, but "m:macro" does
        // not.
        std::size_t at = wordEnd;
        if (at < text.size() && text[at] == ':')
            ++at;
        const std::size_t blanks = at;
        while (at < text.size() && isBlank(text[at]))
            ++at;
        const std::size_t macroEnd = nameEnd(text, at);
        if (at > blanks && lowerCased(text.substr(at, macroEnd - at)) == "macro") {
            recordMacro(piece, first, wordEnd, macroEnd);
            return;
        }
    }
    if (directive == Directive::EndMacro) {
        error(piece, first, "#endmacro without #macro");
        return;
    }
    // An unknown directive word that unreadForm recognises gets a message naming its owner instead
    // of the general one.
    if (!word.empty() && (word[0] == '#' || word[0] == '.') && directive == Directive::None) {
        if (const char* owner = unreadForm(word)) {
            error(piece, first, "'" + shown(text.substr(first, wordEnd - first)) + "' is a directive of " + owner +
                                    " that Quorvel does not read");
            return;
        }
    }
    // An unknown '#' word is an error. An unknown '.' word falls through and is read as a label or
    // a statement.
    if (!word.empty() && word[0] == '#') {
        error(piece, first, "'" + shown(text.substr(first, wordEnd - first)) + "' is not a directive");
        return;
    }

    // end stops the line before its comment; labels and statements are read only from the code
    // before it.
    const std::size_t end = codeEnd(text);
    std::size_t at = 0;
    // A label in column 0, with or without its colon.
    if (!text.empty() && isNameStart(text[0])) {
        const std::size_t labelEnd = nameEnd(text, 0);
        const std::string lower = lowerCased(text.substr(0, labelEnd));
        const bool colon = labelEnd < end && text[labelEnd] == ':';
        if (colon || (!isKnownWord(lower) && !(lower.size() > 1 && lower[0] == '.' && directiveNamed(lower) != Directive::None))) {
            std::size_t next = colon ? labelEnd + 1 : labelEnd;
            // A second colon, as in "name::", is accepted and skipped.
            if (colon && next < end && text[next] == ':')
                ++next;
            // A label followed by an equate form becomes an equate, and that ends the line;
            // otherwise defineLabel records it and reading goes on after it.
            if (equateFollows(piece, next, end)) {
                equate(piece, 0, labelEnd, next, end);
                return;
            }
            defineLabel(piece, 0, labelEnd);
            at = next;
        }
    }
    const Piece rest = piece.sub(at, end - at);
    // The code is split at top-level backslashes, so one line may hold several statements, each
    // read on its own.
    for (const auto& [offset, length] : splitTopLevel(rest.text, '\\'))
        statement(rest.sub(offset, length), includeDepth, expansionDepth);
}

void Assembler::conditional(Directive directive, const Piece& piece, std::size_t wordEnd)
{
    const Piece rest = trimmed(piece.sub(wordEnd, codeEnd(piece.text.substr(wordEnd))));
    // outer says whether the enclosing lines are active. A condition inside a skipped block is
    // never evaluated, so it gives no errors.
    const bool outer = !skipping();
    switch (directive) {
    case Directive::If:
    case Directive::IfDef:
    case Directive::IfNotDef: {
        Condition condition;
        condition.outerActive = outer;
        bool holds = false;
        if (outer) {
            if (directive == Directive::If)
                holds = condition_(rest);
            else {
                holds = isDefined(rest.text);
                if (directive == Directive::IfNotDef)
                    holds = !holds;
            }
        }
        condition.active = outer && holds;
        condition.taken = condition.active;
        if (conditions_.size() >= 256) {
            error(piece, 0, "#if nests more than 256 deep");
            return;
        }
        conditions_.push_back(condition);
        return;
    }
    case Directive::ElseIf:
    case Directive::Else: {
        if (conditions_.empty()) {
            error(piece, 0, std::string(directive == Directive::Else ? "#else" : "#elif") + " without #if");
            return;
        }
        // Only the innermost open #if is changed. Once #else has been seen, a further #else or
        // #elif is rejected.
        Condition& condition = conditions_.back();
        if (condition.elseSeen) {
            error(piece, 0, "a second #else for one #if");
            return;
        }
        // A branch is active only if the enclosing lines are active and no earlier branch was
        // taken, and #elif's condition is evaluated only in that case. For #if 0, #elif 1, #else:
        // the #elif branch is taken and the #else branch stays inactive.
        if (directive == Directive::Else) {
            condition.elseSeen = true;
            condition.active = condition.outerActive && !condition.taken;
        } else {
            const bool holds = condition.outerActive && !condition.taken && condition_(rest);
            condition.active = holds;
        }
        condition.taken = condition.taken || condition.active;
        return;
    }
    case Directive::EndIf:
        if (conditions_.empty())
            error(piece, 0, "#endif without #if");
        else
            conditions_.pop_back();
        return;
    default:
        return;
    }
}

bool Assembler::isDefined(std::string_view name)
{
    // Defines and macros count by name in any case. A symbol counts only once its state is not
    // Unset, so a name that has so far only been used does not count.
    const std::string key = lowerCased(trimText(name));
    if (defines_.contains(key) || macros_.contains(key))
        return true;
    const auto found = symbolIndex_.find(scoped(trimText(name)));
    return found != symbolIndex_.end() && symbols_[found->second].state != Symbol::State::Unset;
}

bool Assembler::condition_(const Piece& rest)
{
    // defined(NAME) and defined NAME first, then the defines put in place.
    std::string text(rest.text);
    // "defined" is matched in any case and only as a whole word, so "undefined_x" is skipped. Each
    // test becomes "1" or "0" before defines are expanded, so the tested name is not replaced:
    // "defined(FOO) && X" becomes "1 && X".
    for (std::size_t at = 0; (at = lowerCased(text).find("defined", at)) != std::string::npos;) {
        if ((at > 0 && isNameCharacter(text[at - 1])) || (at + 7 < text.size() && isNameCharacter(text[at + 7]))) {
            at += 7;
            continue;
        }
        std::size_t i = at + 7;
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const bool parenthesised = i < text.size() && text[i] == '(';
        if (parenthesised)
            ++i;
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const std::size_t nameStart = i;
        i = nameEnd(text, i);
        const bool defined = isDefined(std::string_view(text).substr(nameStart, i - nameStart));
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (parenthesised && i < text.size() && text[i] == ')')
            ++i;
        text.replace(at, i - at, defined ? "1" : "0");
        // The search goes on just past the digit that was put in place.
        ++at;
    }
    auto owner = std::make_shared<std::string>(std::move(text));
    Piece piece = rest;
    piece.owner = owner;
    piece.text = *owner;
    // Each character of the rewritten text gets the column where the condition starts, because the
    // replacements change its length.
    piece.columns = std::make_shared<std::vector<std::uint32_t>>(owner->size(), rest.column(0));
    Piece expanded = piece;
    if (!expandDefines(piece, expanded))
        return false;
    Expr expression;
    if (!compile(trimmed(expanded), expression))
        return false;
    // The value must be known now. A failed expansion, a compile error or an unknown value all
    // make the condition false.
    const std::optional<std::int64_t> value = knownNow(expanded, expression, "the value of #if");
    return value && *value != 0;
}

void Assembler::define(const Piece& piece, std::size_t wordEnd)
{
    const std::string_view text = piece.text;
    std::size_t at = wordEnd;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    const std::size_t nameStart = at;
    if (at >= text.size() || !isNameStart(text[at])) {
        error(piece, at, "#define needs a name");
        return;
    }
    at = nameEnd(text, at);
    Define definition;
    definition.name = std::string(text.substr(nameStart, at - nameStart));
    // A parameter list must follow the name with no blank between: "#define F (x)" defines F with
    // the body "(x)".
    if (at < text.size() && text[at] == '(') {
        definition.function = true;
        const std::size_t close = text.find(')', at);
        if (close == std::string_view::npos) {
            error(piece, at, "')' is missing after the parameters");
            return;
        }
        for (const auto& [offset, length] : splitTopLevel(text.substr(at + 1, close - at - 1), ',')) {
            std::string parameter = trimText(text.substr(at + 1 + offset, length));
            // Only a "()" closed at once gives a define with no parameters; any other empty
            // parameter is an error.
            if (parameter.empty() && close == at + 1)
                break;
            if (parameter.empty() || !isNameStart(parameter[0]) || nameEnd(parameter, 0) != parameter.size()) {
                error(piece, at + 1 + offset, "a parameter is a name");
                return;
            }
            definition.parameters.push_back(std::move(parameter));
        }
        at = close + 1;
    }
    // The body runs up to the comment and is trimmed. A define of the same name, in any case, is
    // replaced.
    const std::size_t end = at + codeEnd(text.substr(at));
    definition.body = trimText(text.substr(at, end - at));
    if (definition.body.size() > MaxStatementText) {
        error(piece, at, "the definition is too long");
        return;
    }
    defines_[lowerCased(definition.name)] = std::move(definition);
}

// A macro named by piece's text from nameStart to nameStop, its parameters
// after parametersAt ("(a,b)" or "a, b"); its lines follow up to endm.
void Assembler::recordMacro(const Piece& piece, std::size_t nameStart, std::size_t nameStop,
                 std::size_t parametersAt)
{
    const std::string_view text = piece.text;
    Macro macro;
    macro.name = std::string(text.substr(nameStart, nameStop - nameStart));
    // With parametersAt at npos, the parameters start right after the name, as with #macro.
    const std::size_t at = parametersAt == std::string_view::npos ? nameStop : parametersAt;
    const std::size_t end = at + codeEnd(text.substr(at));
    std::string_view parameters = text.substr(at, end - at);
    std::size_t p = 0;
    while (p < parameters.size() && isBlank(parameters[p]))
        ++p;
    parameters.remove_prefix(p);
    // Parentheses around the parameters are optional, and an unclosed '(' takes the rest of the
    // code. Empty parameters are dropped, so "m macro" takes none.
    if (!parameters.empty() && parameters[0] == '(') {
        const std::size_t close = parameters.find(')');
        parameters = parameters.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    }
    for (const auto& [offset, length] : splitTopLevel(parameters, ',')) {
        std::string parameter = trimText(parameters.substr(offset, length));
        if (!parameter.empty())
            macro.parameters.push_back(std::move(parameter));
    }
    // Setting recording_ makes processLine store the following lines in this macro until it ends.
    recording_ = std::move(macro);
}

void Assembler::include(const Piece& piece, std::size_t wordEnd, int depth)
{
    const std::string_view text = piece.text;
    std::size_t at = wordEnd;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    std::string name;
    // A quoted or bracketed name is taken as written, up to its closing mark; otherwise the rest
    // of the code is trimmed and used.
    if (at < text.size() && (text[at] == '"' || text[at] == '<')) {
        const char close = text[at] == '"' ? '"' : '>';
        const std::size_t end = text.find(close, at + 1);
        if (end == std::string_view::npos) {
            error(piece, at, std::string("the file name has no closing ") + close);
            return;
        }
        name = std::string(text.substr(at + 1, end - at - 1));
    } else {
        const std::size_t end = at + codeEnd(text.substr(at));
        name = trimText(text.substr(at, end - at));
    }
    if (name.empty()) {
        error(piece, at, "#include needs a file name");
        return;
    }
    // Beside the including file, then in each -I folder in order, then built in.
    const std::filesystem::path including = files_[lines_[currentLine_].file]->path;
    const std::filesystem::path named(name);
    std::vector<std::filesystem::path> folders{including.parent_path()};
    // An absolute name is tried once, as it stands; the -I folders are added only for relative
    // names.
    if (!named.is_absolute())
        folders.insert(folders.end(), options_.includeFolders.begin(), options_.includeFolders.end());
    std::optional<FileRead> contents;
    std::filesystem::path path;
    if (options_.readFile) {
        for (const std::filesystem::path& folder : folders) {
            path = named.is_absolute() ? named : folder / named;
            FileRead read = options_.readFile(path);
            // The first read that is not Missing ends the search, so a file that is found but
            // unreadable is reported and not looked for further.
            if (read.outcome != FileRead::Outcome::Missing) {
                contents = std::move(read);
                break;
            }
        }
    }
    if (!contents) {
        // The SDK's include: its names are known without it.
        const std::string base = lowerCased(named.filename().string());
        if (base == "ti83plus.inc" || base == "ti83plus.h" || base == "ti83plus.z80")
            return;
        // A built-in shell include adds its names to shellNames_ under lowercase keys, and
        // symbolValue looks there before names_; no file is read.
        const std::string shell = builtInShell(base);
        const std::vector<Equate>* names =
            shell.empty() || !options_.shellNames ? nullptr : options_.shellNames(shell);
        if (names) {
            for (const Equate& equate : *names)
                shellNames_.emplace(lowerCased(equate.name), &equate);
            return;
        }
        std::string looked;
        for (const std::filesystem::path& folder : folders)
            looked += (looked.empty() ? "'" : ", '") + shown(folder.empty() ? "." : folder.generic_string()) + "'";
        error(piece, at, "cannot find the file '" + shown(name) + "'" +
                             (options_.readFile ? ": looked in " + looked +
                                                      "; give the folder that holds it with -I DIR"
                                                : ": this source is assembled without its files"));
        return;
    }
    if (!contents->ok()) {
        error(piece, at, "cannot read '" + shown(path.generic_string()) + "': " +
                             readProblem(*contents, MaxSourceSize, "source"));
        return;
    }
    // The depth limit and the total-size limit are checked only after the file has been read.
    if (depth + 1 > MaxIncludeDepth) {
        error(piece, at, "#include nests more than " + std::to_string(MaxIncludeDepth) + " deep");
        return;
    }
    includedText_ += contents->bytes.size();
    if (includedText_ > MaxIncludedText) {
        error(piece, at, "the included files come to more than " + std::to_string(MaxIncludedText >> 20) + " MiB");
        return;
    }
    files_.push_back(
        std::make_unique<SourceFile>(SourceFile{path.generic_string(), path, std::move(contents->bytes), {}}));
    // The SourceFile is held by a unique_ptr, so text, a view of storage, stays valid as files_
    // grows.
    files_.back()->text = files_.back()->storage;
    const std::uint32_t savedLine = currentLine_;
    // The included file's lines are read at once, in place of the #include line, and currentLine_
    // is then restored for the including file.
    readFile(static_cast<std::uint32_t>(files_.size() - 1), depth + 1);
    currentLine_ = savedLine;
}

// Where the first #define'd name of text stands (outside strings and the
// comment), from `from` on, leaving out the defines being expanded; npos
// when there is none.
std::size_t Assembler::nextDefine(std::string_view text, std::size_t from, const Define** found,
                       const std::vector<const Define*>& active) const
{
    // quote holds the quote character of an open string; inside it, a backslash skips the next
    // character.
    char quote = 0;
    for (std::size_t i = from; i < text.size();) {
        const char c = text[i];
        if (quote) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
            ++i;
            continue;
        }
        // A ';' outside a string starts the comment, where no names are replaced.
        if (c == ';')
            return std::string_view::npos;
        // An apostrophe right after a name character is not a quote, so a name such as af' does
        // not open a string.
        if (c == '"' || (c == '\'' && !(i > 0 && isNameCharacter(text[i - 1])))) {
            quote = c;
            ++i;
            continue;
        }
        // Only the start of a name is tried. A name character or '$' just before it means the
        // middle of a name or a '$'-prefixed token, which is left as it is.
        if (!isNameStart(c) || (i > 0 && (isNameCharacter(text[i - 1]) || text[i - 1] == '$'))) {
            ++i;
            continue;
        }
        const std::size_t end = nameEnd(text, i);
        const auto definition = defines_.find(lowerCased(text.substr(i, end - i)));
        // Defines are looked up by lowercased name; one listed in active is passed over, so a
        // define is not expanded inside its own replacement.
        if (definition != defines_.end() &&
            std::find(active.begin(), active.end(), &definition->second) == active.end()) {
            *found = &definition->second;
            return i;
        }
        i = end;
    }
    return std::string_view::npos;
}

// Puts the #define'd names of piece in place. A define is not put in
// place again inside its own replacement, as the C preprocessor has it:
// "#define CALL call" makes CALL call. False after an error.
bool Assembler::expandDefines(const Piece& piece, Piece& out)
{
    // With no defines at all, or none on the line, out is left untouched and nothing is copied.
    if (defines_.empty())
        return true;
    const Define* definition = nullptr;
    std::vector<const Define*> active;
    if (nextDefine(piece.text, 0, &definition, active) == std::string_view::npos)
        return true;
    // Each character's column is recorded so that after expansion, errors still point into the
    // original line.
    std::vector<std::uint32_t> columns(piece.text.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i] = piece.column(i);
    std::string text;
    std::vector<std::uint32_t> textColumns;
    if (!expandText(piece.text, &columns, piece.column(0), active, true, text, textColumns))
        return false;
    // out is changed only when the expansion differs from the input.
    if (text == piece.text)
        return true;
    auto owner = std::make_shared<std::string>(std::move(text));
    out.owner = owner;
    out.text = *owner;
    out.base = piece.column(0);
    out.columns = std::make_shared<std::vector<std::uint32_t>>(std::move(textColumns));
    return true;
}

// Appends text to out with its defines put in place, none of `active`.
// Characters keep their columns (columns; nullptr: all at `column`).
bool Assembler::expandText(std::string_view text, const std::vector<std::uint32_t>* columns, std::uint32_t column,
                std::vector<const Define*>& active, bool statementStart, std::string& out,
                std::vector<std::uint32_t>& outColumns)
{
    // columnAt clamps positions past the end to the last column; with no columns, every character
    // gets column.
    const auto columnAt = [&](std::size_t i) {
        return columns && !columns->empty() ? (*columns)[std::min(i, columns->size() - 1)] : column;
    };
    const auto copy = [&](std::size_t from, std::size_t to) {
        out.append(text, from, to - from);
        for (std::size_t k = from; k < to; ++k)
            outColumns.push_back(columnAt(k));
    };
    std::size_t copied = 0;
    const Define* definition = nullptr;
    for (std::size_t i = nextDefine(text, 0, &definition, active); i != std::string_view::npos;
         i = nextDefine(text, copied, &definition, active)) {
        const std::size_t end = nameEnd(text, i);
        std::size_t stop = end;
        std::vector<std::string> arguments;
        if (definition->function) {
            std::size_t open = end;
            while (open < text.size() && isBlank(text[open]))
                ++open;
            // Finds the ')' that closes the argument list, counting nested parentheses and
            // skipping strings; an unbalanced list is an error.
            if (open < text.size() && text[open] == '(') {
                int depth = 0;
                std::size_t close = open;
                char inQuote = 0;
                for (; close < text.size(); ++close) {
                    const char d = text[close];
                    if (inQuote) {
                        if (d == '\\')
                            ++close;
                        else if (d == inQuote)
                            inQuote = 0;
                        continue;
                    }
                    if (d == '"' || (d == '\'' && !isNameCharacter(text[close - 1])))
                        inQuote = d;
                    else if (d == '(')
                        ++depth;
                    else if (d == ')' && --depth == 0)
                        break;
                }
                if (close >= text.size()) {
                    errorAtLine(currentLine_, columnAt(i),
                                "')' is missing after the arguments of '" + shown(definition->name) + "'");
                    return false;
                }
                const std::string_view inside = text.substr(open + 1, close - open - 1);
                for (const auto& [offset, length] : splitTopLevel(inside, ','))
                    arguments.push_back(trimText(inside.substr(offset, length)));
                // "F()" gives one empty argument, which counts as none for a define with no
                // parameters.
                if (arguments.size() == 1 && arguments[0].empty() && definition->parameters.empty())
                    arguments.clear();
                stop = close + 1;
            } else if (statementStart && std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(i),
                                                     [](char b) { return isBlank(b); })) {
                // "b_call _PutS": a macro called with its arguments after a blank.
                const std::size_t restEnd = i + codeEnd(text.substr(i));
                const std::string_view inside = text.substr(end, restEnd - end);
                if (!trimText(inside).empty())
                    for (const auto& [offset, length] : splitTopLevel(inside, ','))
                        arguments.push_back(trimText(inside.substr(offset, length)));
                stop = restEnd;
            } else {
                // The name of a macro without its arguments is left as it is.
                copy(copied, end);
                copied = end;
                continue;
            }
            if (arguments.size() != definition->parameters.size()) {
                errorAtLine(currentLine_, columnAt(i),
                            "'" + shown(definition->name) + "' takes " +
                                std::to_string(definition->parameters.size()) + " argument" +
                                (definition->parameters.size() == 1 ? "" : "s") + ", not " +
                                std::to_string(arguments.size()));
                return false;
            }
            // As in C, the arguments are expanded before they are put in place.
            for (std::string& argument : arguments) {
                std::string expanded;
                std::vector<std::uint32_t> unused;
                if (!expandText(argument, nullptr, columnAt(i), active, false, expanded, unused))
                    return false;
                argument = std::move(expanded);
            }
        }
        // active holds the defines being expanded around this one, so its size is the nesting
        // depth.
        if (active.size() >= static_cast<std::size_t>(MaxExpansionDepth)) {
            errorAtLine(currentLine_, columnAt(i),
                        "the #defines of this line expand more than " + std::to_string(MaxExpansionDepth) +
                            " deep");
            return false;
        }
        // The text before the name is copied, then the replacement is expanded with this define
        // marked active; each character it yields gets the column of the name.
        copy(copied, i);
        const std::string replacement = definition->function
                                            ? substitute(definition->body, definition->parameters, arguments)
                                            : definition->body;
        active.push_back(definition);
        const bool expanded = expandText(replacement, nullptr, columnAt(i), active, false, out, outColumns);
        active.pop_back();
        if (!expanded)
            return false;
        // Scanning goes on after the name and any arguments it took.
        copied = stop;
        if (out.size() > MaxStatementText) {
            errorAtLine(currentLine_, columnAt(i), "the expansion of '" + shown(definition->name) + "' is too long");
            return false;
        }
    }
    copy(copied, text.size());
    // The whole result is checked once more, because the final copy is not counted by the check in
    // the loop.
    return out.size() <= MaxStatementText ||
           (errorAtLine(currentLine_, columnAt(0), "the expansion of this line is too long"), false);
}

void Assembler::callMacro(const Macro& macro, const Piece& piece, std::size_t wordEnd, int includeDepth, int expansionDepth)
{
    // A macro line that calls a macro comes back here one level deeper.
    if (expansionDepth >= MaxExpansionDepth) {
        error(piece, 0, "macros call each other more than 32 deep");
        return;
    }
    std::string_view rest = piece.text.substr(wordEnd);
    std::size_t p = 0;
    while (p < rest.size() && isBlank(rest[p]))
        ++p;
    rest.remove_prefix(p);
    // The parentheses are stripped only when the arguments both start with '(' and end with ')'.
    if (!rest.empty() && rest[0] == '(' && rest.back() == ')')
        rest = rest.substr(1, rest.size() - 2);
    std::vector<std::string> arguments;
    if (!trimText(rest).empty())
        for (const auto& [offset, length] : splitTopLevel(rest, ','))
            arguments.push_back(trimText(rest.substr(offset, length)));
    if (arguments.size() != macro.parameters.size()) {
        error(piece, 0, "'" + macro.name + "' takes " + std::to_string(macro.parameters.size()) + " argument" +
                            (macro.parameters.size() == 1 ? "" : "s") + ", not " +
                            std::to_string(arguments.size()));
        return;
    }
    const std::string key = lowerCased(macro.name);
    // A macro that is already being expanded cannot be called again, directly or through another
    // macro.
    if (std::find(activeMacros_.begin(), activeMacros_.end(), key) != activeMacros_.end()) {
        error(piece, 0, "'" + macro.name + "' calls itself");
        return;
    }
    // A copy: the body may define macros again, this one too.
    const Macro called = macro;
    activeMacros_.push_back(key);
    for (const std::string& body : called.lines) {
        // macroLines_ counts lines across all calls. The first line past MaxMacroLines reports
        // once and sets ended_, which stops all further reading.
        if (++macroLines_ > MaxMacroLines) {
            if (macroLines_ == MaxMacroLines + 1)
                error(piece, 0, "macros expand to more than 65,536 lines; the rest is not read");
            ended_ = true;
            break;
        }
        // Each body line gets its arguments substituted and goes straight to processLine at
        // expansionDepth + 1, not through line_, so currentLine_ stays the calling line and no
        // listing entry is added. base is the call's column, and there are no per-character
        // columns.
        auto owner = std::make_shared<std::string>(substitute(body, called.parameters, arguments));
        Piece line;
        line.owner = owner;
        line.text = *owner;
        line.base = piece.column(0);
        line.columns = std::make_shared<std::vector<std::uint32_t>>();
        processLine(line, includeDepth, expansionDepth + 1);
    }
    activeMacros_.pop_back();
}

} // namespace detail

} // namespace quorvel::assembler
