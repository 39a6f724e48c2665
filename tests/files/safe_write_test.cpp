#include "files/safe_write.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace quorvel::files {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A signal that ends the process half way through a write leaves the old
// file as it was and nothing beside it: no temporary file, named or not.
TEST(SafeFile, ASignalHalfWayLeavesTheOldFileAndNothingElse)
{
    // Forked, not run again from the start: the child writes in this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const testing_support::TempFolder folder;
    const fs::path target = folder / "game.8xp";
    std::ofstream(target) << "old";
    const std::vector<std::uint8_t> half(100000, 0xC9);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        EXPECT_EXIT(
            {
                SafeFile file;
                if (file.open(target.string()) && file.write(half))
                    std::raise(signal);
                std::_Exit(3); // not reached when the write got under way
            },
            testing::KilledBySignal(signal), "");
        EXPECT_EQ(contents(target), "old");
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"game.8xp"});
    }
}

// A signal the caller ignores (SIGHUP under nohup) stays ignored: the write
// goes on and completes. One the caller handles stays the caller's.
TEST(SafeFile, ASignalTheCallerIgnoresOrHandlesIsLeftToIt)
{
    // Forked, not run again from the start: the child writes in this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const testing_support::TempFolder folder;
    const fs::path target = folder / "game.8xp";
    std::ofstream(target) << "old";
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            SafeFile file;
            const bool written = file.open(target.string()) && file.write(bytes("new")) &&
                                 std::raise(SIGHUP) == 0 && file.commit();
            std::_Exit(written && std::signal(SIGHUP, SIG_DFL) == SIG_IGN ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(contents(target), "new");

    static volatile std::sig_atomic_t caught = 0;
    EXPECT_EXIT(
        {
            std::signal(SIGTERM, [](int) { caught = 1; });
            SafeFile file;
            const bool written = file.open(target.string()) && file.write(bytes("newer")) &&
                                 std::raise(SIGTERM) == 0 && file.commit();
            std::_Exit(written && caught ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(contents(target), "newer");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"game.8xp"});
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
    EXPECT_EQ(writeFileSafely(longest.string(), bytes("hi")), "");
    EXPECT_EQ(contents(longest), "hi");
}

// A file with other names is replaced: the name written holds the new
// contents whole, the other names the old ones, and the note says so.
TEST(SafeFile, AHardLinkedFileIsReplacedAndTheNoteSaysSo)
{
    const testing_support::TempFolder folder;
    std::ofstream(folder / "game.8xp") << "old";
    fs::create_hard_link(folder / "game.8xp", folder / "copy.8xp");
    std::string note;
    EXPECT_EQ(writeFileSafely((folder / "game.8xp").string(), bytes("new"), &note), "");
    EXPECT_EQ(contents(folder / "game.8xp"), "new");
    EXPECT_EQ(contents(folder / "copy.8xp"), "old");
    EXPECT_NE(note.find("had 2 names: this one now holds the new contents, the others keep the old"),
              std::string::npos)
        << note;
}

// Extended attributes, a POSIX ACL among them, go over to the new file.
TEST(SafeFile, ExtendedAttributesAreKept)
{
    const testing_support::TempFolder folder;
    const fs::path target = folder / "game.8xp";
    std::ofstream(target) << "old";
    if (::setxattr(target.c_str(), "user.quorvel.origin", "calc", 4, 0) != 0)
        GTEST_SKIP() << "this file system takes no user attributes";
    EXPECT_EQ(writeFileSafely(target.string(), bytes("new")), "");
    char value[16] = {};
    EXPECT_EQ(::getxattr(target.c_str(), "user.quorvel.origin", value, sizeof value), 4);
    EXPECT_STREQ(value, "calc");
}

// A FIFO is written into when something reads it, and refused at once when
// nothing does (waiting for a reader would hold the writer for good).
TEST(SafeFile, AFifoIsWrittenOnlyWhenSomethingReadsIt)
{
    const testing_support::TempFolder folder;
    const fs::path fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(writeFileSafely(fifo.string(), bytes("C9")), "it is a FIFO (a named pipe) that nothing reads from");

    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(writeFileSafely(fifo.string(), bytes("C9")), "");
    char got[4] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 2);
    EXPECT_STREQ(got, "C9");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Links are followed as the kernel's protected_symlinks rule follows them:
// in a sticky folder that everyone may write to, only the writer's own link
// or the folder owner's. Another user's link there, at the file's place or
// along its folders, is refused with its name and target, and nothing is
// written anywhere. Making links of another user takes root.
TEST(SafeFile, LinksInASharedFolderAreFollowedOnlyWhereTheKernelWould)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's links takes root; tests/files/write_targets.sh runs as both";
    const testing_support::TempFolder folder;
    const fs::path shared = folder / "shared";
    const fs::path privateFolder = folder / "private";
    fs::create_directories(shared);
    fs::create_directories(privateFolder);
    ::chmod(shared.c_str(), 01777);
    const fs::path victim = privateFolder / "config";
    constexpr uid_t Other = 65534;

    struct Case {
        const char* what;
        uid_t folderOwner;
        mode_t folderMode;
        uid_t linkOwner;
        std::string link;   // in shared
        std::string leadsTo;
        std::string written; // the path given to writeFileSafely
        bool followed;
    } const cases[] = {
        {"another user's link in a sticky shared folder", 0, 01777, Other, "x.8xp", victim.string(), "x.8xp", false},
        {"another user's dangling link there", 0, 01777, Other, "x.8xp", (privateFolder / "new").string(), "x.8xp",
         false},
        {"another user's link to a folder along the path", 0, 01777, Other, "d", privateFolder.string(), "d/config",
         false},
        {"the writer's own link", 0, 01777, 0, "x.8xp", victim.string(), "x.8xp", true},
        {"the folder owner's link", Other, 01777, Other, "x.8xp", victim.string(), "x.8xp", true},
        {"another user's link in a folder without the sticky bit", 0, 0777, Other, "x.8xp", victim.string(), "x.8xp",
         true},
        {"another user's link in a sticky folder only its owner writes", 0, 01755, Other, "x.8xp", victim.string(),
         "x.8xp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(shared / c.link);
        fs::remove(privateFolder / "new");
        std::ofstream(victim) << "secret";
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        fs::create_symlink(c.leadsTo, shared / c.link);
        ASSERT_EQ(::lchown((shared / c.link).c_str(), c.linkOwner, c.linkOwner), 0);

        std::string note;
        const std::string problem = writeFileSafely((shared / c.written).string(), bytes("new"), &note);
        if (c.followed) {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(contents(victim), "new");
        } else {
            EXPECT_EQ(problem, "the link " + (shared / c.link).string() + " leads to " + c.leadsTo +
                                   ", and it belongs to another user (uid 65534) in " + shared.string() +
                                   ", a folder everyone may write to: a link there is followed only when it is "
                                   "the writer's or the folder owner's, so nothing was written");
            EXPECT_EQ(contents(victim), "secret");
            EXPECT_FALSE(fs::exists(privateFolder / "new"));
            EXPECT_TRUE(fs::is_symlink(shared / c.link));
        }
        EXPECT_EQ(namesIn(privateFolder), std::vector<std::string>{"config"});
    }
}

// A write through a link at the file's own place says where it went; links
// along the folders (a home folder that is a link) say nothing.
TEST(SafeFile, AWriteThroughALinkSaysWhereItWent)
{
    const testing_support::TempFolder folder;
    fs::create_directories(folder / "real");
    fs::create_symlink("real", folder / "via");
    fs::create_symlink("real/game.8xp", folder / "game.8xp");
    std::string note;
    EXPECT_EQ(writeFileSafely((folder / "game.8xp").string(), bytes("new"), &note), "");
    EXPECT_EQ(note, (folder / "game.8xp").string() + " is a link: written to " + (folder / "real/game.8xp").string() +
                        ", where it leads");
    EXPECT_EQ(writeFileSafely((folder / "via/../via/game.8xp").string(), bytes("newer"), &note), "");
    EXPECT_EQ(note, "");
    EXPECT_EQ(contents(folder / "real/game.8xp"), "newer");
    EXPECT_TRUE(fs::is_symlink(folder / "game.8xp"));
}

} // namespace
} // namespace quorvel::files
