#include "files/safe_write.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quorvel::files {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A signal that ends the process half way through a write removes the
// temporary file (from the signal handler) and leaves the old file as it was.
TEST(SafeFile, ASignalHalfWayRemovesTheTemporaryFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testing_support::TempFolder folder;
    const fs::path target = folder / "game.8xp";
    std::ofstream(target) << "old";
    const std::vector<std::uint8_t> half(100000, 0xC9);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_EXIT(
            {
                SafeFile file;
                if (file.open(target.string()) && file.write(half) && fs::exists(file.temporaryPath()))
                    std::raise(signal);
                std::_Exit(3); // not reached when the write got under way
            },
            testing::KilledBySignal(signal), "");
        EXPECT_EQ(contents(target), "old");
        for (const auto& entry : fs::directory_iterator(folder.path()))
            EXPECT_EQ(entry.path(), target);
    }
}

// A write abandoned (an error in the caller, an exception) leaves nothing either.
TEST(SafeFile, AnUnfinishedWriteIsAbandoned)
{
    const testing_support::TempFolder folder;
    const fs::path target = folder / "game.8xp";
    {
        SafeFile file;
        ASSERT_TRUE(file.open(target.string()));
        ASSERT_TRUE(file.write(std::vector<std::uint8_t>{1, 2, 3}));
    }
    EXPECT_TRUE(fs::is_empty(folder.path()));
    // A file name as long as a file name may be leaves room for the temporary one.
    const fs::path longest = folder / std::string(255, 'a');
    EXPECT_EQ(writeFileSafely(longest.string(), std::vector<std::uint8_t>{'h', 'i'}), "");
    EXPECT_EQ(contents(longest), "hi");
}

} // namespace
} // namespace quorvel::files
