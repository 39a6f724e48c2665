// The committed command table, z80new2.txt, checked row by row against the
// table's own rules, against the decoder and encoder, and against independent
// Z80 tools (objdump as disassembler, pasmo and z80asm as assemblers).

#include "data_files/committed_tables.h"
#include "data_files/z80_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <regex>
#include <set>

namespace quorvel {
namespace {

using namespace testing_support;

const CommandTable& table() { return committedCommands().table(); }

// Label for failure messages: the row number, its quoted text and its four byte fields joined by
// spaces.
std::string describe(int row)
{
    const CommandRecord& r = table().row(row);
    return "row " + std::to_string(row) + " \"" + r.Mnemonic + "\" (" + r.Byte1 + " " + r.Byte2 + " " + r.Byte3 +
           " " + r.Byte4 + ")";
}

// Counts every position where pair starts, overlaps included, so "xxx" gives 2 for "xx". The loop
// bound assumes a two-character pair, which is what both callers pass.
std::size_t occurrences(const std::string& text, const std::string& pair)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        count += text.compare(i, pair.size(), pair) == 0;
    return count;
}

// Every row filled with operand values, and the text the decoder gives for it.
struct DecodedInstance {
    Instance instance;
    // Holds FindCmd's return for the opcode. The tests read 1 as exactly one matching row and 0 as
    // several; -1 remains only until the lambda below fills it.
    int result = -1;
    std::string text;
};

const std::vector<DecodedInstance>& decodedInstances()
{
    // Built once on first use and shared by the round-trip, assembler and disassembler tests.
    // Operand values come from a generator seeded with testSeed(), so a rerun with the same seed
    // yields the same instances.
    static const std::vector<DecodedInstance> decoded = [] {
        std::mt19937 random(testSeed());
        std::vector<DecodedInstance> all;
        for (const Instance& instance : operandInstances(table(), random)) {
            DecodedInstance d{instance, -1, {}};
            d.result = committedCommands().FindCmd(instance.opcode, d.text);
            all.push_back(std::move(d));
        }
        return all;
    }();
    return decoded;
}

// Appended to failure messages so that a failure caused by one random operand value can be
// reproduced from the seed it names.
std::string seedNote() { return " (operand seed " + std::to_string(testSeed()) + ", QUORVEL_TEST_SEED repeats it)"; }

// Matched by exact text. The disassembler test leaves this row out of its loop, because objdump
// reads its first byte as rst 28h.
bool isRomCall(const CommandRecord& record) { return record.Mnemonic == "b_call(yyxx)"; }

TEST(CommandFile, IsInCanonicalForm)
{
    // One record a line, six quoted items, CR LF after every record.
    const auto lines = crlfLines(readBinaryFile(executableFolder() / CommandFileName));
    ASSERT_TRUE(lines) << "a record is not ended by CR LF";
    // The whole line must be six double-quoted fields, none holding a quote, separated by bare
    // commas.
    const std::regex record(R"re("[^"]*"(,"[^"]*"){5})re");
    for (std::size_t i = 0; i < lines->size(); ++i)
        EXPECT_TRUE(std::regex_match((*lines)[i], record)) << "line " << i + 1 << ": " << (*lines)[i];
    // One line per loaded row, so no record was merged, split or lost when the table was read.
    EXPECT_EQ(lines->size(), static_cast<std::size_t>(table().count()));
}

TEST(CommandTableRows, FollowThePlaceholderRules)
{
    const std::regex hexByte("[0-9A-F]{2}");
    for (int row = 1; row <= table().count(); ++row) {
        const CommandRecord& r = table().row(row);
        SCOPED_TRACE(describe(row));
        // Size is matched against four literal strings before stoi, which would also accept text
        // such as "2x" or " 3".
        ASSERT_TRUE(r.Size == "1" || r.Size == "2" || r.Size == "3" || r.Size == "4");
        const int size = std::stoi(r.Size);

        std::string placeholders; // the placeholder fields, in order: "" / "X" / "XY"
        for (int field = 1; field <= 4; ++field) {
            const std::string& value = byteField(r, field);
            if (field > size) {
                EXPECT_EQ(value, "") << "Byte" << field << " lies past Size";
                continue;
            }
            // XX may sit only in Byte2 or Byte3, and YY only in Byte3 or Byte4 right after the
            // single XX. The valid patterns are "", "X" and "XY"; a second XX gives "XX", which
            // the text check below rejects.
            if (value == "XX" && (field == 2 || field == 3)) {
                placeholders += 'X';
            } else if (value == "YY" && (field == 3 || field == 4)) {
                EXPECT_EQ(placeholders, "X") << "YY must follow directly after XX";
                EXPECT_EQ(byteField(r, field - 1), "XX");
                placeholders += 'Y';
            } else {
                EXPECT_TRUE(std::regex_match(value, hexByte)) << "Byte" << field << " \"" << value << "\"";
            }
        }

        // "xx" and "yy" only as the one placeholder, matching the byte fields.
        const std::size_t xx = occurrences(r.Mnemonic, "xx");
        const std::size_t yy = occurrences(r.Mnemonic, "yy");
        // A "yyxx" text needs XX then YY and no other xx or yy. Any other text holds at most one
        // xx, matched by exactly one XX field.
        if (r.Mnemonic.find("yyxx") != std::string::npos) {
            EXPECT_EQ(xx, 1u);
            EXPECT_EQ(yy, 1u);
            EXPECT_EQ(placeholders, "XY");
        } else {
            EXPECT_LE(xx, 1u);
            EXPECT_EQ(yy, 0u);
            EXPECT_EQ(placeholders, xx == 1 ? "X" : "");
        }

        // Lower case, but for fixed numbers written with an upper-case H
        // ("rst 38H", "0FFH") and EXX, whose lower-case form would hold "xx".
        const std::string words = std::regex_replace(r.Mnemonic, std::regex("\\b[0-9][0-9A-F]*H\\b"), "");
        if (r.Mnemonic != "EXX") {
            const auto upper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
            EXPECT_TRUE(std::none_of(words.begin(), words.end(), upper));
        }
    }
}

TEST(CommandTableRows, NoTwoRowsCanMatchTheSameBytes)
{
    // Rows of one size and first byte must differ in a byte that both fix:
    // otherwise some byte sequence matches both and cannot be decoded.
    std::map<std::pair<std::string, std::string>, std::vector<int>> groups;
    std::map<std::string, int> byText;
    for (int row = 1; row <= table().count(); ++row) {
        const CommandRecord& r = table().row(row);
        // Groups rows by Size and Byte1, so only rows of equal length and first byte are compared
        // below.
        groups[{r.Size, r.Byte1}].push_back(row);
        // Two rows with one text would make the encoder return only the later one.
        const auto [previous, fresh] = byText.emplace(r.Mnemonic, row);
        EXPECT_TRUE(fresh) << describe(row) << " repeats the text of " << describe(previous->second);
    }
    const auto fixed = [](const std::string& value) { return value != "XX" && value != "YY"; };
    for (const auto& [key, rows] : groups)
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = i + 1; j < rows.size(); ++j) {
                const CommandRecord& a = table().row(rows[i]);
                const CommandRecord& b = table().row(rows[j]);
                bool distinct = false;
                // Both rows share Size and Byte1, so fields 2 to Size decide. One field fixed in
                // both rows with different values is enough, but a field that is XX or YY in
                // either row never counts.
                for (int field = 2; field <= std::stoi(a.Size); ++field) {
                    const std::string& x = byteField(a, field);
                    const std::string& y = byteField(b, field);
                    distinct = distinct || (fixed(x) && fixed(y) && x != y);
                }
                EXPECT_TRUE(distinct) << describe(rows[i]) << " and " << describe(rows[j]) << " overlap";
            }
}

TEST(CommandTableRows, RomCallIsTheOnlyRowForEF)
{
    int romCalls = 0;
    for (int row = 1; row <= table().count(); ++row) {
        const CommandRecord& r = table().row(row);
        // Checks both ways: every row starting with EF and every row whose text starts with b_call
        // must be this one three-byte form carrying its address in XX and YY.
        if (r.Byte1 == "EF" || r.Mnemonic.starts_with("b_call")) {
            ++romCalls;
            EXPECT_EQ(r.Mnemonic, "b_call(yyxx)") << describe(row);
            EXPECT_EQ(r.Size, "3");
            EXPECT_EQ(r.Byte2, "XX");
            EXPECT_EQ(r.Byte3, "YY");
            EXPECT_EQ(r.Byte4, "");
        }
    }
    EXPECT_EQ(romCalls, 1);
}

TEST(CommandTableRoundTrip, EveryRowDecodesToTextThatEncodesBack)
{
    // Records the rows that gave at least one instance; the count check after the loop ensures
    // operandInstances left no row untested.
    std::set<int> rowsSeen;
    for (const DecodedInstance& d : decodedInstances()) {
        const int row = d.instance.row;
        rowsSeen.insert(row);
        SCOPED_TRACE(describe(row) + " with bytes " + d.instance.opcode + seedNote());
        // A row that does not decode to exactly one match ends the whole test here, since the text
        // checks below would mean nothing.
        ASSERT_EQ(d.result, 1);
        std::string opcode;
        // AsmToOP must return 1 and give back the exact hex string that was decoded, operand bytes
        // included.
        EXPECT_EQ(committedCommands().AsmToOP(d.text, opcode), 1) << d.text;
        EXPECT_EQ(opcode, d.instance.opcode) << d.text;

        // Compiler mode builds the same text: the operand typed in the data
        // box, written as hex digits and "h", replaces the placeholder.
        const std::optional<OperandPlace> operand = findOperand(d.text);
        if (!operand)
            continue;
        std::string built = table().row(row).Mnemonic;
        // A four-digit operand fills "yyxx" and a two-digit one fills "xx". rfind takes the last
        // placeholder, just as findOperand takes the last operand in the text.
        const std::string placeholder = operand->digits == 4 ? "yyxx" : "xx";
        ASSERT_NE(built.rfind(placeholder), std::string::npos);
        // Takes the digits together with their trailing h: a row written "cp xx" that decodes as
        // "cp 3Fh" is rebuilt as "cp 3Fh".
        const std::string value = d.text.substr(operand->position, operand->digits + 1); // "3Fh"
        built.replace(built.rfind(placeholder), placeholder.size(), value);
        EXPECT_EQ(built, d.text);
    }
    EXPECT_EQ(rowsSeen.size(), static_cast<std::size_t>(table().count()));
    std::cout << "[ round trip ] " << decodedInstances().size() << " instructions of " << table().count()
              << " rows decoded and encoded back\n";
}

// pasmo 0.5.3 knows every form of the table but these two undocumented ED
// instructions, which z80asm assembles (z80asm itself lacks sll and several
// IXH/IXL forms).
Assembler assemblerFor(const std::string& text)
{
    // Only these two exact texts go to z80asm; all others, the ROM call included, go to pasmo.
    return text == "in f,(c)" || text == "out (c),0" ? Assembler::Z80asm : Assembler::Pasmo;
}

TEST(ReferenceAssembler, AssemblesEveryDecodedTextToTheSameBytes)
{
    const std::map<Assembler, std::pair<const char*, std::optional<std::string>>> programs = {
        {Assembler::Pasmo, {"pasmo", findProgram("pasmo")}},
        {Assembler::Z80asm, {"z80asm", findProgram("z80asm")}},
    };
    // Both assemblers must be present, even when no text would go to one of them.
    for (const auto& [kind, program] : programs)
        ASSERT_TRUE(program.second) << program.first
                                    << " is not installed: the Debian packages pasmo and z80asm provide the "
                                       "reference assemblers (scripts/setup-debian.sh test installs them)";

    // Pointers into the static decoded list, which lives for the whole run; texts that failed to
    // decode are left to the round-trip test to report.
    std::map<Assembler, std::vector<const DecodedInstance*>> batches;
    for (const DecodedInstance& d : decodedInstances())
        if (d.result == 1)
            batches[assemblerFor(d.text)].push_back(&d);

    std::size_t checked = 0;
    // 4096 slots of 8 bytes are 32768 bytes, so starting at SlotOrigin 0x1000 they end at 0x9000.
    constexpr std::size_t Chunk = 4096; // slots stay inside the 64K address space
    for (const auto& [kind, instances] : batches) {
        for (std::size_t first = 0; first < instances.size(); first += Chunk) {
            const std::size_t last = std::min(instances.size(), first + Chunk);
            std::vector<std::string> texts;
            for (std::size_t i = first; i < last; ++i)
                texts.push_back(assemblerText(instances[i]->text));
            const AssemblyResult result = assemble(kind, *programs.at(kind).second, texts);
            // Rejected indices count from the chunk's start. They are reported before the ASSERT
            // below, so each refused text is named even when the run as a whole fails.
            for (const std::size_t i : result.rejected)
                ADD_FAILURE() << programs.at(kind).first << " rejects \"" << texts[i] << "\", "
                              << describe(instances[first + i]->instance.row);
            ASSERT_TRUE(result.ok) << programs.at(kind).first << " failed:\n" << result.messages.substr(0, 2000);
            for (std::size_t i = first; i < last; ++i) {
                const DecodedInstance& d = *instances[i];
                std::string expected = bytesFromHex(d.instance.opcode);
                // The expected bytes are zero-padded to a full slot, so an instruction assembled
                // longer or shorter than the table's bytes shows as a mismatch.
                expected.resize(SlotSize, '\0');
                EXPECT_EQ(hexFromBytes(result.slots[i - first]), hexFromBytes(expected))
                    << describe(d.instance.row) << ": \"" << texts[i - first] << "\"" << seedNote();
                ++checked;
            }
        }
    }
    std::cout << "[ assembler  ] " << checked << " decoded texts assembled to their bytes\n";
}

std::string objdumpProgram()
{
    // An empty string stands for a missing objdump; both disassembler tests assert on it.
    const std::optional<std::string> objdump = findProgram("z80-unknown-coff-objdump");
    return objdump ? *objdump : std::string();
}

constexpr const char* NoObjdump =
    "z80-unknown-coff-objdump is not installed: the Debian package binutils-z80 provides it "
    "(scripts/setup-debian.sh test installs it)";

TEST(ReferenceDisassembler, ReadsEveryRowAsOneInstructionOfTheSameMeaning)
{
    const std::string objdump = objdumpProgram();
    ASSERT_FALSE(objdump.empty()) << NoObjdump;

    // Each instruction in its own 8-byte slot, padded with nop.
    std::vector<const DecodedInstance*> instances;
    // The ROM-call row is left out here and checked once after the loop.
    for (const DecodedInstance& d : decodedInstances())
        if (d.result == 1 && !isRomCall(table().row(d.instance.row)))
            instances.push_back(&d);
    std::size_t checked = 0;
    constexpr std::size_t Chunk = 4096;
    // Each chunk is disassembled as its own file loaded at address 0, so slot i starts at (i -
    // first) * 8. Relative jump targets are reckoned from that address on both sides of the
    // comparison.
    for (std::size_t first = 0; first < instances.size(); first += Chunk) {
        const std::size_t last = std::min(instances.size(), first + Chunk);
        std::string bytes;
        for (std::size_t i = first; i < last; ++i) {
            std::string slot = bytesFromHex(instances[i]->instance.opcode);
            slot.resize(SlotSize, '\0');
            bytes += slot;
        }
        const auto lines = disassemble(objdump, bytes);
        for (std::size_t i = first; i < last; ++i) {
            const DecodedInstance& d = *instances[i];
            const auto address = static_cast<std::uint32_t>((i - first) * SlotSize);
            SCOPED_TRACE(describe(d.instance.row) + " with bytes " + d.instance.opcode + seedNote());
            const auto line = lines.find(address);
            ASSERT_NE(line, lines.end()) << "objdump shows no instruction at " << address;
            EXPECT_TRUE(line->second.valid()) << line->second.text;
            // objdump's byte count must equal the row's Size, so the zero padding was not read as
            // part of the instruction.
            EXPECT_EQ(line->second.length, std::stoi(table().row(d.instance.row).Size)) << line->second.text;
            // Both texts are rewritten into one notation first, e.g. "rst 38H" and "rst 0x38" both
            // become "rst 56".
            EXPECT_EQ(meaningOfDecoded(d.text, address), meaningOfObjdump(line->second.text))
                << "decoded \"" << d.text << "\", objdump \"" << line->second.text << "\"";
            ++checked;
        }
    }

    // On the TI-83 Plus, rst 28h is the ROM call: EF followed by the address word.
    const auto romCall = disassemble(objdump, bytesFromHex("EF4045"));
    ASSERT_TRUE(romCall.count(0));
    EXPECT_EQ(romCall.at(0).text, "rst 0x28");
    std::cout << "[ objdump    ] " << checked + 1 << " instructions read with the same length and meaning\n";
}

// Byte sequences that objdump reads as instructions but the table leaves out
// on purpose, with the reason; nothing for the others.
std::optional<std::string> leftOut(const std::string& bytes)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (at(0) == 0xED && (at(1) == 0x63 || at(1) == 0x6B))
        return "a second encoding of ld (nn),hl or ld hl,(nn)";
    // In DD CB d op and FD CB d op, only an op whose low three bits are 6 is in the table: 46
    // gives 6 and is kept, 40 gives 0 and is left out.
    if ((at(0) == 0xDD || at(0) == 0xFD) && at(1) == 0xCB && (at(3) & 7) != 6)
        return "an indexed bit operation that also copies to a register, or repeats bit";
    return std::nullopt;
}

