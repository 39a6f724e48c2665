// assemble: TI-dialect assembler source into a program file, hex text or raw
// bytes, with every error placed and shown.

#include "assembler/assembler.h"
#include "cli/cli_input.h"
#include "cli/cli_tables.h"
#include "cli/command.h"
#include "core/executable_folder.h"
#include "files/file_form.h"
#include "files/program_file.h"
#include "files/program_name.h"
#include "files/safe_write.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include <unistd.h>

namespace quorvel::cli {

namespace {

struct AssembleOptions {
    std::optional<files::FileForm> form; // --hex, --bin; else OUT's extension, else .8xp
    bool listing = false;
    std::optional<std::string> name;
    std::optional<std::string> output;
    std::optional<std::string> source;
};

std::optional<AssembleOptions> assembleOptions(const std::vector<std::string>& arguments, ExitStatus& status)
{
    AssembleOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool takesValue = argument == "--name" || argument == "-o";
        if (takesValue && i + 1 == arguments.size())
            status = usageError(argument + " needs a value");
        else if (argument == "--hex" || argument == "--bin") {
            const files::FileForm form = argument == "--hex" ? files::FileForm::HexText : files::FileForm::RawBytes;
            if (options.form && *options.form != form)
                status = usageError("assemble takes one of --hex and --bin");
            options.form = form;
        } else if (argument == "--listing")
            options.listing = true;
        else if (argument == "--name")
            options.name = arguments[++i];
        else if (argument == "-o")
            options.output = arguments[++i];
        else if (argument.size() > 1 && argument.front() == '-')
            status = usageError("assemble has no option '" + printable(argument) + "'");
        else if (options.source)
            status = usageError("assemble takes one FILE");
        else
            options.source = argument;
        if (status != ExitStatus::Ok)
            return std::nullopt;
    }
    if (!options.source) {
        status = usageError("assemble needs a FILE of assembler source (or - for standard input)");
        return std::nullopt;
    }
    return options;
}

// The file's text, or nothing when it cannot be read (or is larger than any source).
std::optional<std::string> readText(const std::filesystem::path& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text;
    char buffer[1 << 16];
    while (file) {
        file.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (text.size() > files::MaxFileSize)
            return std::nullopt;
    }
    if (file.bad())
        return std::nullopt;
    return text;
}

std::optional<std::string> readStandardInput()
{
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(count));
        if (text.size() > files::MaxFileSize)
            return std::nullopt;
    }
}

// "prog.z80" gives "prog.8xp" (or .hex, .bin) beside it.
std::string defaultOutput(const std::string& source, files::FileForm form)
{
    std::filesystem::path path(source);
    path.replace_extension(form == files::FileForm::ProgramFile ? ".8xp"
                           : form == files::FileForm::HexText  ? ".hex"
                                                               : ".bin");
    return path.string();
}

std::string hexDigits(const std::uint8_t* bytes, std::size_t count)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
    }
    return text;
}

// The error as compilers print it: place and message, the line, a caret under the column.
void printError(const assembler::Error& error)
{
    std::cerr << error.file;
    if (error.line > 0)
        std::cerr << ':' << error.line << ':' << error.column;
    std::cerr << ": " << error.message << '\n';
    if (error.line == 0)
        return;
    std::cerr << error.lineText << '\n';
    std::string caret;
    for (std::size_t i = 0; i + 1 < error.column && i < error.lineText.size(); ++i)
        caret += error.lineText[i] == '\t' ? '\t' : ' ';
    std::cerr << caret << "^\n";
}

// Address, up to eight bytes, and the line; longer lines' bytes go on below.
void printListing(Output& out, const std::vector<assembler::ListingLine>& listing)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    constexpr std::size_t PerRow = 8;
    std::string text;
    for (const assembler::ListingLine& line : listing) {
        std::size_t at = 0;
        do {
            const std::uint32_t address = line.address + static_cast<std::uint32_t>(at);
            text += Digits[(address >> 12) & 15];
            text += Digits[(address >> 8) & 15];
            text += Digits[(address >> 4) & 15];
            text += Digits[address & 15];
            text += "  ";
            const std::size_t count = std::min(PerRow, line.bytes.size() - at);
            std::string bytes;
            for (std::size_t i = 0; i < count; ++i) {
                bytes += Digits[line.bytes[at + i] >> 4];
                bytes += Digits[line.bytes[at + i] & 15];
                bytes += ' ';
            }
            bytes.resize(PerRow * 3, ' ');
            text += bytes;
            if (at == 0)
                text += line.sourceText;
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            text += '\n';
            at += count;
        } while (at < line.bytes.size());
        if (text.size() > (1 << 16)) {
            out.write(text);
            text.clear();
        }
    }
    out.write(text);
}

} // namespace

