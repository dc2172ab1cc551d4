#include "platform/win/AtomicFile.h"

#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ScopedTempDir;

size_t EntriesIn(const std::filesystem::path& dir) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(AtomicFile, ReplacesTheFileWhole) {
    ScopedTempDir dir;
    const auto file = dir.Write("MouseConfig.json", "old");
    namespace fs = std::filesystem;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string error;
    EXPECT_TRUE(win::WriteFileAtomic(file, std::string("new\0bytes", 9), &error)) << error;
    EXPECT_EQ(win::ReadFileBytes(file), std::string("new\0bytes", 9));
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(win::WriteFileAtomic(dir.path() / "fresh.ini", ""));
    EXPECT_EQ(win::ReadFileBytes(dir.path() / "fresh.ini"), "");
    EXPECT_EQ(EntriesIn(dir.path()), 2u); // no temporary file left behind
}

TEST(AtomicFile, FailedWriteKeepsTheOldFileAndSaysWhy) {
    ScopedTempDir dir;
    const auto blocker = dir.Write("file", "keep");
    dir.Write("folder/inside", "keep too");
    const std::filesystem::path targets[] = {
        blocker / "child.json",     // the parent is a file
        dir.path() / "folder",      // the target is a folder
        dir.path() / "no" / "x.ini" // the parent does not exist
    };
    for (const auto& target : targets) {
        std::string error;
        EXPECT_FALSE(win::WriteFileAtomic(target, "new", &error)) << target;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(win::ReadFileBytes(blocker), "keep");
    EXPECT_EQ(win::ReadFileBytes(dir.path() / "folder" / "inside"), "keep too");
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
    EXPECT_EQ(EntriesIn(dir.path() / "folder"), 1u);
}

TEST(AtomicFile, ReadFailsForMissingFilesAndFolders) {
    ScopedTempDir dir;
    EXPECT_FALSE(win::ReadFileBytes(dir.path() / "missing"));
    EXPECT_FALSE(win::ReadFileBytes(dir.path()));
}

} // namespace
