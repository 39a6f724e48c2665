#pragma once

// A fresh folder of a test's own holding a copy of quorvel-cli, its data files
// and the test's input files, removed however the test ends. quorvel-cli reads
// its data files from beside itself, so each test has its own: copies of the
// committed ones (found beside the test program), or small tables the test
// writes. The program under test is QUORVEL_CLI, which the test target defines.

#include "core/executable_folder.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace quorvel::testing_support {

class CliFolder {
public:
    // Copies of the committed data files named ("z80new2.txt", ...).
    explicit CliFolder(std::initializer_list<const char*> committedDataFiles)
    {
        copyProgram();
        for (const char* name : committedDataFiles)
            std::filesystem::copy_file(executableFolder() / name, path(name));
    }
    // z80new2.txt and entrydb.txt written from the test's text; nullptr leaves one out.
    CliFolder(const char* commands, const char* entries)
    {
        copyProgram();
        if (commands)
            write("z80new2.txt", commands);
        if (entries)
            write("entrydb.txt", entries);
    }

    // Arguments starting with @ name files in the folder ("@prog.hex").
    ProcessResult run(std::vector<std::string> arguments, const std::string& input = {}) const
    {
        for (std::string& argument : arguments)
            if (argument.starts_with("@"))
                argument = file(argument.substr(1));
        return runProcess(file("quorvel-cli"), arguments, input);
    }
    std::filesystem::path path(const std::string& name) const { return folder_ / name; }
    std::string file(const std::string& name) const { return path(name).string(); }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    void copyProgram() const { std::filesystem::copy_file(QUORVEL_CLI, path("quorvel-cli")); }

    TempFolder folder_{"quorvel-cli-test"};
};

} // namespace quorvel::testing_support
