// Brisling under X with the GTK host: the main window shows the device bar
// of the sim devices and a click on a device button through XTest selects
// it; the program itself, started twice, raises the first instance and the
// second ends with 0; SIGTERM ends it in order, leaving no font file and no
// lock. Skipped without a display.
#include <gtest/gtest.h>

#include <cairo.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/Edition.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/host/UIHost.h"
#include "platform/win/Autostart.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/Text.h"
#include "platform/win/Timers.h"
#include "platform/win/x11/X11Display.h"
#include "shell/K317MainWnd.h"
#include "support/DisplayTestSupport.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"
#include "support/TiedChild.h"

// X11 last: its macros (None, ...) would spoil the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "support/NamedWindow.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using DuiLib::gtk::CGtkHost;
using namespace displaytest;

// Waits (without a message loop) until pred holds or the limit passes.
bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// ---- the main window in this process ----

class BrislingOnDisplay : public MainWindowOnDisplay {
protected:
    void SetUp() override {
        Prepare(Edition::Brisling, {"res"});
        if (!Prepared())
            return;
        const std::pair<std::uint16_t, const wchar_t*> mice[] = {{0x1441, L"Zel_Qor-VX4"},
                                                                 {0x1442, L"Zel_Qor-VX2"},
                                                                 {0x1442, L"Zel_Qor-VX2"},
                                                                 {0x1440, L"Zel_Qor-VX0"}};
        int n = 0;
        for (const auto& [pid, product] : mice) {
            RegisterDeviceSpec spec = RegisterDeviceSpec::Mouse(pid, product);
            spec.generation = n == 0 ? 4 : n == 2 ? 3 : 0;
            spec.serial = "D" + std::to_string(n++);
            sim->AddDevice(spec);
        }
        window = new CK317MainWnd;
        Show(window);
        ASSERT_TRUE(PumpUntil([&] { return Viewable() && Bar() && Bar()->GetCount() == 2; }));
    }

    DuiLib::CContainerUI* Bar() { return static_cast<DuiLib::CContainerUI*>(Control(L"layout_device")); }

    CK317MainWnd* window = nullptr;
};

TEST_F(BrislingOnDisplay, TheMainWindowShowsTheDeviceBarOfTheSimDevices) {
    Display* d = probe->get();
    if (DefaultDepth(d, DefaultScreen(d)) < 24)
        GTEST_SKIP() << "screen without true colour";
    // Points of the palette the window must show: the sidebar, the caption,
    // the selected page tab and a tile of each device button.
    ExpectedPixels expected = {{{12, 640}, 0x1A1D23},
                               {{600, 6}, 0x1E2127},
                               {{Rect(L"btn_Null").left + 6, Rect(L"btn_Null").top + 4}, 0x00A2E8}};
    // (The selected mouse's tile shows its pressed picture instead.)
    for (int i = 0; i < 4; ++i) {
        const win::RECT rc = Rect((L"btn_display" + std::to_wstring(i)).c_str());
        ASSERT_FALSE(win::IsRectEmpty(rc)) << i;
        if (i != window->GetSelDevice())
            expected.push_back({{rc.left + 8, rc.bottom - 8}, 0x272B33});
    }
    ExpectPaintedWindow(
        d, [&] { return Origin(); }, expected, TEST_BINARY_DIR "/brisling-main-window.png");
}

TEST_F(BrislingOnDisplay, AClickOnADeviceButtonSelectsIt) {
    ASSERT_TRUE(ClickOn(L"btn_display3"));
    ASSERT_TRUE(PumpUntil([&] { return window->GetSelDevice() == 3; }));
    EXPECT_EQ(window->EventThreads().CurrentReader()->Setup().deviceId, 3);
}

