// A corpus of TI-dialect sources (tests/assembler/corpus/NAME.z80, with the
// files they include under inc/) assembles to exactly the bytes pasmo makes of
// the same program written in pasmo's syntax (NAME.pasmo.asm: bcall(x) as
// rst 28h and dw x, defines and conditions worked out, the few forms pasmo
// lacks as bytes). The SDK names a pasmo source uses get equ lines from
// equates.txt, as the include would give them.

#include "assembler/assembler.h"
#include "assembler_support.h"
#include "data_files/committed_tables.h"
#include "data_files/z80_reference.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace quorvel::assembler {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// equ lines for the SDK names the source's operands use (the words after a
// line's instruction) and the source does not define (in column 0), their
// values as find gives them.
std::string equatesFor(const std::string& source, const std::function<const Equate*(const std::string&)>& find)
{
    std::set<std::string> used;
    std::set<std::string> defined;
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string::npos)
            end = source.size();
        std::string line = source.substr(start, end - start);
        start = end + 1;
        line = line.substr(0, line.find(';'));
        std::size_t i = 0;
        int word = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (c == '"') {
                const std::size_t close = line.find('"', i + 1);
                i = close == std::string::npos ? line.size() : close + 1;
                continue;
            }
            if (!(std::isalpha(static_cast<unsigned char>(c)) || c == '_') ||
                (i > 0 && std::isalnum(static_cast<unsigned char>(line[i - 1])))) {
                ++i;
                continue;
            }
            std::size_t stop = i;
            while (stop < line.size() && (std::isalnum(static_cast<unsigned char>(line[stop])) || line[stop] == '_'))
                ++stop;
            const std::string name = line.substr(i, stop - i);
            if (i == 0)
                defined.insert(name);
            else if (word++ > 0)
                used.insert(name);
            i = stop;
        }
    }
    std::string lines;
    for (const std::string& name : used)
        if (!defined.contains(name))
            if (const Equate* equate = find(name))
                lines += name + "\tequ\t" + std::to_string(equate->value) + "\n";
    return lines;
}

std::string sdkEquates(const std::string& source)
{
    return equatesFor(source, [](const std::string& name) { return testEquates().find(name); });
}

TEST(PasmoCorpus, EverySourceAssemblesAsPasmoAssemblesItsTranslation)
{
    const fs::path folder = QUORVEL_ASSEMBLER_CORPUS;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".z80")
            sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    ASSERT_GE(sources.size(), 8u);
    for (const fs::path& path : sources) {
        SCOPED_TRACE(path.filename().string());
        Options options;
        options.fileName = path.string();
        options.readFile = fileOnDisk;
        const Result result = assemble(readBinaryFile(path), committedCommands(), testEquates(), options);
        for (const Error& error : result.errors)
            ADD_FAILURE() << error.file << ":" << error.line << ":" << error.column << ": " << error.message;
        fs::path translation = path;
        translation.replace_extension(".pasmo.asm");
        const std::string pasmoSource = readBinaryFile(translation);
        const std::string expected = pasmoBytes(sdkEquates(pasmoSource) + pasmoSource, folder);
        EXPECT_EQ(hexFromBytes(std::string(result.bytes.begin(), result.bytes.end())), hexFromBytes(expected));
        EXPECT_GT(result.bytes.size(), 4u);
    }
}

// Sources that include a shell's include (ion.inc, mirage.inc, dcs7.inc) and
// use the community's ti83plus.inc names, assembled without any of those
// files: the bytes pasmo makes of the same program with the names defined
// as the built-in includes define them (the shell's first, then the SDK's and
// the community's).
TEST(PasmoCorpus, ShellSourcesAssembleWithoutTheirIncludes)
{
    const fs::path folder = fs::path(QUORVEL_ASSEMBLER_CORPUS) / "builtin";
    std::vector<Equate> all = testEquates().all();
    const std::vector<Equate>* community = includeNames("ti83plus");
    ASSERT_TRUE(community);
    all.insert(all.end(), community->begin(), community->end());
    const EquateSet names(std::move(all));
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".z80")
            sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    ASSERT_EQ(sources.size(), 3u);
    for (const fs::path& path : sources) {
        SCOPED_TRACE(path.filename().string());
        const std::string shell = path.stem().string().substr(0, path.stem().string().find('_'));
        Options options;
        options.fileName = path.string();
        options.readFile = fileOnDisk;
        options.shellNames = [](const std::string& name) { return includeNames(name); };
        const Result result = assemble(readBinaryFile(path), committedCommands(), names, options);
        for (const Error& error : result.errors)
            ADD_FAILURE() << error.file << ":" << error.line << ":" << error.column << ": " << error.message;
        EXPECT_TRUE(result.warnings.empty());
        fs::path translation = path;
        translation.replace_extension(".pasmo.asm");
        const std::string pasmoSource = readBinaryFile(translation);
        const std::vector<Equate>* shellNames = includeNames(shell);
        ASSERT_TRUE(shellNames);
        const std::string equates = equatesFor(pasmoSource, [&](const std::string& name) -> const Equate* {
            for (const Equate& equate : *shellNames)
                if (EquateSet({equate}).find(name))
                    return &equate;
            return names.find(name);
        });
        const std::string expected = pasmoBytes(equates + pasmoSource);
        EXPECT_EQ(hexFromBytes(std::string(result.bytes.begin(), result.bytes.end())), hexFromBytes(expected));
        EXPECT_EQ(result.origin, 0x9D93u);
    }
}

} // namespace
} // namespace quorvel::assembler
