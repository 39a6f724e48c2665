/*
 * Tests readRegularFile, which reads a whole file up to a byte limit and reports an Outcome, and
 * readProblem, which turns an outcome into a message that uses the caller's name for the kind of
 * file. A fixture gives each test a fresh folder, removes it afterwards, and offers write to put
 * bytes in a named file there.
 */
#include "core/file_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

class FileReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep the folders of concurrent runs and of different
        // tests apart.
        folder_ = std::filesystem::temp_directory_path() /
                  ("quorvel-file-read-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& bytes)
    {
        const auto path = folder_ / name;
        // Binary mode writes the bytes exactly as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path folder_;
};

TEST_F(FileReadTest, ReadsARegularFileWhole)
{
    const FileRead read = readRegularFile(write("prog.hex", "3E01C9"), 100);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.bytes, "3E01C9");
    EXPECT_TRUE(readRegularFile(write("empty", ""), 100).ok());
    // The limit is inclusive: a 100-byte file is read whole under a limit of 100, and an empty
    // file is also read.
    EXPECT_EQ(readRegularFile(write("exact", std::string(100, 'A')), 100).bytes.size(), 100u);
}

// Each of these must be refused before a byte is read, and at once: a device
// never ends and a FIFO without a writer would block the read for good.
TEST_F(FileReadTest, RefusesWhatIsNotARegularFile)
{
    const std::string fifo = (folder_ / "pipe").string();
    // The FIFO is made with no writer. If mkfifo fails, the test stops here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        FileRead::Outcome outcome;
        std::string problem;
    } const cases[] = {
        {(folder_ / "absent.8xp").string(), FileRead::Outcome::Missing, "no such file"},
        {folder_.string(), FileRead::Outcome::Folder, "it is a folder"},
        {"/dev/zero", FileRead::Outcome::NotAFile, "it is a device, not a file; only files are read"},
        {"/dev/urandom", FileRead::Outcome::NotAFile, "it is a device, not a file; only files are read"},
        {fifo, FileRead::Outcome::NotAFile, "it is a FIFO (a named pipe), not a file; only files are read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // For every refusal the bytes stay empty and the message is fixed text; these messages do
        // not use the kind name.
        const FileRead read = readRegularFile(c.path, 1000);
        EXPECT_EQ(read.outcome, c.outcome);
        EXPECT_EQ(readProblem(read, 1000, "program file"), c.problem);
        EXPECT_TRUE(read.bytes.empty());
    }
}

TEST_F(FileReadTest, RefusesAFileLargerThanTheLimitWithItsSize)
{
    // One byte over the limit gives TooLarge. The message states the actual size, the kind and the
    // limit: 101, marks file, 100.
    const FileRead read = readRegularFile(write("big", std::string(101, 'A')), 100);
    EXPECT_EQ(read.outcome, FileRead::Outcome::TooLarge);
    EXPECT_EQ(readProblem(read, 100, "marks file"),
              "it is 101 bytes, larger than any marks file (at most 100 bytes are read)");
}

TEST_F(FileReadTest, ALinkIsFollowedToItsFile)
{
    const std::string target = write("target", "AB");
    const auto link = folder_ / "link";
    // Links are followed: a link to a file reads the target's bytes, and a link to a device is
    // still NotAFile.
    std::filesystem::create_symlink(target, link);
    EXPECT_EQ(readRegularFile(link.string(), 10).bytes, "AB");
    std::filesystem::create_symlink("/dev/zero", folder_ / "zero");
    EXPECT_EQ(readRegularFile((folder_ / "zero").string(), 10).outcome, FileRead::Outcome::NotAFile);
}

} // namespace
} // namespace quorvel
