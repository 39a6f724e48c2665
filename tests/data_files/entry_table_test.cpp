// The committed entry-point table, entrydb.txt, and its generator.

#include "data_files/committed_tables.h"
#include "data_files/z80_reference.h"
#include "data_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <stdexcept>

namespace quorvel {
namespace {

using namespace testing_support;

const EntryTable& entries() { return committedEntryPoints().table(); }

TEST(EntryFile, IsInCanonicalFormWithEveryRomCall)
{
    // The file is read as bytes so its line ends stay as written. crlfLines gives nothing if any
    // line end is a lone CR or LF, or if the last CR LF is missing.
    const auto lines = crlfLines(readBinaryFile(executableFolder() / EntryFileName));
    ASSERT_TRUE(lines) << "a record is not ended by CR LF";
    // Each line must be a quoted name starting with an underscore, then a quoted address of four
    // upper-case hex digits ending in h.
    const std::regex record(R"re("_[A-Za-z0-9_]+","[0-9A-F]{4}h")re");
    for (std::size_t i = 0; i < lines->size(); ++i)
        EXPECT_TRUE(std::regex_match((*lines)[i], record)) << "line " << i + 1 << ": " << (*lines)[i];
    // The line count and the loaded table's row count must both be 1596, so the reader neither
    // dropped nor merged a record.
    EXPECT_EQ(lines->size(), 1596u);
    EXPECT_EQ(entries().count(), 1596);
}

TEST(EntryFile, NamesTheCallsOfATypicalProgram)
{
    const std::pair<const char*, const char*> calls[] = {
        {"b_call(4000h)", "b_call(_JErrorNo)"}, // first entry of the list
        {"b_call(4540h)", "b_call(_ClrLCDFull)"},
        {"b_call(450Ah)", "b_call(_PutS)"},
        {"b_call(4972h)", "b_call(_GetKey)"},
        {"b_call(452Eh)", "b_call(_NewLine)"},
        {"b_call(4558h)", "b_call(_HomeUp)"},
    };
    for (const auto& [address, named] : calls) {
        std::string text = address;
        // The same string is passed as both input and output: its numeric b_call address is
        // replaced by the name. A return of 1 marks a name found.
        EXPECT_EQ(committedEntryPoints().LookupEntryPoint(text, text), 1) << address;
        EXPECT_EQ(text, named);
    }
}

TEST(EntryFile, AnAddressWithTwoNamesShowsTheFirst)
{
    // The list gives nine addresses two names; both rows stay, the first names the call.
    std::map<std::string, int> firstRow;
    int aliases = 0;
    for (int row = 1; row <= entries().count(); ++row) {
        const EntryPointRecord& entry = entries().row(row);
        // emplace keeps the first row seen for each address, so any later row with the same
        // address counts as an alias.
        const auto [first, fresh] = firstRow.emplace(entry.Address, row);
        if (fresh)
            continue;
        ++aliases;
        std::string text = "b_call(" + entry.Address + ")";
        committedEntryPoints().LookupEntryPoint(text, text);
        // The lookup must give the name from the address's first row, not from this later row.
        EXPECT_EQ(text, "b_call(" + entries().row(first->second).Name + ")") << entry.Name;
    }
    EXPECT_EQ(aliases, 9);
}

TEST(EntryFileGenerator, ConvertsTheRomCallList)
{
    struct Case {
        const char* csv;
        const char* entries;
    };
    // The generator drops the header line, upper-cases the hex digits, adds h and the quotes, and
    // ends each record with CR LF even when the input's last line end is missing. A header alone
    // gives empty text.
    const Case cases[] = {
        {"name,address\n_GetKey,4972\n_PutS,450A\n", "\"_GetKey\",\"4972h\"\r\n\"_PutS\",\"450Ah\"\r\n"},
        {"name,address\r\n_PutS,450a\r\n", "\"_PutS\",\"450Ah\"\r\n"}, // CR LF lines, lower-case digits
        {"name,address\n_PutS,450A", "\"_PutS\",\"450Ah\"\r\n"},       // no line end after the last entry
        {"name,address\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tools::entryFileText(c.csv), c.entries) << c.csv;
}

TEST(EntryFileGenerator, RejectsAMalformedEntryNamingItsLine)
{
    const char* malformed[] = {
        "name,address\n_GetKey,4972\n_PutS 450A\n",   // no comma
        "name,address\n_GetKey,4972\n_PutS,450\n",    // three digits
        "name,address\n_GetKey,4972\n_PutS,450G\n",   // not hex
        "name,address\n_GetKey,4972\n,450A\n",        // no name
        "name,address\n_GetKey,4972\n\"_PutS\",450A\n", // a quote would end the item early
        "name,address\n_GetKey,4972\n_PutS,45,0A\n",
    };
    for (const char* csv : malformed) {
        try {
            tools::entryFileText(csv);
            ADD_FAILURE() << "accepted " << csv;
        } catch (const std::runtime_error& error) {
            // Only the line number is checked in the message, not the rest of its wording.
            EXPECT_NE(std::string(error.what()).find("line 3"), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace quorvel