TEST_F(BrislingOnDisplay, TheSettingsButtonOpensTheSettingsWindowWhoseSwitchesWriteTheOptions) {
    Display* d = probe->get();
    if (DefaultDepth(d, DefaultScreen(d)) < 24)
        GTEST_SKIP() << "screen without true colour";
    // The settings window's pixels (640 x 440) as a PNG for people to look at;
    // true when the given points show the given colours.
    const auto shoot = [&](win::HWND owner, const char* file,
                           const std::vector<std::pair<win::POINT, std::uint32_t>>& expected) {
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(d, SuiteHost()->NativeWindowId(owner), DefaultRootWindow(d), 0, 0, &x, &y,
                              &child);
        XImage* shot = XGetImage(d, DefaultRootWindow(d), x, y, 640, 440, AllPlanes, ZPixmap);
        if (!shot)
            return false;
        bool ok = true;
        for (const auto& [p, colour] : expected)
            ok = ok && Near(Rgb(XGetPixel(shot, p.x, p.y)), colour);
        if (ok)
            WritePng(shot, 640, 440, file);
        XDestroyImage(shot);
        return ok;
    };
    const auto setting = [] { return win::FindWindow(L"setting", nullptr); };
    int stage = 0;
    int retries = 0;
    bool shaded = false;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    StepTimerWindow steps;
    ASSERT_TRUE(steps.Create(nullptr, L"steps", 0, 0, 0, 0, 1, 1));
    steps.step = [&] {
        const win::HWND s = setting();
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "stuck at stage " << stage << " open="
                          << win::WideToUtf8(
                                 win::GetPrivateProfileString(L"Set", L"AutomaticallyOpenEn", L"", kSetIni))
                          << " clicks=" << retries;
            if (s)
                shoot(s, TEST_BINARY_DIR "/brisling-settings-stuck.png", {});
            if (s)
                win::PostMessage(s, win::WM_CLOSE, 0, 0);
            return true;
        }
        switch (stage) {
        case 0: // the window is up: turn "start with the desktop" on
            if (!WindowViewable(s))
                return false;
            shaded = window->PM().FindControl(L"tranWnd")->IsVisible();
            stage = 1;
            return false;
        case 1: { // written at once
            if (win::GetPrivateProfileString(L"Set", L"AutomaticallyOpenEn", L"", kSetIni) != L"1") {
                // A window that has just come up may miss a click: it is
                // given again until the option takes it.
                if (retries++ % 100 == 0)
                    ClickIn(s, L"opt_automaticallyOpen");
                return false;
            }
            // The window as it stands, for people to look at.
            shoot(s, TEST_BINARY_DIR "/brisling-settings-general.png", {});
            stage = 3;
            win::PostMessage(s, win::WM_CLOSE, 0, 0);
            return true;
        }
        }
        return true;
    };
    steps.Start();
    ASSERT_TRUE(PumpUntil([&] { return Viewable(); }));
    ASSERT_TRUE(ClickOn(L"btn_set"));
    // The settings window runs its modal loop inside this pump.
    EXPECT_TRUE(PumpUntil([&] { return stage == 3 && !setting(); }, 70s));
    steps.Stop();
    win::DestroyWindow(steps.GetHWND());
    EXPECT_TRUE(shaded);
    EXPECT_FALSE(window->PM().FindControl(L"tranWnd")->IsVisible());
    EXPECT_EQ(win::AutostartCommand(L"Brisling"), L"\"" + win::CurrentProgramPath().wstring() + L"\"");
}

// ---- the program as a process ----

