// Writes a random program of whole instructions for the side-by-side timing
// against objdump: its hex digits (for quorvel-cli) and the same bytes raw
// (for objdump), from the command table beside this executable and a fixed seed.

#include "program_maker.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace quorvel;
    std::size_t bytes = 0;
    unsigned seed = 0;
    if (argc != 5 || std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), bytes).ec != std::errc() ||
        std::from_chars(argv[2], argv[2] + std::char_traits<char>::length(argv[2]), seed).ec != std::errc()) {
        std::cerr << "Usage: quorvel_make_program BYTES SEED HEX_FILE BINARY_FILE\n";
        return 2;
    }
    try {
        const CommandSet commands(readCommandTable(executableFolder() / CommandFileName));
        const std::string hex = bench::randomProgram(commands, bytes, seed);
        std::string raw;
        raw.reserve(hex.size() / 2);
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            unsigned value = 0;
            std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
            raw.push_back(static_cast<char>(value));
        }
        std::ofstream hexFile(argv[3], std::ios::binary);
        std::ofstream rawFile(argv[4], std::ios::binary);
        hexFile << hex;
        rawFile << raw;
        if (!hexFile.flush() || !rawFile.flush()) {
            std::cerr << "quorvel_make_program: cannot write the program files\n";
            return 2;
        }
        std::cout << raw.size() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "quorvel_make_program: " << error.what() << '\n';
        return 2;
    }
    return 0;
}
