// libtifiles against Quorvel's reader and writer: every file Quorvel writes
// reads back in libtifiles with the same name, type and tokens, and every file
// libtifiles writes opens in Quorvel with the same program.

#include "files/program_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

// libtifiles' headers are C and use C's restrict, which C++ spells __restrict.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quorvel::files {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test gets a fresh temporary folder named with "quorvel-tifiles", and every sample's file is
// written there under its own name.
class TifilesOracle : public testing::Test {
protected:
    // Runs once for the suite, before any test calls libtifiles' content or file functions.
    static void SetUpTestSuite() { tifiles_library_init(); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    testing_support::TempFolder folder_{"quorvel-tifiles"};
};

// What a program variable's data holds: its length word, then its tokens.
Bytes variableData(const std::string& digits, ProgramKind kind)
{
    // The two leading token bytes tell the kinds apart: 0xBB then 0x6D for a compiled program, or
    // 0xBB then 0x6C for hex text.
    Bytes tokens{0xBB, kind == ProgramKind::Compiled ? std::uint8_t{0x6D} : std::uint8_t{0x6C}};
    // The digits are taken two at a time, each pair one byte, so digits must hold an even number
    // of characters.
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        if (kind == ProgramKind::Compiled) {
            // Compiled: each pair is parsed as one hex byte, so "C9" becomes the single byte 0xC9.
            tokens.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
        } else {
            // Hex text: each digit is kept as its own character byte, so "C9" becomes two bytes,
            // 'C' then '9'.
            tokens.push_back(static_cast<std::uint8_t>(digits[i]));
            tokens.push_back(static_cast<std::uint8_t>(digits[i + 1]));
        }
    }
    // The length word goes in front last, low byte first, and it counts every token including the
    // two leading ones. For example, "EF4045C9" compiled gives 2 + 4 = 6 tokens, so the data
    // starts 06 00; as hex text it gives 2 + 8 = 10, so it starts 0A 00.
    tokens.insert(tokens.begin(), {static_cast<std::uint8_t>(tokens.size() & 0xFF),
                                   static_cast<std::uint8_t>(tokens.size() >> 8)});
    return tokens;
}

struct Sample {
    std::string digits;
    std::string name;
    ProgramKind kind;
};

// The 12000 digits cycle through 0 to F, giving 6002 token bytes compiled and 12002 as hex text.
// Both lengths need the length word's high byte.
std::vector<Sample> samples()
{
    std::string large;
    for (int i = 0; i < 12000; ++i)
        large += "0123456789ABCDEF"[i % 16];
    return {
        {"EF4045C9", "HELLO", ProgramKind::Compiled},
        {"EF4045C9", "HELLO", ProgramKind::Hex},
        {"00", "A", ProgramKind::Compiled},
        {"3E0A3C3DC9", "ABCDEFG8", ProgramKind::Hex},
        {large, "LARGE", ProgramKind::Compiled},
        {large, "LARGEHEX", ProgramKind::Hex},
    };
}

TEST_F(TifilesOracle, ReadsWhatQuorvelWrites)
{
    for (const Sample& sample : samples()) {
        // Quorvel writes the file, and libtifiles then reads it as a TI-83 Plus file.
        const WriteResult written = writeProgram(sample.digits, sample.name, sample.kind);
        ASSERT_TRUE(written.ok()) << written.problem;
        const std::string file = path(sample.name + ".8xp");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(written.bytes.data()),
                   static_cast<std::streamsize>(written.bytes.size()));

        FileContent* content = tifiles_content_create_regular(CALC_TI83P);
        ASSERT_EQ(tifiles_file_read_regular(file.c_str(), content), 0) << sample.name;
        // The checksum libtifiles computes over the file must equal the one stored in it.
        EXPECT_EQ(content->checksum, content->stored_checksum) << sample.name;
        ASSERT_EQ(content->num_entries, 1u) << sample.name;
        const VarEntry& entry = *content->entries[0];
        EXPECT_STREQ(entry.name, sample.name.c_str());
        // The type codes are 0x06 for compiled and 0x05 for hex text, the same codes programEntry
        // is given in the other direction.
        EXPECT_EQ(entry.type, sample.kind == ProgramKind::Compiled ? 0x06 : 0x05) << sample.name;
        // The whole variable data is compared, length word included, against what variableData
        // builds from the same digits.
        EXPECT_EQ(Bytes(entry.data, entry.data + entry.size), variableData(sample.digits, sample.kind))
            << sample.name;
        tifiles_content_delete_regular(content);
    }
}