class BrislingProcess : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay())
            GTEST_SKIP() << "no X display";
        folder = dir.path() / "home";
        runtime = dir.path() / "run";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        env = {{"BRISLING_PROGRAM_FOLDER", folder.string()},
               {"XDG_RUNTIME_DIR", runtime.string()},
               {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
               {"HID_TRANSPORT", "sim"},
               {"HID_SIM_DEVICES", std::string(SOURCE_ROOT) + "/res/sim-devices.json"},
               {"DUI_HOST", ""}};
    }
    void TearDown() override {
        for (pid_t pid : started)
            if (kill(pid, 0) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
    }

    // The user's files, there before the first start.
    void Seed(const fs::path& relative, const std::string& bytes) {
        fs::create_directories((folder / relative).parent_path());
        std::ofstream(folder / relative, std::ios::binary) << bytes;
    }

    pid_t Start(std::vector<std::string> args) {
        std::vector<std::string> entries;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!env.count(entry.substr(0, entry.find('='))))
                entries.push_back(entry);
        }
        for (const auto& [name, value] : env)
            if (!value.empty())
                entries.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& e : entries)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        args.insert(args.begin(), BRISLING_PROGRAM);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = testsupport::StartTiedChild(BRISLING_PROGRAM, argv.data(), envp.data());
        EXPECT_GT(pid, 0);
        started.push_back(pid);
        return pid;
    }

    // The exit code, or -1 when it did not end in time.
    static int WaitExit(pid_t pid, std::chrono::milliseconds limit = 60s) {
        int status = 0;
        const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool LogHas(const std::string& text) {
        return testsupport::ScopedTempDir::Read(folder / "TestLog.txt").find(text) != std::string::npos;
    }

    // The program's main window is mapped on the screen.
    static bool WindowViewable(const char* title) {
        auto display = win::x11::X11Display::Open();
        return display && testsupport::FindViewableWindow(display->get(), title) != 0;
    }

    testsupport::ScopedTempDir dir;
    fs::path folder, runtime;
    std::map<std::string, std::string> env;
    std::vector<pid_t> started;
};

TEST_F(BrislingProcess, ASecondStartRaisesTheFirstAndEndsWithZero) {
    Seed("res/Set.ini",
         "[Set]\nLanguage=1\nSoftName=Brisling\nAutomaticallyOpenEn=1\nAutomaticallyHideEn=1\n");
    // A hidden start needs a notification area to come back from: the test
    // owns the screen's tray selection, as a desktop's tray would.
    Display* tray = XOpenDisplay(nullptr);
    ASSERT_TRUE(tray);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(tray));
    const ::Window owner = XCreateSimpleWindow(tray, DefaultRootWindow(tray), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(tray, XInternAtom(tray, selection.c_str(), False), owner, CurrentTime);
    XSync(tray, False);
    const pid_t first = Start({"-silent"});
    ASSERT_TRUE(WaitFor([&] { return LogHas("RegisterHotKey"); })); // its start-up ran, hidden
    EXPECT_FALSE(WindowViewable("Brisling"));
    const pid_t second = Start({});
    EXPECT_EQ(WaitExit(second), 0);
    EXPECT_TRUE(WaitFor([] { return WindowViewable("Brisling"); }));
    kill(first, SIGTERM);
    EXPECT_EQ(WaitExit(first), 0);
    XDestroyWindow(tray, owner);
    XCloseDisplay(tray);
}

TEST_F(BrislingProcess, SigtermEndsInOrderLeavingNoFontFileAndNoLock) {
    const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!fs::exists(font))
        GTEST_SKIP() << "no DejaVu font";
    fs::create_directories(folder / "res/Language");
    fs::copy_file(font, folder / "res/Language/TestMono.ttf");
    Seed("res/Language/ExFont.json",
         R"({"Font": [{"FontName": "TestMono", "FontPath": "res/Language/TestMono.ttf"}]})");
    Seed("res/Font/TestMono", "left behind by a killed run\n");
    const pid_t program = Start({});
    ASSERT_TRUE(WaitFor([] { return WindowViewable("Brisling"); }));
    EXPECT_NE(testsupport::ScopedTempDir::Read(folder / "res/Font/TestMono"),
              "left behind by a killed run\n");
    EXPECT_TRUE(fs::exists(runtime / "brisling.lock"));
    kill(program, SIGTERM);
    EXPECT_EQ(WaitExit(program), 0);
    EXPECT_FALSE(fs::exists(folder / "res/Font/TestMono"));
    EXPECT_FALSE(fs::exists(runtime / "brisling.lock"));
    EXPECT_FALSE(fs::exists(runtime / "brisling.sock"));
    EXPECT_TRUE(LogHas("Brisling ends"));
}

} // namespace
