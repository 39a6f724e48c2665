/*
 * Maps an output path's extension to a save form, names each form for messages, and writes digits
 * in the chosen form. Every form goes through writeProgram, so its checks of the digits hold for
 * all three; raw bytes reuse its hex-text path and then have the digits turned into bytes.
 */
#include "files/file_form.h"

#include "core/text.h"

namespace quorvel::files {

std::optional<FileForm> formForPath(std::string_view path)
{
    // Only the part after the last '/' is searched for a dot, so a dot in a folder name, as in
    // "dir.v2/prog", gives no form.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view fileName = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) // ".hex" alone is a hidden file's name
        return std::nullopt;
    const std::string extension = upperCased(fileName.substr(dot + 1));
    if (extension == "8XP" || extension == "8XG")
        return FileForm::ProgramFile;
    if (extension == "HEX" || extension == "TXT")
        return FileForm::HexText;
    if (extension == "BIN")
        return FileForm::RawBytes;
    return std::nullopt;
}

std::string_view formName(FileForm form)
{
    switch (form) {
    case FileForm::ProgramFile:
        return "a TI-83 Plus program file";
    case FileForm::HexText:
        return "hex text";
    case FileForm::RawBytes:
        return "raw bytes";
    }
    return {};
}

WriteResult writeProgramAs(FileForm form, std::string_view digits, std::string_view name, ProgramKind kind)
{
    switch (form) {
    case FileForm::ProgramFile:
        // Passing HexText through would make writeProgram return text, so a program file asked for
        // that kind is written as Compiled.
        return writeProgram(digits, name, kind == ProgramKind::HexText ? ProgramKind::Compiled : kind);
    case FileForm::HexText:
        return writeProgram(digits, name, ProgramKind::HexText);
    case FileForm::RawBytes:
        break;
    }
    // The checks of hex text (digits, even, not empty) first, then the bytes.
    WriteResult result = writeProgram(digits, name, ProgramKind::HexText);
    if (!result.ok())
        return result;
    result.bytes = readHexBytes(digits).value;
    return result;
}

} // namespace quorvel::files
