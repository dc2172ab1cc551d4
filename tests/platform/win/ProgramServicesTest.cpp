// The program's own folder, the single-instance lock and socket, links,
// autostart entries and process-only fonts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/win/Autostart.h"
#include "platform/win/Fonts.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/Shell.h"
#include "platform/win/SingleInstance.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ScopedTempDir;

// Sets an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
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

TEST(ProgramFolder, ComesFromTheProgramsVariableElseFromXdgDataHome) {
    ScopedEnv data("XDG_DATA_HOME", "/data");
    {
        ScopedEnv own("BRISLING_PROGRAM_FOLDER", "/elsewhere/b");
        EXPECT_EQ(win::ProgramFolderFor("brisling"), fs::path("/elsewhere/b"));
    }
    unsetenv("BRISLING_PROGRAM_FOLDER");
    EXPECT_EQ(win::ProgramFolderFor("brisling"), fs::path("/data/brisling"));
    EXPECT_EQ(win::ProgramFolderVariable("wrenfold"), "WRENFOLD_PROGRAM_FOLDER");
}

TEST(SingleInstance, ASecondInstanceIsRefusedAndItsActivateReachesTheFirst) {
    ScopedTempDir dir;
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
    std::promise<void> activated;
    auto first = win::SingleInstance::Acquire("brisling-test", [&] { activated.set_value(); });
    ASSERT_TRUE(first);
    std::string error = "unchanged";
    EXPECT_FALSE(win::SingleInstance::Acquire("brisling-test", {}, &error));
    EXPECT_TRUE(error.empty()); // refused because another runs, not because of an error
    EXPECT_TRUE(win::SingleInstance::SendActivate("brisling-test"));
    EXPECT_EQ(activated.get_future().wait_for(10s), std::future_status::ready);

    const fs::path lock = first->LockPath();
    const fs::path socket = first->SocketPath();
    first.reset();
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_FALSE(win::SingleInstance::SendActivate("brisling-test"));
}

TEST(SingleInstance, FilesLeftByAKilledRunDoNotBlockTheNextStart) {
    ScopedTempDir dir;
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
    dir.Write("brisling-test.lock", "");
    dir.Write("brisling-test.sock", "stale");
    auto instance = win::SingleInstance::Acquire("brisling-test", {});
    ASSERT_TRUE(instance);
    EXPECT_FALSE(win::SingleInstance::SendActivate("brisling-other"));
}

TEST(WebAddress, OnlyHttpAndHttpsAreOpened) {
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
    for (const auto& [text, web] : cases)
        EXPECT_EQ(win::IsWebAddress(text), web) << std::string(text, text + std::wcslen(text));
    EXPECT_FALSE(win::OpenWebAddress(L"file:///etc/passwd"));
}

TEST(WebAddress, TheOpenerGetsTheAddressAsOneArgument) {
    ScopedTempDir dir;
    const fs::path record = dir.path() / "args";
    const fs::path opener =
        dir.Write("opener.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + record.string() + ".tmp\"\nmv \"" +
                                   record.string() + ".tmp\" \"" + record.string() + "\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    win::SetUrlOpener(opener.string());
    ASSERT_TRUE(win::OpenWebAddress(L"https://example.org/a b;rm -rf $HOME"));
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(record) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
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
        ScopedEnv path("PATH", dir.path().string());
        EXPECT_TRUE(win::MouseSettingsCommand().empty());
        EXPECT_FALSE(win::OpenMouseSettings());
    }
    // Two desktops' programs: the earlier one in the list wins; a file that
    // cannot be run does not count.
    fs::permissions(dir.Write("xfce4-mouse-settings", script), fs::perms::owner_all);
    fs::permissions(dir.Write("kcmshell5", script), fs::perms::owner_all);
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
    EXPECT_EQ(win::SetAutoStart(false, L"Brisling", false, program), -1); // nothing to remove
    EXPECT_EQ(win::SetAutoStart(true, L"Brisling", true, program), 1);
    EXPECT_EQ(win::AutostartCommand(L"Brisling"), L"\"/opt/my apps/brisling\" -silent");
    EXPECT_EQ(win::SetAutoStart(true, L"Brisling", false, program), 1);
    EXPECT_EQ(win::AutostartCommand(L"Brisling"), L"\"/opt/my apps/brisling\"");
    EXPECT_EQ(win::SetAutoStart(false, L"Brisling", false, program), 1);
    EXPECT_FALSE(fs::exists(dir.path() / "autostart/Brisling.desktop"));
    for (const wchar_t* bad : {L"../evil", L"a/b", L"", L".."})
        EXPECT_EQ(win::SetAutoStart(true, bad, false, program), 0);
}

TEST(Autostart, AnotherProgramsEntryIsNeverReplacedOrRemoved) {
    ScopedTempDir dir;
    ScopedEnv home("HOME", dir.path().string());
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
    EXPECT_EQ(win::SetAutoStart(false, L"Brisling", false, program), -1);
    EXPECT_EQ(ScopedTempDir::Read(other), foreign);
}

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