// Builds a libtifiles variable entry holding data as it is. The name is copied with a bound one
// byte short of the name field.
VarEntry* programEntry(const std::string& name, std::uint8_t type, const Bytes& data)
{
    VarEntry* entry = tifiles_ve_create_alloc_data(static_cast<std::uint32_t>(data.size()));
    std::strncpy(entry->name, name.c_str(), sizeof entry->name - 1);
    entry->type = type;
    entry->size = static_cast<std::uint32_t>(data.size());
    std::memcpy(entry->data, data.data(), data.size());
    return entry;
}

std::string readFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reverse direction: libtifiles writes each sample, and Quorvel's readProgram must recover the
// digits, name and kind. A file with one variable must give no notes.
TEST_F(TifilesOracle, QuorvelReadsWhatTifilesWrites)
{
    for (const Sample& sample : samples()) {
        FileContent* content = tifiles_content_create_regular(CALC_TI83P);
        tifiles_content_add_entry(content,
                                  programEntry(sample.name, sample.kind == ProgramKind::Compiled ? 0x06 : 0x05,
                                               variableData(sample.digits, sample.kind)));
        const std::string file = path("tifiles-" + sample.name + ".8xp");
        ASSERT_EQ(tifiles_file_write_regular(file.c_str(), content, nullptr), 0) << sample.name;
        tifiles_content_delete_regular(content);

        const ReadResult read = readProgram(readFile(file));
        ASSERT_TRUE(read.ok()) << sample.name << ": " << read.problem;
        EXPECT_EQ(read.program.digits, sample.digits) << sample.name;
        EXPECT_EQ(read.program.name, sample.name);
        EXPECT_EQ(read.program.kind, sample.kind) << sample.name;
        EXPECT_TRUE(read.program.notes.empty()) << sample.name;
    }
}

// The group's first entry is type 0x05, but its tokens do not begin with 0xBB. The reader is
// expected to pass it over, open FIRST, count all 3 variables, and number FIRST as variable 2,
// counting from one.
TEST_F(TifilesOracle, QuorvelReadsTheFirstAssemblyProgramOfATifilesGroup)
{
    FileContent* content = tifiles_content_create_regular(CALC_TI83P);
    tifiles_content_add_entry(content, programEntry("BASIC", 0x05, {0x02, 0x00, 0xDE, 0x2A}));
    tifiles_content_add_entry(content, programEntry("FIRST", 0x05, variableData("C9", ProgramKind::Hex)));
    tifiles_content_add_entry(content, programEntry("SECOND", 0x06, variableData("00C9", ProgramKind::Compiled)));
    const std::string file = path("group.8xg");
    ASSERT_EQ(tifiles_file_write_regular(file.c_str(), content, nullptr), 0);
    tifiles_content_delete_regular(content);

    const ReadResult read = readProgram(readFile(file));
    ASSERT_TRUE(read.ok()) << read.problem;
    EXPECT_EQ(read.program.digits, "C9");
    EXPECT_EQ(read.program.name, "FIRST");
    EXPECT_EQ(read.program.notes,
              std::vector<std::string>{
                  "the file holds 3 variables; opened the first assembly program, FIRST (variable 2)"});
}

} // namespace
} // namespace quorvel::files
