// assemble: TI-dialect assembler source into a program file, hex text or raw
// bytes, with every error placed and shown.

#include "assembler/assembler.h"
#include "cli/cli_input.h"
#include "cli/cli_tables.h"
#include "cli/command.h"
#include "cli/options.h"
#include "core/executable_folder.h"
#include "core/file_read.h"
#include "core/text.h"
#include "files/file_form.h"
#include "files/program_file.h"
#include "files/program_name.h"
#include "files/safe_write.h"
#include "source/assembled_program.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <span>
#include <iterator>
#include <optional>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::cli {

namespace {

struct AssembleOptions {
    std::optional<files::FileForm> form; // --hex, --bin; else OUT's extension, else .8xp
    // When true, the assembler is asked for listing lines, and they are printed to standard output
    // only after the program file has been written.
    bool listing = false;
    std::optional<std::string> name;
    std::optional<std::string> output;
    std::optional<std::string> source;
    // Folders are kept in the order -I gave them and passed to the assembler unchanged as
    // includeFolders.
    std::vector<std::filesystem::path> includeFolders;
    // Pairs are kept in command-line order with repeats kept, so -DX -DX=3 stores ("X","1") and
    // then ("X","3").
    std::vector<std::pair<std::string, std::string>> defines;
    // Detect stays unless --dialect names one of the two dialects.
    assembler::Dialect dialect = assembler::Dialect::Detect;
};

// -D NAME[=VALUE]: a name as #define makes one, VALUE 1 when not given.
std::string addDefine(const std::string& text, AssembleOptions& options)
{
    // With no '=', equals is npos, so substr(0, npos) takes the whole text as the name.
    const std::size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    // The name must start with a letter or underscore and hold only letters, digits and
    // underscores, so "9A" and the empty name from "=5" are refused; the unsigned char casts keep
    // bytes above 127 from reaching the ctype functions as negative values.
    const bool named = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_') &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                       });
    if (!named)
        return "-D takes NAME or NAME=VALUE, not '" + printable(text) + "'";
    // The value is everything after the first '=', which may be empty or hold more '=' signs:
    // "A=B=C" gives name A and value "B=C".
    options.defines.emplace_back(name, equals == std::string::npos ? "1" : text.substr(equals + 1));
    return {};
}

// --hex or --bin, of which one at the most.
std::string setForm(AssembleOptions& options, files::FileForm form)
{
    // Only a different form is refused: --hex --hex is accepted, but --hex --bin returns this
    // message.
    if (options.form && *options.form != form)
        return "assemble takes one of --hex and --bin";
    options.form = form;
    return {};
}

// Each handler returns an empty string when the value is taken, or else the message to report.
constexpr Option<AssembleOptions> AssembleOptionTable[] = {
    {"--hex", Takes::Nothing, {}, [](AssembleOptions& options, const std::string&) { return setForm(options, files::FileForm::HexText); }},
    {"--bin", Takes::Nothing, {}, [](AssembleOptions& options, const std::string&) { return setForm(options, files::FileForm::RawBytes); },
     Shown::OrPrevious},
    {"--name", Takes::Value, "NAME", [](AssembleOptions& options, const std::string& value) { options.name = value; return std::string(); }},
    {"-o", Takes::Value, "OUT", [](AssembleOptions& options, const std::string& value) { options.output = value; return std::string(); }},
    {"--listing", Takes::Nothing, {}, [](AssembleOptions& options, const std::string&) { options.listing = true; return std::string(); }},
    {"-I", Takes::JoinedValue, "DIR",
     [](AssembleOptions& options, const std::string& value) {
         // -I may repeat, and each folder is appended after those already given.
         options.includeFolders.emplace_back(value);
         return std::string();
     },
     Shown::Repeated},
    {"-D", Takes::JoinedValue, "NAME[=VALUE]",
     [](AssembleOptions& options, const std::string& value) { return addDefine(value, options); }, Shown::Repeated},
    {"--dialect", Takes::Value, "ti|pasmo",
     [](AssembleOptions& options, const std::string& value) {
         // Only the exact lowercase words are accepted; any other word returns the message and
         // leaves dialect as it was.
         if (value == "ti")
             options.dialect = assembler::Dialect::Ti;
         else if (value == "pasmo")
             options.dialect = assembler::Dialect::Pasmo;
         else
             return "--dialect takes ti (TASM and spasm: left to right) or pasmo (C precedence), not '" +
                    printable(value) + "'";
         return std::string();
     },
     Shown::OnNextLine},
};
// Binds the table to the command name, the messages for too many and for no FILE arguments, and
// the member that receives the FILE argument.
constexpr CommandLine<AssembleOptions> AssembleLine{"assemble", AssembleOptionTable, "assemble takes one FILE",
                                                    "assemble needs a FILE of assembler source (or - for standard input)",
                                                    &AssembleOptions::source};

// Standard input's text; nothing when it cannot be read or is larger than any source.
std::optional<std::string> readStandardInput(bool& tooLarge)
{
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        // read may return fewer bytes than asked, so the loop goes on until it returns 0 at end of
        // input; a negative count ends with nothing.
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(count));
        // The size is checked after each append, so at most one chunk beyond the limit is held,
        // and input of exactly MaxSourceSize bytes is accepted.
        if (text.size() > assembler::MaxSourceSize) {
            // Lets the caller tell an oversized input from a failed read when it words the error.
            tooLarge = true;
            return std::nullopt;
        }
    }
}

