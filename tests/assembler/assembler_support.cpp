/*
 * Helpers for the assembler tests. SDK names and include names are read once from files in the
 * executable's folder and kept in function-local statics for the life of the test program. File
 * contents are wrapped as FileRead values of the kind the assembler's readFile hook returns.
 * pasmoBytes runs the external pasmo assembler on a source so its bytes can be compared with ours.
 */
#include "assembler_support.h"

#include "assembler/assembler.h"

#include "data_files/z80_reference.h"
#include "core/executable_folder.h"
#include "support/process.h"

#include <map>
#include <stdexcept>

namespace quorvel::assembler {

using namespace testing_support;

const EquateSet& testEquates()
{
    static const EquateSet names(readEquates(executableFolder() / EquatesFileName));
    return names;
}

const std::vector<Equate>* includeNames(const std::string& include)
{
    static const std::vector<IncludeNames> all = readIncludeNames(executableFolder() / IncludesFileName);
    // Entries with the same include name are joined in file order into one list, so an include
    // listed twice gives all its names; the map is built once, on the first call.
    static std::map<std::string, std::vector<Equate>> byInclude = [] {
        std::map<std::string, std::vector<Equate>> merged;
        for (const IncludeNames& names : all)
            merged[names.include].insert(merged[names.include].end(), names.names.begin(), names.names.end());
        return merged;
    }();
    const auto found = byInclude.find(include);
    // The returned pointer stays valid for the whole run, since the static map is never changed
    // after it is built.
    return found == byInclude.end() ? nullptr : &found->second;
}

FileRead fileText(std::optional<std::string> text)
{
    FileRead read;
    // An absent optional is how a test says the file is not there, as distinct from a file that is
    // present but empty.
    read.outcome = text ? FileRead::Outcome::Read : FileRead::Outcome::Missing;
    if (text)
        read.bytes = std::move(*text);
    return read;
}

FileRead fileOnDisk(const std::filesystem::path& path)
{
    return readRegularFile(path.string(), MaxSourceSize);
}

std::string pasmoBytes(const std::string& source, const std::filesystem::path& folder)
{
    // The search is done once; if pasmo is absent, every call throws instead of quietly comparing
    // against nothing.
    static const std::optional<std::string> pasmo = findProgram("pasmo");
    if (!pasmo)
        throw std::runtime_error("pasmo is not installed: scripts/setup-debian.sh test installs it");
    TemporaryFolder temporary;
    const std::filesystem::path input = temporary.path() / "program.asm";
    const std::filesystem::path output = temporary.path() / "program.bin";
    writeBinaryFile(input, source);
    std::vector<std::string> arguments;
    // -I is passed only when a non-empty folder is given.
    if (!folder.empty())
        arguments = {"-I", folder.string()};
    arguments.push_back(input.string());
    arguments.push_back(output.string());
    const ProcessResult run = runProcess(*pasmo, arguments);
    // A zero exit that leaves no output file counts as a failure too; the message carries both of
    // pasmo's streams.
    if (run.exitCode != 0 || !std::filesystem::exists(output))
        throw std::runtime_error("pasmo: " + run.out + run.err);
    return readBinaryFile(output);
}

} // namespace quorvel::assembler
