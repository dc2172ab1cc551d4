// The program's own folder, the single-instance lock and socket, links,
// autostart entries and process-only fonts.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/win/Autostart.h"
#include "platform/win/Fonts.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/Shell.h"
#include "platform/win/SingleInstance.h"
#include "support/PrivateFolderCases.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ScopedTempDir;

// Sets an environment variable for one test.
class ScopedEnv {
public:
    // The earlier value is saved before it is overwritten, so the destructor can tell an unset
    // variable from an empty one. The last argument 1 to setenv replaces an existing value.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // Puts the saved value back, or removes the variable if there was none. name_ is the caller's
    // pointer, so the name must live as long as the object; every use here passes a string
    // literal.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// SeedProgramFolder copies a shipped tree into folder/res and returns how many files it copied.
// The first start copies two. The next copies only the new language file, because the user's
// changed Set.ini already in the folder is not overwritten.
TEST(ProgramFolder, FirstStartSeedsLaterStartsKeepTheUsersFilesAndAddNewOnes) {
    ScopedTempDir dir;
    dir.Write("shipped/Set.ini", "[Set]\nLanguage=1\n");
    dir.Write("shipped/Language/lan_en.ini", "[WindowName]\nWindowName=Brisling\n");
    const fs::path folder = dir.path() / "home";
    ASSERT_EQ(win::SeedProgramFolder(folder, dir.path() / "shipped"), 2);
    EXPECT_EQ(ScopedTempDir::Read(folder / "res/Language/lan_en.ini"), "[WindowName]\nWindowName=Brisling\n");

    dir.Write("home/res/Set.ini", "[Set]\nLanguage=0\n"); // the user's choice
    dir.Write("shipped/Language/lan_cn.ini", "[WindowName]\nWindowName=Brisling\n");
    ASSERT_EQ(win::SeedProgramFolder(folder, dir.path() / "shipped"), 1);
    EXPECT_EQ(ScopedTempDir::Read(folder / "res/Set.ini"), "[Set]\nLanguage=0\n");
    EXPECT_TRUE(fs::exists(folder / "res/Language/lan_cn.ini"));
    // The shipped tree is never written.
    EXPECT_EQ(ScopedTempDir::Read(dir.path() / "shipped/Set.ini"), "[Set]\nLanguage=1\n");
}

// Names in `folder` that a seeding left behind as temporary folders.
std::vector<std::string> StagingLeft(const fs::path& folder) {
    std::vector<std::string> left;
    std::error_code ec;
    // The iterator reports errors through ec instead of throwing, so a folder that does not exist
    // gives an empty list.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().find(".seeding-") != std::string::npos)
            left.push_back(entry.path().filename().string());
    return left;
}

// The stop callback runs once per copied file, and returning false stops the seeding. The counter
// is incremented first, so stopAfter 1 stops after the first file and 5 after the fifth. The trees
// give five files because the edition tree comes first and its Set.ini and Empty.ini hide the
// shipped files of the same names.
TEST(ProgramFolder, AFirstStartStoppedPartWayLeavesNoFolderAndTheNextStartCompletesIt) {
    struct Case {
        const char* what;
        bool folderMade; // the program folder exists (empty) before the first start
        int stopAfter;   // files copied when the start is stopped
    };
    const Case cases[] = {
        {"stopped after the first file", false, 1},
        {"stopped after the last file, before the rename", false, 5},
        {"an empty program folder, stopped after two files", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir dir;
        dir.Write("edition/Set.ini", "[Set]\nSoftName=Wrenfold\n");
        dir.Write("edition/Empty.ini", ""); // empty on purpose: it hides the shared one
        dir.Write("shipped/Set.ini", "[Set]\nSoftName=Brisling\n");
        dir.Write("shipped/Empty.ini", "[Shared]\n");
        dir.Write("shipped/Language/lan_en.ini", "[WindowName]\nWindowName=Brisling\n");
        dir.Write("shipped/Language/lan_cn.ini", "[WindowName]\nWindowName=Brisling\n");
        dir.Write("shipped/MacroDock/MacroData/macroConfig.json", "{}\n");
        const std::vector<fs::path> trees{dir.path() / "edition", dir.path() / "shipped"};
        const fs::path folder = dir.path() / "home" / "wrenfold";
        if (c.folderMade)
            fs::create_directories(folder);

        int copied = 0;
        win::SetSeedingStopForTests([&](const fs::path&) { return ++copied < c.stopAfter; });
        std::string error;
        // A stopped start returns no count and sets an error. The program folder exists afterwards
        // only if it existed before, and it never has res, so a partial copy is never in place.
        EXPECT_FALSE(win::SeedProgramFolder(folder, trees, &error));
        // The hook is cleared before the next call, so the second start runs to the end.
        win::SetSeedingStopForTests({});
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(fs::exists(folder), c.folderMade);
        EXPECT_FALSE(fs::exists(folder / "res"));

        // The next start builds the whole folder and leaves nothing else.
        ASSERT_EQ(win::SeedProgramFolder(folder, trees, &error), 5) << error;
        EXPECT_EQ(ScopedTempDir::Read(folder / "res/Set.ini"), "[Set]\nSoftName=Wrenfold\n");
        EXPECT_EQ(ScopedTempDir::Read(folder / "res/Empty.ini"), "");
        EXPECT_EQ(ScopedTempDir::Read(folder / "res/Language/lan_cn.ini"),
                  "[WindowName]\nWindowName=Brisling\n");
        EXPECT_EQ(ScopedTempDir::Read(folder / "res/MacroDock/MacroData/macroConfig.json"), "{}\n");
        // No ".seeding-" folder may remain, either beside the program folder or inside it.
        EXPECT_TRUE(StagingLeft(folder.parent_path()).empty());
        EXPECT_TRUE(StagingLeft(folder).empty());
        // Seeded: a later start copies nothing.
        EXPECT_EQ(win::SeedProgramFolder(folder, trees, &error), 0);
        EXPECT_EQ(ScopedTempDir::Read(folder / "res/Empty.ini"), "");
    }
}

// A disk that fills up during a copy: the error names what the failed write
// said (a full disk's "No space left on device"; here the limit's "File too
// large"), not a generic "Input/output error", and nothing half-copied is
// left in place, on a first start as on one that fills in a file.
TEST(ProgramFolder, AWriteThatFailsPartWayIsNamedByItsOwnCauseAndLeavesNothingHalfCopied) {
    // A tree of a few hundred files is copied on several threads at once.
    for (const auto& [seeded, others] : {std::pair{false, 0}, std::pair{true, 0}, std::pair{false, 300}}) {
        // There are three runs. A first start with two files. A seeded folder missing only the
        // zip. A first start with 300 more files spread over seven folders, which the comment
        // above says are copied on several threads.
        SCOPED_TRACE(std::string(seeded ? "filling in a seeded folder" : "first start") + ", " +
                     std::to_string(others) + " other files");
        ScopedTempDir dir;
        dir.Write("shipped/Set.ini", "[Set]\nLanguage=1\n");
        for (int i = 0; i < others; ++i)
            dir.Write("shipped/Other" + std::to_string(i % 7) + "/" + std::to_string(i) + ".ini", "[Set]\n");
        dir.Write("shipped/Home/Icons/Ndevice.zip", std::string(64 * 1024, 'z'));
        const fs::path folder = dir.path() / "home" / "brisling";
        if (seeded) {
            // A full first start copies Set.ini, the zip and the others, so removing the zip
            // afterwards leaves exactly one file to fill in.
            ASSERT_EQ(win::SeedProgramFolder(folder, dir.path() / "shipped"), 2 + others);
            fs::remove(folder / "res/Home/Icons/Ndevice.zip");
        }
        std::string error;
        std::optional<int> copied;
        {
            // The limit only covers this block, so the 64 KiB zip fails part way through the
            // seeding call.
            testsupport::ScopedFileSizeLimit full(16 * 1024);
            copied = win::SeedProgramFolder(folder, dir.path() / "shipped", &error);
        }
        EXPECT_FALSE(copied);
        EXPECT_NE(error.find("Ndevice.zip"), std::string::npos) << error;
        EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
        EXPECT_EQ(error.find(std::strerror(EIO)), std::string::npos) << error;
        // res exists afterwards only if it did before. A failed first start leaves no res, and a
        // failed fill-in keeps the earlier files but no partial zip.
        EXPECT_EQ(fs::exists(folder / "res"), seeded);
        EXPECT_FALSE(fs::exists(folder / "res/Home/Icons/Ndevice.zip"));
        EXPECT_TRUE(StagingLeft(folder.parent_path()).empty());
        EXPECT_TRUE(StagingLeft(folder).empty());
    }
}

// A copy in the folder is copied again when it is empty but its shipped file is not, or when it
// cannot be read. The user's changed file stays, and so does an empty copy whose shipped file is
// empty too.
TEST(ProgramFolder, AShippedFileLeftEmptyOrUnreadableIsCopiedAgainAndTheUsersFilesStay) {
    ScopedTempDir dir;
    dir.Write("shipped/Set.ini", "[Set]\nLanguage=1\n");
    dir.Write("shipped/Language/lan_en.ini", "[WindowName]\nWindowName=Brisling\n");
    dir.Write("shipped/Language/lan_cn.ini", "[WindowName]\nWindowName=Brisling\n");
    dir.Write("shipped/Empty.ini", "");
    const fs::path folder = dir.path() / "home";
    ASSERT_EQ(win::SeedProgramFolder(folder, dir.path() / "shipped"), 4);

    dir.Write("home/res/Set.ini", "[Set]\nLanguage=0\n"); // the user's choice stays
    dir.Write("home/res/Language/lan_en.ini", "");        // a copy stopped by a full disk
    dir.Write("home/res/Empty.ini", "");                  // empty as shipped: stays
    int expected = 1;
    // Root can read a file of mode 0, so for root lan_cn.ini would not look unreadable and would
    // not be copied again. The expected count grows only for other users.
    const bool root = ::getuid() == 0; // root reads any file
    if (!root) {
        fs::permissions(folder / "res/Language/lan_cn.ini", fs::perms::none);
        ++expected;
    }
    std::string error;
    ASSERT_EQ(win::SeedProgramFolder(folder, dir.path() / "shipped", &error), expected) << error;
    EXPECT_EQ(ScopedTempDir::Read(folder / "res/Language/lan_en.ini"), "[WindowName]\nWindowName=Brisling\n");
    EXPECT_EQ(ScopedTempDir::Read(folder / "res/Language/lan_cn.ini"), "[WindowName]\nWindowName=Brisling\n");
    EXPECT_EQ(ScopedTempDir::Read(folder / "res/Set.ini"), "[Set]\nLanguage=0\n");
    EXPECT_TRUE(StagingLeft(folder).empty());
}

// The copy is its owner's to write whatever the shipped file's mode, and
// keeps the rest of that mode, whatever the process's creation mask.
TEST(ProgramFolder, ACopyIsTheOwnersToWriteAndKeepsTheShippedModeUnderAnyMask) {
    // Under umask 077, the results 0755 and 0640 show the mask is not applied. The 0444 source
    // becoming 0644, not 0666, shows write is added for the owner only.
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        ScopedTempDir dir;
        dir.Write("shipped/Set.ini", "[Set]\n");
        dir.Write("shipped/Home/run.sh", "#!/bin/sh\n");
        dir.Write("shipped/Home/Icons/a.png", "png");
        ::chmod((dir.path() / "shipped/Set.ini").c_str(), 0444);
        ::chmod((dir.path() / "shipped/Home/run.sh").c_str(), 0755);
        ::chmod((dir.path() / "shipped/Home/Icons/a.png").c_str(), 0640);
        // umask is process-wide, so it is put back right after the call, before any assertion can
        // return early.
        const mode_t before = ::umask(mask);
        const auto copied = win::SeedProgramFolder(dir.path() / "home", dir.path() / "shipped");
        ::umask(before);
        ASSERT_EQ(copied, 3);
        const auto mode = [&](const char* relative) {
            struct stat st {};
            EXPECT_EQ(::stat((dir.path() / "home/res" / relative).c_str(), &st), 0) << relative;
            // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the
            // file type bits.
            return st.st_mode & 07777;
        };
        EXPECT_EQ(mode("Set.ini"), 0644u);
        EXPECT_EQ(mode("Home/run.sh"), 0755u);
        EXPECT_EQ(mode("Home/Icons/a.png"), 0640u);
    }
}

// The program's own variable is its name in upper case plus _PROGRAM_FOLDER, and it wins when set.
// Without it, the folder is XDG_DATA_HOME joined with the program name.
TEST(ProgramFolder, ComesFromTheProgramsVariableElseFromXdgDataHome) {
    ScopedEnv data("XDG_DATA_HOME", "/data");
    {
        ScopedEnv own("BRISLING_PROGRAM_FOLDER", "/elsewhere/b");
        EXPECT_EQ(win::ProgramFolderFor("brisling"), fs::path("/elsewhere/b"));
    }
    // The variable is removed explicitly, because the inner ScopedEnv only put back whatever value
    // the environment had before.
    unsetenv("BRISLING_PROGRAM_FOLDER");
    EXPECT_EQ(win::ProgramFolderFor("brisling"), fs::path("/data/brisling"));
    EXPECT_EQ(win::ProgramFolderVariable("wrenfold"), "WRENFOLD_PROGRAM_FOLDER");
}

// The first Acquire holds the lock and serves the socket. A second Acquire is refused with an
// empty error, which means another instance runs rather than that something failed. SendActivate
// then runs the first instance's callback.
TEST(SingleInstance, ASecondInstanceIsRefusedAndItsActivateReachesTheFirst) {
    ScopedTempDir dir;
    // Making the runtime folder 0700 and owned by the user makes it the private folder where
    // Acquire puts its lock and socket.
    fs::permissions(dir.path(), fs::perms::owner_all);
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
    std::promise<void> activated;
    auto first = win::SingleInstance::Acquire("brisling-test", [&] { activated.set_value(); });
    ASSERT_TRUE(first);
    std::string error = "unchanged";
    EXPECT_FALSE(win::SingleInstance::Acquire("brisling-test", {}, &error));
    EXPECT_TRUE(error.empty()); // refused because another runs, not because of an error
    EXPECT_TRUE(win::SingleInstance::SendActivate("brisling-test"));
    // The callback fulfils the promise, and the future bounds the wait at 10 s.
    EXPECT_EQ(activated.get_future().wait_for(10s), std::future_status::ready);

    const fs::path lock = first->LockPath();
    const fs::path socket = first->SocketPath();
    // Destroying the instance removes the lock and the socket, after which SendActivate finds no
    // one to answer.
    first.reset();
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_FALSE(win::SingleInstance::SendActivate("brisling-test"));
}

// A client that asks and is gone before the answer (a second start killed
// while it waits) must not take the running instance with it.
TEST(SingleInstance, AClientGoneBeforeTheAnswerLeavesTheInstanceServing) {
    ScopedTempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all);
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
    std::promise<void> gone;
    const std::shared_future<void> clientGone = gone.get_future().share();
    std::atomic<int> activations{0};
    // The callback counts and then blocks until the client below has closed, so its answer goes to
    // a closed connection.
    auto first = win::SingleInstance::Acquire("brisling-test", [&] {
        ++activations;
        clientGone.wait(); // the answer goes to a client that has closed
    });
    ASSERT_TRUE(first);