ExitStatus assembleCommand(const Context& context, const std::vector<std::string>& arguments)
{
    ExitStatus status = ExitStatus::Ok;
    const std::optional<AssembleOptions> options = assembleOptions(arguments, status);
    if (!options)
        return status;
    const bool fromStandardInput = *options->source == "-";
    files::FileForm form = files::FileForm::ProgramFile;
    if (options->form)
        form = *options->form;
    else if (options->output && *options->output != "-")
        form = files::formForPath(*options->output).value_or(files::FileForm::ProgramFile);
    std::string output;
    if (options->output)
        output = *options->output;
    else if (fromStandardInput)
        output = "-";
    else
        output = defaultOutput(*options->source, form);
    const bool toStandardOutput = output == "-";
    if (toStandardOutput && options->listing)
        return usageError("--listing uses standard output: give -o OUT for the program");
    if (toStandardOutput && form != files::FileForm::HexText && ::isatty(STDOUT_FILENO))
        return usageError("assemble writes a binary file: give -o OUT or redirect standard output");

    std::string name;
    if (form == files::FileForm::ProgramFile) {
        std::optional<std::string> given = options->name;
        if (!given && !toStandardOutput)
            given = files::nameFromFileName(output);
        if (!given && !fromStandardInput)
            given = files::nameFromFileName(*options->source);
        if (!given || given->empty())
            return usageError("assemble cannot make a program name from the file names; give --name NAME (" +
                              std::string(files::NameRule) + ")");
        if (!files::isValidName(*given))
            return usageError("'" + printable(*given) + "' is not a program name: use " +
                              std::string(files::NameRule));
        name = *given;
    }

    const std::optional<std::string> source =
        fromStandardInput ? readStandardInput() : readText(*options->source);
    if (!source) {
        std::cerr << "quorvel-cli: cannot read " << (fromStandardInput ? "standard input" : printable(*options->source))
                  << '\n';
        return ExitStatus::Usage;
    }
    // The SDK's names are read only when the source uses one it does not define.
    std::optional<EquateSet> names;
    bool namesMissing = false;
    const assembler::NamesOnDemand loadNames = [&names, &namesMissing]() -> const EquateSet* {
        std::optional<std::vector<Equate>> equates =
            loadDataFile<std::vector<Equate>>(executableFolder() / EquatesFileName, readEquates);
        if (!equates) {
            namesMissing = true;
            return nullptr;
        }
        names.emplace(std::move(*equates));
        return &*names;
    };

    assembler::Options assemblerOptions;
    assemblerOptions.fileName = fromStandardInput ? "<stdin>" : *options->source;
    assemblerOptions.readFile = [](const std::filesystem::path& path) { return readText(path); };
    assemblerOptions.wantListing = options->listing;
    const assembler::Result result = assembler::assemble(*source, context.tables.commands, loadNames, assemblerOptions);
    if (namesMissing)
        return ExitStatus::Usage;
    if (!result.ok()) {
        for (const assembler::Error& error : result.errors)
            printError(error);
        std::cerr << "quorvel-cli: " << result.errors.size() << (result.errors.size() == 1 ? " error" : " errors")
                  << "; nothing written\n";
        return ExitStatus::Failed;
    }

    // A program file and hex text hold the program the OS loads at 9D95h; the
    // AsmComp token before it (BB 6D), if the source has one, is the file's own.
    const std::vector<std::uint8_t>& bytes = result.bytes;
    const bool token = bytes.size() >= 2 && bytes[0] == 0xBB && bytes[1] == 0x6D;
    const std::size_t skip = form != files::FileForm::RawBytes && token ? 2 : 0;
    const std::string digits = hexDigits(bytes.data() + skip, bytes.size() - skip);
    if (form == files::FileForm::ProgramFile)
        if (const std::string problem = files::memoryLimitProblem(digits.size() / 2); !problem.empty())
            return failure(assemblerOptions.fileName + ": " + problem);
    const files::WriteResult file = files::writeProgramAs(form, digits, name, files::ProgramKind::Compiled);
    if (!file.ok())
        return failure(file.problem);
    if (const std::string warning = files::executionLimitWarning(digits.size() / 2); !warning.empty())
        std::cerr << "quorvel-cli: warning: " << warning << '\n';

    if (toStandardOutput) {
        context.out.write(file.bytes);
        return ExitStatus::Ok;
    }
    if (const std::string problem = files::writeFileSafely(output, file.bytes); !problem.empty())
        return failure("cannot write " + printable(output) + ": " + problem);
    if (options->listing)
        printListing(context.out, result.listing);
    return ExitStatus::Ok;
}

} // namespace quorvel::cli