// What the bytes are when they are no assembler source but a program another
// command reads; empty for a source.
std::string notASource(std::string_view text)
{
    // The file-kind checks take unsigned bytes, so the chars are viewed as uint8_t without
    // copying.
    const auto* start = reinterpret_cast<const std::uint8_t*>(text.data());
    // At most the first eight bytes are passed, and fewer when the text is shorter.
    if (files::isCalculatorFile(std::span(start, std::min<std::size_t>(text.size(), 8))))
        return "is a TI-83 Plus file, not assembler source: quorvel-cli unpack, decompile and source read it";
    if (files::isAssembledProgram(std::span(start, std::min<std::size_t>(text.size(), 2))))
        return "is an assembled program (it starts with the AsmComp token BB 6D), not assembler source: "
               "quorvel-cli decompile and source read it";
    // Tested after both signatures, so the two program kinds get their own messages first.
    if (text.find('\0') != std::string_view::npos)
        return "holds NUL bytes: it is a binary file, not assembler source";
    // Any character that is neither a hex digit nor whitespace marks the text as source at once:
    // "ld a,1" returns at 'l', while "BB6D C9" counts six digits.
    std::size_t digits = 0;
    for (const char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            ++digits;
        else if (!std::isspace(static_cast<unsigned char>(c)))
            return {};
    }
    // Two digits at the least, so empty or whitespace-only input, or a lone digit, still goes on
    // as source.
    if (digits >= 2)
        return "is hex text of a program, not assembler source: quorvel-cli decompile, source and pack read it";
    return {};
}

