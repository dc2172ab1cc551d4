#include "platform/win/AtomicFile.h"

#include <chrono>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ScopedTempDir;

size_t EntriesIn(const std::filesystem::path& dir) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

// The temporary file of a write that never ended: a child process writes
// part of the file and ends at once, as a killed program would. Its path.
std::filesystem::path InterruptedWrite(const std::filesystem::path& target, const std::string& part) {
    const pid_t child = ::fork();
    if (child == 0) {
        win::AtomicFileWriter writer(target);
        writer.Write(part);
        ::_exit(writer.ok() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
        if (win::IsTemporaryName(entry.path().filename().string()) &&
            entry.path().filename().string().rfind("." + target.filename().string() + ".tmp-", 0) == 0 &&
            testsupport::ScopedTempDir::Read(entry.path()) == part)
            return entry.path();
    ADD_FAILURE() << "no temporary file beside " << target;
    return {};
}

std::vector<std::string> Names(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> names;
    for (const auto& p : paths)
        names.push_back(p.filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What writes of an ended program left is removed; a write under way (its
// writer still holds it) and every file of another name stay, and the
// files the writes were for are as they were.
TEST(AtomicFile, RemovesWhatInterruptedWritesLeftAndNothingElse) {
    ScopedTempDir dir;
    const auto settings = dir.Write("settings.json", "old settings");
    const auto deep = dir.Write("a/b/deep.json", "old deep");
    const auto left = InterruptedWrite(settings, std::string(70000, 'x'));
    const auto leftDeep = InterruptedWrite(deep, "half");
    const auto leftOther = InterruptedWrite(dir.path() / "other.json", "{");
    ASSERT_FALSE(left.empty());

    win::AtomicFileWriter running(dir.path() / "running.json");
    ASSERT_TRUE(running.Write("under way"));
    // Names a write never makes, and a folder and a link of a write's name.
    const std::vector<std::string> others = {".x.tmp-abcdefg", ".x.tmp-abcdefghi", ".x.tmp-ABCDEFGH",
                                             "x.tmp-abcdefgh", ".tmp-abcdefgh",    ".x.part-abcdefgh"};
    for (const std::string& name : others)
        dir.Write(name, "not ours");
    std::filesystem::create_directory(dir.path() / ".folder.tmp-abcdefgh");
    std::filesystem::create_symlink(left, dir.path() / ".link.tmp-abcdefgh");

    // Only the top folder; then only one target's; then the whole tree.
    EXPECT_EQ(Names(win::RemoveInterruptedWrites(dir.path(), false, "other.json")), Names({leftOther}));
    EXPECT_EQ(Names(win::RemoveInterruptedWrites(dir.path(), false)), Names({left}));
    EXPECT_TRUE(std::filesystem::exists(leftDeep));
    EXPECT_EQ(Names(win::RemoveInterruptedWrites(dir.path(), true)), Names({leftDeep}));
    EXPECT_TRUE(win::RemoveInterruptedWrites(dir.path(), true).empty());

    EXPECT_EQ(win::ReadFileBytes(settings), "old settings");
    EXPECT_EQ(win::ReadFileBytes(deep), "old deep");
    for (const std::string& name : others)
        EXPECT_EQ(win::ReadFileBytes(dir.path() / name), "not ours") << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / ".folder.tmp-abcdefgh"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / ".link.tmp-abcdefgh"));
    // The write under way ends as it would have.
    ASSERT_TRUE(running.Commit());
    EXPECT_EQ(win::ReadFileBytes(dir.path() / "running.json"), "under way");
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

TEST(AtomicFileWriter, WritesInPiecesAndCommitsWithPermissionsAndTimes) {
    ScopedTempDir dir;
    namespace fs = std::filesystem;
    const auto file = dir.Write("Ndevice.json", "old");
    const auto modified = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    const auto accessed = modified + std::chrono::hours(1);
    {
        win::AtomicFileWriter writer(file);
        ASSERT_TRUE(writer.ok()) << writer.error();
        const std::string big(100000, 'x');
        EXPECT_TRUE(writer.Write("first "));
        EXPECT_TRUE(writer.Write(big));
        EXPECT_TRUE(writer.Write("last", 4));
        EXPECT_EQ(win::ReadFileBytes(file), "old"); // nothing replaced before the commit
        writer.SetPermissions(fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        writer.SetTimes(accessed, modified);
        ASSERT_TRUE(writer.Commit()) << writer.error();
        EXPECT_EQ(win::ReadFileBytes(file), "first " + big + "last");
    }
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(file));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count(),
              1700000000);
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(AtomicFileWriter, WithoutACommitOrWhenItFailsTheOldFileStays) {
    ScopedTempDir dir;
    const auto file = dir.Write("settings.json", "keep");
    {
        win::AtomicFileWriter abandoned(file); // e.g. the source turned out corrupt
        EXPECT_TRUE(abandoned.Write("half"));
    }
    EXPECT_EQ(win::ReadFileBytes(file), "keep");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);

    dir.Write("folder/inside", "keep too");
    struct Case {
        std::filesystem::path target;
        bool opens; // the temporary file can be made; the commit fails
    };
    for (const Case& c : {Case{dir.path() / "missing" / "x.json", false}, Case{file / "child", false},
                          Case{dir.path() / "folder", true}}) {
        win::AtomicFileWriter writer(c.target);
        EXPECT_EQ(writer.ok(), c.opens) << c.target;
        EXPECT_EQ(writer.Write("new"), c.opens) << c.target;
        EXPECT_FALSE(writer.Commit()) << c.target;
        EXPECT_FALSE(writer.error().empty()) << c.target;
        EXPECT_FALSE(writer.Write("more")) << c.target; // nothing after a failure
    }
    EXPECT_EQ(win::ReadFileBytes(file), "keep");
    EXPECT_EQ(win::ReadFileBytes(dir.path() / "folder" / "inside"), "keep too");
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

// A file saved unchanged is left as it is (the same file, not a new one);
// any difference, also one of the same size, replaces it.
TEST(AtomicFile, WriteIfChangedLeavesAFileThatHoldsTheBytesAlready) {
    ScopedTempDir dir;
    const auto inode = [](const std::filesystem::path& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    struct Case {
        const char* before; // nullptr: no file yet
        std::string written;
        bool replaced;
    };
    const Case cases[] = {
        {"{\"a\": 1}", "{\"a\": 1}", false},
        {"{\"a\": 1}", "{\"a\": 2}", true}, // same size, other bytes
        {"{\"a\": 1}", "{\"a\": 10}", true},
        {"{\"a\": 1}", "", true},
        {"", "", false},
        {nullptr, "{}", true},
    };
    for (const Case& c : cases) {
        const auto file = dir.path() / "MouseConfig.json";
        std::filesystem::remove(file);
        if (c.before)
            dir.Write("MouseConfig.json", c.before);
        const ino_t before = c.before ? inode(file) : ino_t{0};
        std::string error;
        EXPECT_TRUE(win::WriteFileAtomicIfChanged(file, c.written, &error)) << error;
        EXPECT_EQ(win::ReadFileBytes(file), c.written);
        EXPECT_EQ(inode(file) != before, c.replaced)
            << (c.before ? c.before : "(none)") << " -> " << c.written;
        EXPECT_EQ(EntriesIn(dir.path()), 1u);
    }
    // A write that fails still says why.
    std::string error;
    EXPECT_FALSE(win::WriteFileAtomicIfChanged(dir.path() / "no" / "x.json", "{}", &error));
    EXPECT_FALSE(error.empty());
}

// Bytes made in pieces are compared and written as they come, in pieces
// of any size, also far beyond one block of the file: a file that holds
// them stays; any other is replaced, and a source that stops part-way
// leaves the old file.
TEST(AtomicFile, WriteIfChangedTakesTheBytesPieceByPiece) {
    ScopedTempDir dir;
    const auto file = dir.path() / "macroConfig.json";
    const auto inode = [&] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    std::string text;
    for (int i = 0; text.size() < 300000; ++i)
        text += "{\"n\":" + std::to_string(i) + "},";
    // The bytes in pieces of `size` bytes.
    const auto inPieces = [](const std::string& bytes, std::size_t size) {
        return [&bytes, size](const win::ByteSink& sink) {
            for (std::size_t at = 0; at < bytes.size(); at += size)
                if (!sink(std::string_view(bytes).substr(at, size)))
                    return false;
            return true;
        };
    };
    std::string otherEnd = text;
    otherEnd.back() = ';';
    struct Case {
        const char* what;
        const std::string* before;
        const std::string* written;
        std::size_t pieceSize;
        bool replaced;
    };
    const Case cases[] = {
        {"the same bytes in pieces of one byte", &text, &text, 1, false},
        {"the same bytes in pieces larger than a block", &text, &text, 100000, false},
        {"the last byte differs", &text, &otherEnd, 4096, true},
        {"the first byte differs", &otherEnd, &text, 3, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file);
        dir.Write("macroConfig.json", *c.before);
        const ino_t before = inode();
        std::string error;
        EXPECT_TRUE(
            win::WriteFileAtomicIfChanged(file, c.written->size(), inPieces(*c.written, c.pieceSize), &error))
            << c.what << ": " << error;
        EXPECT_TRUE(win::ReadFileBytes(file) == *c.written) << c.what;
        EXPECT_EQ(inode() != before, c.replaced) << c.what;
        EXPECT_EQ(EntriesIn(dir.path()), 1u) << c.what;
    }
    // Bytes that begin the file, but fewer, replace it.
    const std::string start = text.substr(0, 1000);
    EXPECT_TRUE(win::WriteFileAtomicIfChanged(file, start.size(), inPieces(start, 64)));
    EXPECT_TRUE(win::ReadFileBytes(file) == start);
    // A source that stops part-way while writing leaves the old file.
    std::string error;
    EXPECT_FALSE(win::WriteFileAtomicIfChanged(
        file, text.size(),
        [&](const win::ByteSink& sink) {
            sink(std::string_view(text).substr(0, 100));
            return false;
        },
        &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(win::ReadFileBytes(file) == start);
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(AtomicFile, ReadFailsForMissingFilesAndFolders) {
    ScopedTempDir dir;
    EXPECT_FALSE(win::ReadFileBytes(dir.path() / "missing"));
    EXPECT_FALSE(win::ReadFileBytes(dir.path()));
}

// Files that are no regular file or too large are refused with a reason,
// without blocking on a FIFO nobody writes to.
TEST(AtomicFile, ReadRefusesFifosAndFilesOverTheLimit) {
    ScopedTempDir dir;
    const auto fifo = dir.path() / "MouseConfig.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto big = dir.Write("big.json", std::string(1000, 'x'));
    struct Case {
        std::filesystem::path file;
        std::size_t limit;
        const char* reason;
    };
    for (const Case& c :
         {Case{fifo, win::kMaxReadFileBytes, "not a regular file"}, Case{big, 999, "larger than 999 bytes"},
          Case{dir.path() / "missing", win::kMaxReadFileBytes, "No such file"}}) {
        std::string error;
        EXPECT_FALSE(win::ReadFileBytes(c.file, c.limit, &error)) << c.file;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(c.file.filename().string()), std::string::npos) << error;
    }
    EXPECT_EQ(win::ReadFileBytes(big, 1000), std::string(1000, 'x'));
}

} // namespace