TEST(ReferenceDisassembler, EveryInstructionItKnowsIsMatchedByExactlyOneRow)
{
    const std::string objdump = objdumpProgram();
    ASSERT_FALSE(objdump.empty()) << NoObjdump;

    // Every opcode of every page, with operand bytes 05 12 34 after it (each a
    // one-byte instruction by itself); DD CB and FD CB carry the displacement
    // before the opcode.
    std::vector<std::string> candidates;
    // For each op: the plain opcode unless it is a prefix, op after each of the four prefixes
    // except DD CB and FD CB, and op as the fourth byte after DD CB 05 and FD CB 05. That makes
    // 252 + 1022 + 512 = 1786 candidates.
    for (int op = 0; op < 256; ++op) {
        const char b = static_cast<char>(op);
        if (op != 0xCB && op != 0xDD && op != 0xED && op != 0xFD)
            candidates.push_back({b, 0x05, 0x12, 0x34});
        for (const char prefix : {'\xCB', '\xED', '\xDD', '\xFD'})
            if (!((prefix == '\xDD' || prefix == '\xFD') && op == 0xCB))
                candidates.push_back({prefix, b, 0x05, 0x12});
        candidates.push_back({'\xDD', '\xCB', 0x05, b});
        candidates.push_back({'\xFD', '\xCB', 0x05, b});
    }
    std::string bytes;
    for (const std::string& candidate : candidates)
        bytes += candidate + std::string(SlotSize - candidate.size(), '\0');
    const auto lines = disassemble(objdump, bytes);

    std::size_t known = 0, matched = 0, excluded = 0, unknown = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::string& candidate = candidates[i];
        const auto address = static_cast<std::uint32_t>(i * SlotSize);
        const auto line = lines.find(address);
        ASSERT_NE(line, lines.end()) << hexFromBytes(candidate);
        const Disassembly& disassembly = line->second;
        SCOPED_TRACE(hexFromBytes(candidate) + ": objdump \"" + disassembly.text + "\"");

        // Which lengths of the bytes the table matches: exactly one row each.
        std::map<int, std::string> matches;
        // Tries each prefix of the candidate from 1 to 4 bytes and keeps the lengths where exactly
        // one row matches.
        for (int length = 1; length <= 4; ++length) {
            std::string text;
            const int result = committedCommands().FindCmd(hexFromBytes(candidate.substr(0, length)), text);
            EXPECT_NE(result, 0) << "several rows match " << length << " bytes";
            if (result == 1)
                matches[length] = text;
        }

        if (candidate[0] == '\xEF') { // the ROM call, 3 bytes; rst 28h to objdump
            EXPECT_EQ(disassembly.text, "rst 0x28");
            ASSERT_EQ(matches.size(), 1u);
            EXPECT_EQ(matches.begin()->first, 3);
            ++known, ++matched;
            continue;
        }
        // When objdump reads the slot as defb, no prefix of any length may match a row.
        if (!disassembly.valid()) {
            ++unknown;
            EXPECT_TRUE(matches.empty()) << "a row matches bytes objdump reads as no instruction: "
                                         << matches.begin()->second;
            continue;
        }
        ++known;
        if (const std::optional<std::string> reason = leftOut(candidate)) {
            ++excluded;
            EXPECT_TRUE(matches.empty()) << "left out as " << *reason << ", yet matched by "
                                         << matches.begin()->second;
            continue;
        }
        ++matched;
        // Exactly one length may match, and it must be objdump's length, so a shorter row cannot
        // also match the start of a longer instruction.
        ASSERT_EQ(matches.size(), 1u) << "objdump reads one instruction of " << disassembly.length << " bytes";
        EXPECT_EQ(matches.begin()->first, disassembly.length) << matches.begin()->second;
        EXPECT_EQ(meaningOfDecoded(matches.begin()->second, address), meaningOfObjdump(disassembly.text))
            << matches.begin()->second;
    }
    // known is matched plus excluded, and known plus unknown is the number of candidates.
    std::cout << "[ coverage   ] " << candidates.size() << " opcodes tried: objdump reads " << known
              << " as instructions, " << matched << " matched by exactly one row, " << excluded
              << " left out on purpose; " << unknown << " are no instruction and match no row\n";
}

} // namespace
} // namespace quorvel
