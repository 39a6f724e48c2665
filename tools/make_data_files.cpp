// Writes Quorvel's data files from their sources:
//
//   make_data_files tools/ti83plus-rom-calls.csv data
//
// writes data/z80new2.txt (the Z80 command table, from the encoding rules in
// data_tables.cpp), data/entrydb.txt (the TI-83 Plus entry points, from the
// ROM-call list), data/ramaddrs.txt, data/iyflags.txt, data/equates.txt and
// data/includes.txt (from the RAM-address, IY-flag, SDK-name, community-name
// and shell-name lists that lie beside the ROM-call list). The build target regenerate_data_files runs it on the source
// tree; a test checks that the committed files are what it writes.

#include "data_tables.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_data_files ROM-CALLS.csv OUTPUT-FOLDER\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[2];
        using namespace quorvel::tools;
        const std::filesystem::path romCalls = argv[1];
        // Every list is read and converted before the first file is written.
        const std::string entries = entryFileText(readFile(romCalls));
        const std::string ram = ramFileText(readFile(romCalls.parent_path() / "ti83plus-ram-addresses.csv"));
        const std::string flags = iyFlagFileText(readFile(romCalls.parent_path() / "ti83plus-iy-flags.csv"));
        const std::string equates = equatesFileText(readFile(romCalls.parent_path() / "ti83plus-equates.csv"));
        const std::string includes = includesFileText(readFile(romCalls.parent_path() / "ti83plus-community-equates.csv"),
                                                      readFile(romCalls.parent_path() / "shell-equates.csv"));
        writeFile(folder / "z80new2.txt", commandFileText(z80CommandRows()));
        writeFile(folder / "entrydb.txt", entries);
        writeFile(folder / "ramaddrs.txt", ram);
        writeFile(folder / "iyflags.txt", flags);
        writeFile(folder / "equates.txt", equates);
        writeFile(folder / "includes.txt", includes);
    } catch (const std::exception& error) {
        std::cerr << "make_data_files: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