// Whether path names the file `source` is (the same file through another
// name, a link or a hard link: the same device and inode).
bool sameFile(const std::string& source, const std::string& path)
{
    struct stat a {};
    struct stat b {};
    // False whenever either path cannot be stat'ed, as for an output that does not exist yet, so a
    // new output never matches the source.
    return ::stat(source.c_str(), &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// "prog.z80" gives "prog.8xp" (or .hex, .bin) beside it.
std::string defaultOutput(const std::string& source, files::FileForm form)
{
    // replace_extension swaps only the last extension or adds one: "prog" gives "prog.8xp", and
    // "a.b.z80" gives "a.b.8xp".
    std::filesystem::path path(source);
    path.replace_extension(form == files::FileForm::ProgramFile ? ".8xp"
                           : form == files::FileForm::HexText  ? ".hex"
                                                               : ".bin");
    return path.string();
}

// The error as compilers print it: place and message, the line (a window of
// it around the column, control characters escaped), a caret under the column.
void printError(const assembler::Error& error)
{
    std::cerr << error.file;
    if (error.line > 0)
        std::cerr << ':' << error.line << ':' << error.column;
    // Errors carry no label; only warnings and notes are marked.
    std::cerr << ": "
              << (error.severity == assembler::Error::Severity::Warning ? "warning: "
                  : error.severity == assembler::Error::Severity::Note  ? "note: "
                                                                        : "")
              << error.message << '\n';
    if (error.line == 0 || error.lineText.empty())
        return;
    std::cerr << error.lineText << '\n';
    std::string caret;
    // Tabs are copied so that the caret meets the same tab stops as the line above, and the loop
    // stops at the line's end: "\tld a" with caret 3 gives "\t  ^".
    for (std::size_t i = 0; i < error.caret && i < error.lineText.size(); ++i)
        caret += error.lineText[i] == '\t' ? '\t' : ' ';
    std::cerr << caret << "^\n";
}

// Address, up to eight bytes, and the line; longer lines' bytes go on below.
// A line's warnings follow it, as comments. Control characters of the source
// are shown escaped, never copied.
void printListing(Output& out, const std::vector<assembler::ListingLine>& listing,
                  const std::vector<assembler::Error>& warnings)
{
    // Each byte takes two digits and a space, so the byte column is 24 characters wide.
    constexpr std::size_t PerRow = 8;
    // Warnings are grouped by file and line; erasing a group once it is printed keeps a place that
    // appears again from repeating them, and warnings whose place matches no listing line are not
    // shown.
    std::map<std::pair<std::string, std::uint32_t>, std::vector<const assembler::Error*>> warningsAt;
    for (const assembler::Error& warning : warnings)
        warningsAt[{warning.file, warning.line}].push_back(&warning);
    std::string text;
    for (const assembler::ListingLine& line : listing) {
        std::size_t at = 0;
        // do-while, so a line with no bytes still gets one row with its address and source.
        do {
            // Each row's address is the line's address plus the bytes already shown, cut to 16
            // bits: a 10-byte line at 9D95h gives rows at 9D95h (8 bytes, with source) and 9D9Dh
            // (2 bytes).
            const std::uint32_t address = line.address + static_cast<std::uint32_t>(at);
            text += hexWordDigits(static_cast<std::uint16_t>(address));
            text += "  ";
            const std::size_t count = std::min(PerRow, line.bytes.size() - at);
            std::string bytes;
            for (std::size_t i = 0; i < count; ++i) {
                appendHexByte(bytes, line.bytes[at + i]);
                bytes += ' ';
            }
            // Padding to the full width makes every line's source start in the same column.
            bytes.resize(PerRow * 3, ' ');
            text += bytes;
            if (at == 0)
                for (const char c : line.sourceText)
                    appendEscaped(text, c);
            // Trimming removes the padding from continuation rows and empty lines.
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            text += '\n';
            at += count;
        } while (at < line.bytes.size());
        if (const auto found = warningsAt.find({line.file, line.line}); found != warningsAt.end()) {
            for (const assembler::Error* warning : found->second)
                text += std::string(6 + PerRow * 3, ' ') + "; " +
                        (warning->severity == assembler::Error::Severity::Note ? "note: " : "warning: ") +
                        warning->message + '\n';
            warningsAt.erase(found);
        }
        // Output is flushed in pieces once it passes 64 KiB, so a long listing is not held whole;
        // the last write sends the rest.
        if (text.size() > (1 << 16)) {
            out.write(text);
            text.clear();
        }
    }
    out.write(text);
}

} // namespace

std::string assembleSynopsis() { return synopsis(AssembleLine); }

ExitStatus assembleCommand(const Context& context, const std::vector<std::string>& arguments)
{
    ExitStatus status = ExitStatus::Ok;
    // status is set by readOptions when it returns no options.
    const std::optional<AssembleOptions> options = readOptions(AssembleLine, arguments, status);
    if (!options)
        return status;
    const bool fromStandardInput = *options->source == "-";
    files::FileForm form = files::FileForm::ProgramFile;
    // formGiven counts --hex or --bin, or an OUT whose extension formForPath recognises; "-" never
    // counts. Later it decides whether the source's own directive may choose the form.
    const bool formGiven = options->form || (options->output && *options->output != "-" &&
                                             files::formForPath(*options->output));
    // The form comes from the flag, then OUT's extension, and otherwise a program file: -o
    // game.hex gives hex text, while an unrecognised extension gives a program file.
    if (options->form)
        form = *options->form;
    else if (options->output && *options->output != "-")
        form = files::formForPath(*options->output).value_or(files::FileForm::ProgramFile);
    std::string output;
    // Without -o, standard input goes to standard output, and a file goes beside the source with
    // the form's extension.
    if (options->output)
        output = *options->output;
    else if (fromStandardInput)
        output = "-";
    else
        output = defaultOutput(*options->source, form);
    const bool toStandardOutput = output == "-";
    // The listing and the program would both go to standard output.
    if (toStandardOutput && options->listing)
        return usageError("--listing uses standard output: give -o OUT for the program");
    // Only hex text may go to a terminal; this check uses the form before any directive in the
    // source can change it.
    if (toStandardOutput && form != files::FileForm::HexText && ::isatty(STDOUT_FILENO))
        return usageError("assemble writes a binary file: give -o OUT or redirect standard output");

    std::string name;
    // A name is needed only for program files; it comes from --name, then the output's file name,
    // then the source's, each one tried only when the earlier gave nothing.
    if (form == files::FileForm::ProgramFile) {
        std::optional<std::string> given = options->name;
        if (!given && !toStandardOutput)
            given = files::nameFromFileName(output);
        if (!given && !fromStandardInput)
            given = files::nameFromFileName(*options->source);
        if (!given || given->empty())
            return usageError("assemble cannot make a program name from the file names; give --name NAME (" +
                              std::string(files::NameRule) + ")");
        // A name given by --name is checked here as well.
        if (!files::isValidName(*given))
            return usageError("'" + printable(*given) + "' is not a program name: use " +
                              std::string(files::NameRule));
        name = *given;
    }

    std::optional<std::string> source;
    if (fromStandardInput) {
        bool tooLarge = false;
        source = readStandardInput(tooLarge);
        if (!source) {
            errorLine(tooLarge ? "standard input is larger than any source (at most " +
                                     std::to_string(assembler::MaxSourceSize) + " bytes are read)"
                               : std::string("cannot read standard input"));
            return ExitStatus::Usage;
        }
    } else {
        // Included files are read with the same limit in readFile below.
        FileRead read = readRegularFile(*options->source, assembler::MaxSourceSize);
        if (!read.ok()) {
            errorLine(printable(*options->source) + ": " + readProblem(read, assembler::MaxSourceSize, "source"));
            return ExitStatus::Usage;
        }
        source = std::move(read.bytes);
    }
    // Program files, binaries and hex text are refused before assembling, with the message put
    // after where they came from.
    if (const std::string problem = notASource(*source); !problem.empty())
        return usageError((fromStandardInput ? std::string("standard input") : printable(*options->source)) + " " +
                          problem);
    // Only two real files can coincide; standard input and output are skipped.
    if (!fromStandardInput && !toStandardOutput && sameFile(*options->source, output))
        return usageError(printable(output) + " is the source itself (the same file): give -o another file");

    // The SDK's names are read only when the source uses one it does not
    // define; the community's ti83plus.inc names come with them.
    const std::filesystem::path folder = executableFolder();
    // Loaded at most once, on first need, and shared by loadNames and shellNames.
    std::optional<std::vector<IncludeNames>> includeNames;
    bool namesMissing = false;
    const auto loadIncludes = [&]() -> const std::vector<IncludeNames>* {
        if (!includeNames) {
            // The list is created before loading, so a missing or unreadable file is not tried
            // again and later calls get an empty list.
            includeNames.emplace();
            std::error_code error;
            // A missing file just means no include names; the error_code form keeps exists from
            // throwing, but an unreadable file sets namesMissing.
            if (std::filesystem::exists(folder / IncludesFileName, error)) {
                auto read = loadDataFile<std::vector<IncludeNames>>(folder / IncludesFileName, readIncludeNames);
                if (!read)
                    namesMissing = true;
                else
                    *includeNames = std::move(*read);
            }
        }
        return &*includeNames;
    };
    std::optional<EquateSet> names;
    // Called by the assembler only when needed; a failed load sets namesMissing and gives nullptr,
    // and the command then exits with Usage whatever the assembly gave.
    const assembler::NamesOnDemand loadNames = [&]() -> const EquateSet* {
        std::optional<std::vector<Equate>> equates =
            loadDataFile<std::vector<Equate>>(folder / EquatesFileName, readEquates);
        if (!equates) {
            namesMissing = true;
            return nullptr;
        }
        // The names of the include named ti83plus are appended after the SDK equates.
        for (const IncludeNames& include : *loadIncludes())
            if (include.include == "ti83plus")
                equates->insert(equates->end(), include.names.begin(), include.names.end());
        names.emplace(std::move(*equates));
        return &*names;
    };
    std::map<std::string, std::vector<Equate>> shells;
    // A shell's names are gathered from every include entry with that exact name and cached, empty
    // lists too, so an unknown shell is searched once and always gives nullptr.
    const auto shellNames = [&](const std::string& shell) -> const std::vector<Equate>* {
        if (!shells.contains(shell)) {
            std::vector<Equate>& list = shells[shell];
            for (const IncludeNames& include : *loadIncludes())
                if (include.include == shell)
                    list.insert(list.end(), include.names.begin(), include.names.end());
        }
        const std::vector<Equate>& list = shells[shell];
        return list.empty() ? nullptr : &list;
    };

    assembler::Options assemblerOptions;
    // "<stdin>" stands as the file in error places when the source came from standard input.
    assemblerOptions.fileName = fromStandardInput ? "<stdin>" : *options->source;
    assemblerOptions.readFile = [](const std::filesystem::path& path) {
        return readRegularFile(path.string(), assembler::MaxSourceSize);
    };
    assemblerOptions.includeFolders = options->includeFolders;
    assemblerOptions.defines = options->defines;
    assemblerOptions.dialect = options->dialect;
    assemblerOptions.shellNames = shellNames;
    assemblerOptions.wantListing = options->listing;
    const assembler::Result result = assembler::assemble(*source, context.tables.commands, loadNames, assemblerOptions);
    // Missing data ends the command before any of the assembler's messages are printed.
    if (namesMissing)
        return ExitStatus::Usage;
    // Warnings and notes first: the errors' count ends the report.
    std::vector<assembler::Error> warnings = result.warnings;
    std::optional<AssembledProgram> program;
    if (result.ok())
        program = assembledProgram(result, assemblerOptions.fileName);
    if (form == files::FileForm::ProgramFile && program && !program->startsAtLoadAddress()) {
        assembler::Error warning;
        warning.file = assemblerOptions.fileName;
        warning.severity = assembler::Error::Severity::Warning;
        char origin[8];
        // Four hex digits, the 'h' and the terminator take six of the eight bytes.
        std::snprintf(origin, sizeof origin, "%04Xh", result.origin);
        warning.message = std::string("the program starts at ") + origin +
                          ", but the calculator runs a program from 9D95h (org 9D93h with the token "
                          "BB 6D before it, or org 9D95h)";
        warnings.push_back(std::move(warning));
    }
    for (const assembler::Error& warning : warnings)
        printError(warning);
    if (!result.ok()) {
        for (const assembler::Error& error : result.errors)
            printError(error);
        // The count is capped at MaxReportedErrors and then prefixed with "more than"; a single
        // error reads "1 error; nothing written".
        errorLine((result.errorCount > assembler::MaxReportedErrors ? "more than " : "") +
                  std::to_string(std::min(result.errorCount, assembler::MaxReportedErrors)) +
                  (result.errorCount == 1 ? " error" : " errors") + "; nothing written");
        return ExitStatus::Failed;
    }
    // Brass's .binarymode and .variablename, where the command line leaves the form and the name open.
    if (!formGiven && !result.outputForm.empty()) {
        form = result.outputForm == "hex" ? files::FileForm::HexText
               : result.outputForm == "bin" ? files::FileForm::RawBytes
                                             : files::FileForm::ProgramFile;
        if (!options->output && !fromStandardInput) {
            output = defaultOutput(*options->source, form);
            // The new extension could name the source itself, so the check is repeated.
            if (sameFile(*options->source, output))
                return usageError(printable(output) + " is the source itself (the same file): give -o another file");
        }
    }
    // .variablename replaces a name taken from file names, but never one given by --name; an
    // invalid one is a failure, not a usage error, since it comes from the source.
    if (form == files::FileForm::ProgramFile && !options->name && !result.variableName.empty()) {
        if (!files::isValidName(result.variableName))
            return failure(".variablename '" + printable(result.variableName) + "' is not a program name: use " +
                           std::string(files::NameRule));
        name = result.variableName;
    }

    // A program file and hex text hold the program the OS loads at 9D95h; the
    // AsmComp token before it (BB 6D), if the source has one, is the file's
    // own. Raw bytes are the assembler's, token and all.
    const std::string digits = form == files::FileForm::RawBytes ? hexDigitsOf(result.bytes) : program->digits;
    if (form == files::FileForm::ProgramFile)
        if (const std::string problem = files::memoryLimitProblem(digits.size() / 2); !problem.empty())
            return failure(assemblerOptions.fileName + ": " + problem);
    const files::WriteResult file = files::writeProgramAs(form, digits, name, files::ProgramKind::Compiled);
    if (!file.ok())
        return failure(file.problem);
    // The size warning does not stop the write.
    if (const std::string warning = files::executionLimitWarning(digits.size() / 2); !warning.empty())
        warningLine(warning);

    // Standard output gets only the file, since --listing was refused with it earlier.
    if (toStandardOutput) {
        context.out.write(file.bytes);
        return ExitStatus::Ok;
    }
    if (const std::string problem = files::writeFileSafely(output, file.bytes); !problem.empty())
        return failure("cannot write " + printable(output) + ": " + problem);
    // The listing comes after the write and includes the load-address warning added above.
    if (options->listing)
        printListing(context.out, result.listing, warnings);
    return ExitStatus::Ok;
}

} // namespace quorvel::cli