    // The request is made by hand: connect, send the line "activate\n", then close without reading
    // the answer.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = first->SocketPath().string();
    // sun_path must hold the path and its terminating NUL, hence the strict less-than and the copy
    // of size + 1 bytes.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string request = "activate\n";
    // MSG_NOSIGNAL stops a send on a broken connection from raising SIGPIPE in the test process.
    ASSERT_EQ(::send(client, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    ::close(client);
    gone.set_value();

    // A second, normal request still succeeds and brings the count to two, so the instance kept
    // serving after the closed client.
    EXPECT_TRUE(win::SingleInstance::SendActivate("brisling-test"));
    EXPECT_EQ(activations, 2);
}

// A lock file nobody holds and a plain file where the socket goes, as a killed run could leave, do
// not stop Acquire.
TEST(SingleInstance, FilesLeftByAKilledRunDoNotBlockTheNextStart) {
    ScopedTempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all);
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
    dir.Write("brisling-test.lock", "");
    dir.Write("brisling-test.sock", "stale");
    auto instance = win::SingleInstance::Acquire("brisling-test", {});
    ASSERT_TRUE(instance);
    // No instance runs under the other name, so no socket answers.
    EXPECT_FALSE(win::SingleInstance::SendActivate("brisling-other"));
}

// Another local user for the folders and files the lock tests plant: only
// root can give a file away; other runs check the modes and symlinks.
constexpr uid_t kOtherUser = 65534;
// Only root may change a file's owner, so the cases that need another user's files are added only
// when running as root.
bool CanGiveAway() {
    return ::getuid() == 0;
}
// lchown changes the link itself rather than a symlink's target. An ASSERT in this void helper
// ends only the helper on failure.
void GiveAway(const fs::path& path) {
    ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
}

// The lock tests' own temporary folder (where the private folder is made)
// and runtime folder.
struct LockPlaces {
    ScopedTempDir dir;
    // Members are initialised in declaration order, so tmp and own are built from dir's path. own
    // is the per-user folder name under tmp, ending in the uid.
    fs::path tmp = dir.path() / "tmp";
    fs::path own = tmp / ("brisling-test-" + std::to_string(::getuid()));
    LockPlaces() {
        fs::create_directories(tmp);
        // 0711 makes the test folder the owner's alone to list and change, while others may still
        // pass through it.
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }
};

TEST(SingleInstance, TheRuntimeFolderIsUsedOnlyWhenItIsTheUsersOwnWithMode0700) {
    // Each case makes a runtime folder in some way and says whether it is private. Acquire uses
    // XDG_RUNTIME_DIR only then. Otherwise it falls back to the per-user folder under TMPDIR,
    // creates it with mode 0700, and returns a notice naming the variable and that folder.
    for (const testsupport::FolderCase& c : testsupport::PrivateFolderCases("runtime")) {
        SCOPED_TRACE(c.what);
        LockPlaces places;
        ScopedEnv tmp("TMPDIR", places.tmp.string());
        const fs::path runtime = c.make(places.dir.path());
        ScopedEnv variable("XDG_RUNTIME_DIR", runtime.string());
        std::string error;
        std::string notice;
        auto instance = win::SingleInstance::Acquire("brisling-test", {}, &error, &notice);
        ASSERT_TRUE(instance) << error;
        const fs::path expected = c.isPrivate ? runtime : places.own;
        EXPECT_EQ(instance->LockPath(), expected / "brisling-test.lock");
        EXPECT_EQ(instance->SocketPath(), expected / "brisling-test.sock");
        EXPECT_EQ(notice.empty(), c.isPrivate) << notice;
        if (!c.isPrivate) {
            EXPECT_NE(notice.find("XDG_RUNTIME_DIR"), std::string::npos) << notice;
            EXPECT_NE(notice.find(places.own.string()), std::string::npos) << notice;
            struct stat st {};
            ASSERT_EQ(::lstat(places.own.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            // symlink_status does not follow links, so even a dangling link at this path would
            // count. Nothing may have been created in the rejected folder.
            EXPECT_FALSE(
                fs::exists(fs::symlink_status(runtime.parent_path() / "runtime/brisling-test.lock")));
        }
        // A second start finds the first in the same folder.
        EXPECT_TRUE(win::SingleInstance::SendActivate("brisling-test"));
        std::string second = "unchanged";
        // The refusal comes with an empty error, so it means another instance holds the lock in
        // the same folder.
        EXPECT_FALSE(win::SingleInstance::Acquire("brisling-test", {}, &second));
        EXPECT_TRUE(second.empty()) << second;
    }
}

TEST(SingleInstance, AFolderOrFileOfAnotherUserNeverPassesForARunningInstance) {
    // Without a runtime folder the lock lives in the user's private folder
    // of the temporary folder, which others may have made first.
    struct Case {
        const char* what;
        bool usable; // else refused: the program starts without the check
        std::function<void(const LockPlaces&)> plant;
    };
    const auto plantOwn = [](const LockPlaces& p, fs::perms perms) {
        fs::create_directory(p.own);
        fs::permissions(p.own, perms);
    };
    // A symlink or a plain file in place of the folder is refused. The user's own world-writable
    // folder is set back to 0700 and used. A symlink in place of the lock file is replaced by the
    // user's regular file, and its target is never created.
    std::vector<Case> cases = {
        {"a symlink to a folder the user owns", false,
         [](const LockPlaces& p) {
             fs::create_directory(p.dir.path() / "elsewhere");
             fs::permissions(p.dir.path() / "elsewhere", fs::perms::owner_all);
             fs::create_directory_symlink(p.dir.path() / "elsewhere", p.own);
         }},
        {"a file", false, [](const LockPlaces& p) { std::ofstream(p.own) << ""; }},
        {"the user's own, left world-writable: made private again", true,
         [&](const LockPlaces& p) { plantOwn(p, fs::perms::all); }},
        {"a symlink planted as the lock file", true,
         [&](const LockPlaces& p) {
             plantOwn(p, fs::perms::owner_all);
             fs::create_symlink(p.dir.path() / "created-elsewhere", p.own / "brisling-test.lock");
         }},
    };
    // Another user's folder is refused, whether 0700 with that user's lock held in it or
    // world-writable, and it is never reported as a running instance. Another user's 0644 lock
    // file in the user's own folder is replaced by one the user owns.
    if (CanGiveAway()) {
        // Another user's folder, with a lock held in it and a socket that
        // answers: neither may pass for a running instance.
        cases.push_back({"another user's folder of 0700 with their lock", false, [&](const LockPlaces& p) {
                             plantOwn(p, fs::perms::owner_all);
                             std::ofstream(p.own / "brisling-test.lock") << "";
                             GiveAway(p.own / "brisling-test.lock");
                             GiveAway(p.own);
                         }});
        cases.push_back({"another user's world-writable folder", false, [&](const LockPlaces& p) {
                             plantOwn(p, fs::perms::all);
                             GiveAway(p.own);
                         }});
        cases.push_back({"another user's lock file of 0644 in the user's folder once left open", true,
                         [&](const LockPlaces& p) {
                             plantOwn(p, fs::perms::all);
                             std::ofstream(p.own / "brisling-test.lock") << "";
                             fs::permissions(p.own / "brisling-test.lock",
                                             fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read);
                             GiveAway(p.own / "brisling-test.lock");
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockPlaces places;
        ScopedEnv tmp("TMPDIR", places.tmp.string());
        // An empty XDG_RUNTIME_DIR is treated as not set, which the notice checked below states.
        ScopedEnv variable("XDG_RUNTIME_DIR", "");
        c.plant(places);
        // Whatever lock file the folder holds is held by "them".
        int theirs = ::open((places.own / "brisling-test.lock").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (theirs >= 0) {
            ASSERT_EQ(::flock(theirs, LOCK_EX | LOCK_NB), 0);
        }
        std::string error;
        std::string notice;
        auto instance = win::SingleInstance::Acquire("brisling-test", {}, &error, &notice);
        if (c.usable) {
            ASSERT_TRUE(instance) << error;
            EXPECT_EQ(instance->LockPath(), places.own / "brisling-test.lock");
            struct stat st {};
            ASSERT_EQ(::lstat(instance->LockPath().c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_uid, ::getuid());
            ASSERT_EQ(::lstat(places.own.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            EXPECT_NE(notice.find("XDG_RUNTIME_DIR is not set"), std::string::npos) << notice;
        } else {
            // Refused with a reason: never taken for "another instance runs".
            EXPECT_FALSE(instance);
            // A refused start gives a reason, and no socket answers in the planted folder.
            EXPECT_FALSE(error.empty());
            EXPECT_FALSE(win::SingleInstance::SendActivate("brisling-test"));
        }
        // Neither the planted link's target nor a lock inside the linked folder was created.
        EXPECT_FALSE(fs::exists(fs::symlink_status(places.dir.path() / "created-elsewhere")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(places.dir.path() / "elsewhere/brisling-test.lock")));
        if (theirs >= 0)
            ::close(theirs);
    }
}

TEST(WebAddress, OnlyHttpAndHttpsAreOpened) {
    // Only http and https count, matched without case, and something must follow "//". A newline
    // in the text makes it no address.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"https://example.org/manual", true},
        {L"HTTP://example.org", true},
        {L"http://", false},
        {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false},
        {L"/usr/bin/xterm", false},
        {L"", false},
        {L"https://a\nb", false},
        {L"ftp://example.org", false},
    };
    // Each wchar_t is narrowed to a char only for the failure message, which keeps these ASCII
    // cases readable.
    for (const auto& [text, web] : cases)
        EXPECT_EQ(win::IsWebAddress(text), web) << std::string(text, text + std::wcslen(text));
    // A text that is not a web address is not handed to the opener, and the call returns false.
    EXPECT_FALSE(win::OpenWebAddress(L"file:///etc/passwd"));
}

TEST(WebAddress, TheOpenerGetsTheAddressAsOneArgument) {
    ScopedTempDir dir;
    const fs::path record = dir.path() / "args";
    // The script writes each argument followed by "|", so one argument gives exactly one "|". It
    // writes to .tmp and then renames, so the record appears complete or not at all.
    const fs::path opener =
        dir.Write("opener.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + record.string() + ".tmp\"\nmv \"" +
                                   record.string() + ".tmp\" \"" + record.string() + "\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    win::SetUrlOpener(opener.string());
    // Spaces, ";" and "$HOME" must reach the opener unchanged as one argument, so nothing split
    // the address or expanded it.
    ASSERT_TRUE(win::OpenWebAddress(L"https://example.org/a b;rm -rf $HOME"));
    const auto end = std::chrono::steady_clock::now() + 10s;
    // The opener is a separate process, so the test polls for its record for up to 10 s.
    while (!fs::exists(record) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    // Setting an empty opener brings back the default for later tests.
    win::SetUrlOpener("");
    EXPECT_EQ(ScopedTempDir::Read(record), "https://example.org/a b;rm -rf $HOME|");
}

TEST(MouseSettings, TheFirstDesktopProgramInPathStartsWithItsFixedArguments) {
    ScopedTempDir dir;
    const fs::path record = dir.path() / "args";
    const std::string script = "#!/bin/sh\nprintf '%s|' \"${0##*/}\" \"$@\" > \"" + record.string() +
                               ".tmp\"\n/bin/mv \"" + record.string() + ".tmp\" \"" + record.string() +
                               "\"\n";
    // A desktop without any of the programs: nothing to start.
    {
        // PATH holds only the empty test folder, so no listed program is found.
        ScopedEnv path("PATH", dir.path().string());
        EXPECT_TRUE(win::MouseSettingsCommand().empty());
        EXPECT_FALSE(win::OpenMouseSettings());
    }
    // Two desktops' programs: the earlier one in the list wins; a file that
    // cannot be run does not count.
    fs::permissions(dir.Write("xfce4-mouse-settings", script), fs::perms::owner_all);
    fs::permissions(dir.Write("kcmshell5", script), fs::perms::owner_all);
    // This file only has owner read, so it is present but cannot be run and is skipped. Of the two
    // runnable scripts, the one the list puts first wins, whatever order they were written in.
    fs::permissions(dir.Write("gnome-control-center", script), fs::perms::owner_read);
    ScopedEnv path("PATH", dir.path().string());
    EXPECT_EQ(win::MouseSettingsCommand(), (std::vector<std::string>{"kcmshell5", "kcm_mouse"}));
    ASSERT_TRUE(win::OpenMouseSettings());
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(record) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ScopedTempDir::Read(record), "kcmshell5|kcm_mouse|");
}

TEST(Autostart, EntryMirrorsTheOptionsAndNamesMustBePlain) {
    ScopedTempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    const fs::path program = "/opt/my apps/brisling";
    // The return values are: 1 when the entry was written or removed, -1 when there was nothing to
    // remove, and 0 when the request is refused. The hidden flag adds -silent to the command, and
    // the program path is always quoted.
    EXPECT_EQ(win::SetAutoStart(false, L"Brisling", false, program), -1); // nothing to remove
    EXPECT_EQ(win::SetAutoStart(true, L"Brisling", true, program), 1);
    EXPECT_EQ(win::AutostartCommand(L"Brisling"), L"\"/opt/my apps/brisling\" -silent");
    EXPECT_EQ(win::SetAutoStart(true, L"Brisling", false, program), 1);
    EXPECT_EQ(win::AutostartCommand(L"Brisling"), L"\"/opt/my apps/brisling\"");
    EXPECT_EQ(win::SetAutoStart(false, L"Brisling", false, program), 1);
    EXPECT_FALSE(fs::exists(dir.path() / "autostart/Brisling.desktop"));
    // Names with "/", "..", or nothing at all are refused with 0, so an entry cannot be named
    // outside the autostart folder.
    for (const wchar_t* bad : {L"../evil", L"a/b", L"", L".."})
        EXPECT_EQ(win::SetAutoStart(true, bad, false, program), 0);
}

// Reads an Exec value back as a desktop launcher does: the string escapes
// first, then %% and the quoting of one argument.
std::string FirstExecArgument(const std::string& value) {
    std::string unescaped;
    // The first pass undoes the string escapes \s \n \t \r and \\. Any other backslash pair is
    // kept whole for the second pass.
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            unescaped += next == 's'   ? ' '
                         : next == 'n' ? '\n'
                         : next == 't' ? '\t'
                         : next == 'r' ? '\r'
                                       : next;
            // For a pair such as \$, the loop has already appended "$". Inserting a backslash
            // before it restores the pair unchanged.
            if (next != '\\' && next != 's' && next != 'n' && next != 't' && next != 'r')
                unescaped.insert(unescaped.size() - 1, 1, '\\'); // not a string escape: kept
        } else {
            unescaped += value[i];
        }
    }
    std::string argument;
    bool quoted = false;
    // The second pass turns %% into %, toggles quoting at each double quote, takes the character
    // after a backslash literally inside quotes, and ends the argument at the first unquoted
    // space.
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
            argument += '%';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (quoted && c == '\\' && i + 1 < unescaped.size()) {
            argument += unescaped[++i];
        } else if (!quoted && c == ' ') {
            break;
        } else {
            argument += c;
        }
    }
    return argument;
}

TEST(Autostart, TheProgramPathIsEscapedByTheDesktopEntryRulesAndControlCharactersAreRefused) {
    ScopedTempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    const fs::path entry = dir.path() / "autostart/Brisling.desktop";
    struct Case {
        std::string path;
        std::string exec; // as written; empty: refused
    };
    // The path a\b is written with four backslashes: quoting doubles it to two, and the string
    // escape doubles those to four. "%" is doubled, and characters such as ' ; | & are left as
    // they are inside the double quotes. Paths with control characters are refused.
    const Case cases[] = {
        {"/opt/my apps/brisling", R"("/opt/my apps/brisling")"},
        {R"(/opt/a\b/brisling)", R"("/opt/a\\\\b/brisling")"},
        {"/opt/$HOME/brisling", R"("/opt/\\$HOME/brisling")"},
        {R"(/opt/say "hi"/brisling)", R"("/opt/say \\"hi\\"/brisling")"},
        {"/opt/a`id`/brisling", R"("/opt/a\\`id\\`/brisling")"},
        {"/opt/100%/brisling", R"("/opt/100%%/brisling")"},
        {"/opt/%f %u/brisling", R"("/opt/%%f %%u/brisling")"},
        {"/opt/a'b;c|d&e<f>g~(h)*?#/brisling", R"("/opt/a'b;c|d&e<f>g~(h)*?#/brisling")"},
        {"/opt/\xE4\xB8\xAD\xE6\x96\x87/brisling", "\"/opt/\xE4\xB8\xAD\xE6\x96\x87/brisling\""},
        {"/opt/a\nExec=/bin/evil/brisling", ""},
        {"/opt/a\rb/brisling", ""},
        {"/opt/a\tb/brisling", ""},
        {"/opt/\x1b[31m/brisling", ""},
        {"/opt/a\x7F/brisling", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::error_code ec;
        // An earlier entry is removed first, so a refused case shows that no file was written
        // rather than one left over. The error_code form does not throw when the file is missing.
        fs::remove(entry, ec);
        const int done = win::SetAutoStart(true, L"Brisling", true, c.path);
        if (c.exec.empty()) {
            EXPECT_EQ(done, 0);
            EXPECT_FALSE(fs::exists(entry));
            continue;
        }
        ASSERT_EQ(done, 1);
        const std::string text = ScopedTempDir::Read(entry);
        EXPECT_EQ(text, "[Desktop Entry]\nType=Application\nName=Brisling\nExec=" + c.exec +
                            " -silent\nX-GNOME-Autostart-enabled=true\nX-Run-Value=Brisling\n");
        // Reading the Exec value back through both unescaping layers must give the original path.
        EXPECT_EQ(FirstExecArgument(c.exec), c.path);
    }
}

TEST(Autostart, AnotherProgramsEntryIsNeverReplacedOrRemoved) {
    ScopedTempDir dir;
    ScopedEnv home("HOME", dir.path().string());
    // With XDG_CONFIG_HOME empty, the autostart folder is under HOME/.config. The foreign entry
    // lacks the X-Run-Value line that the program's own entry carries.
    ScopedEnv config("XDG_CONFIG_HOME", "");
    const std::string foreign = "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n";
    const fs::path other = dir.Write(".config/autostart/Other.desktop", foreign);
    const fs::path program = "/opt/brisling";
    // Asked for an entry that is not ours, by any option: refused, untouched.
    for (const auto& [enable, hidden] : {std::pair{true, false}, {true, true}, {false, false}})
        EXPECT_EQ(win::SetAutoStart(enable, L"Other", hidden, program), 0);
    EXPECT_EQ(ScopedTempDir::Read(other), foreign);
    // Our own entry comes and goes beside it.
    EXPECT_EQ(win::SetAutoStart(true, L"Brisling", true, program), 1);
    EXPECT_EQ(ScopedTempDir::Read(dir.path() / ".config/autostart/Brisling.desktop"),
              "[Desktop Entry]\nType=Application\nName=Brisling\nExec=\"/opt/brisling\" -silent\n"
              "X-GNOME-Autostart-enabled=true\nX-Run-Value=Brisling\n");
    EXPECT_EQ(win::SetAutoStart(false, L"Brisling", false, program), 1);
    // The entry is already gone, so a second removal reports -1.
    EXPECT_EQ(win::SetAutoStart(false, L"Brisling", false, program), -1);
    EXPECT_EQ(ScopedTempDir::Read(other), foreign);
}

// The test is skipped where the system font file is absent, and it works on a copy in the
// temporary folder. A resource file left at the path is replaced, and a missing font gives false.
// The font is registered for this process only, and a second removal fails because it is no longer
// registered.
TEST(Fonts, AFontIsRegisteredForThisProcessAndItsResourceFileComesAndGoes) {
    const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!fs::exists(font))
        GTEST_SKIP() << "no DejaVu font";
    ScopedTempDir dir;
    const fs::path copy = dir.path() / "Mine.ttf";
    fs::copy_file(font, copy);
    const fs::path resource = dir.path() / "Font" / "Mine";
    dir.Write("Font/Mine", "left by a killed run");
    EXPECT_TRUE(win::CreateScalableFontResource(resource, copy));
    EXPECT_NE(ScopedTempDir::Read(resource), "left by a killed run");
    EXPECT_FALSE(win::CreateScalableFontResource(dir.path() / "Font" / "None", dir.path() / "missing.ttf"));
    EXPECT_TRUE(win::AddFontResource(copy));
    EXPECT_EQ(win::FontFamilyOf(copy), L"DejaVu Sans Mono");
    EXPECT_TRUE(win::RemoveFontResource(copy));
    EXPECT_FALSE(win::RemoveFontResource(copy));
}

} // namespace
