// What a mouse starts in the running Brisling: a button bound to a macro
// plays it (on a register-image mouse through the mouse itself, on an older
// one as key presses on the desktop), a DPI level or profile changed on the
// mouse shows on the page and in the notification window, and a media key
// reaches the mouse as its consumer key. The journeys play the virtual
// mouse through the sim transport's input socket (HID_SIM_INPUT) and watch
// the desktop's keys as raw key events of the X server.
#include "journeys/JourneyTestNames.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

// X11 last: its macros would spoil the names above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace {

// The keys the X server saw pressed and released, from any client, as raw
// events on the root window.
class DesktopKeys {
public:
    DesktopKeys() : d_(XOpenDisplay(nullptr)) {
        int event = 0, error = 0;
        int major = 2, minor = 0;
        if (!d_ || !XQueryExtension(d_, "XInputExtension", &opcode_, &event, &error) ||
            XIQueryVersion(d_, &major, &minor) != Success)
            return;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof(bits)), bits};
        XISelectEvents(d_, DefaultRootWindow(d_), &mask, 1);
        XSync(d_, False);
        ok_ = true;
    }
    ~DesktopKeys() {
        if (d_)
            XCloseDisplay(d_);
    }
    DesktopKeys(const DesktopKeys&) = delete;
    DesktopKeys& operator=(const DesktopKeys&) = delete;

    bool Ok() const { return ok_; }
    // "Control_L+", "c+", "c-", ... in the order the server saw them.
    const std::vector<std::string>& Seen() {
        while (ok_ && XPending(d_) > 0) {
            XEvent e;
            XNextEvent(d_, &e);
            if (e.xcookie.type != GenericEvent || e.xcookie.extension != opcode_ ||
                !XGetEventData(d_, &e.xcookie))
                continue;
            const auto* raw = static_cast<const XIRawEvent*>(e.xcookie.data);
            const KeySym sym = XkbKeycodeToKeysym(d_, static_cast<KeyCode>(raw->detail), 0, 0);
            const char* name = XKeysymToString(sym);
            seen_.push_back(std::string(name ? name : "?") +
                            (e.xcookie.evtype == XI_RawKeyPress ? "+" : "-"));
            XFreeEventData(d_, &e.xcookie);
        }
        return seen_;
    }
    // What came so far, as a mark for Since.
    std::size_t Mark() { return Seen().size(); }
    // The keys seen after the mark.
    std::vector<std::string> Since(std::size_t mark) {
        const auto& seen = Seen();
        return std::vector<std::string>(seen.begin() + static_cast<std::ptrdiff_t>(mark), seen.end());
    }

private:
    Display* d_;
    int opcode_ = 0;
    bool ok_ = false;
    std::vector<std::string> seen_;
};

// A connection to the program's sim input socket.
class SimInput {
public:
    explicit SimInput(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        // An answer that never comes fails the journey instead of hanging it.
        const timeval limit{60, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    }
    ~SimInput() { ::close(fd_); }
    SimInput(const SimInput&) = delete;
    SimInput& operator=(const SimInput&) = delete;

    bool Connected() const { return connected_; }
    // One request; its answer up to the line end (for "reports": up to the
    // empty line), without it.
    std::string Ask(const std::string& request, bool untilEmptyLine = false) {
        const std::string line = request + "\n";
        if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return "";
        std::string answer;
        for (char c = 0; ::recv(fd_, &c, 1, 0) == 1;) {
            answer += c;
            const bool lineEnd = c == '\n';
            if (lineEnd && (!untilEmptyLine || answer == "\n" || answer.ends_with("\n\n")))
                break;
        }
        return answer;
    }

private:
    int fd_;
    bool connected_ = false;
};

// The devices file's entries of the mice the journeys play.
constexpr const char* kVx4Entry = R"({"vid": "30FA", "pid": "1441", "product": "Zel_Qor-VX4", "kind": "mouse",
                                     "generation": 4, "serial": "DEMO-VX4"})";
constexpr const char* kVx0Entry = R"({"vid": "30FA", "pid": "1440", "product": "Zel_Qor-VX0", "kind": "mouse",
                                     "generation": 0, "serial": "DEMO-VX0"})";

class DeviceEventsJourney : public Journey {
protected:
    // In the journey's runtime folder: the socket goes only into a folder
    // of this user with mode 0700.
    fs::path InputSocket() const { return Root() / "runtime" / "sim-input.sock"; }

    // The shipped settings of a mouse with one button's assignment in
    // profile 0 changed (and profile 0 current).
    void BindButton(const std::string& folder, int button, int code, const std::string& group = "",
                    const std::string& macro = "") {
        const fs::path relative = fs::path("res/MouseDock") / folder / "Config/MouseConfig.json";
        nlohmann::json file = ReadJson(fs::path(SOURCE_ROOT) / relative);
        ASSERT_TRUE(file.is_object());
        nlohmann::json& config = file["mouseconfig"];
        const std::string key = "btn_MouseKey_Click" + std::to_string(button);
        config["mousekey"][key][0] = code;
        config["mousekeyMacro"][key][0] = {{"grpGuid", group}, {"macGuid", macro}};
        config["mousekeyLeftMac"][key][0]["LeftValEn"] = 0;
        config["mousemain"]["curporfile"] = 0;
        WriteProgramFile(relative, file.dump(4));
    }

    // The shipped macro store with its first macro ("Copy") in a loop mode.
    nlohmann::json StoreWithCopyLoop(int loopMode) {
        nlohmann::json store = ReadJson(fs::path(SOURCE_ROOT) / kMacroConfig);
        store["MacroGrpInfo"][0]["MacroInfo"][0]["macData"]["rptType"] = loopMode;
        WriteProgramFile(kMacroConfig, store.dump(4));
        return store;
    }

    // Brisling on one device, playable through the input socket.
    void StartOn(const std::string& deviceEntry) {
        UseDevices("{\"devices\": [" + deviceEntry + "]}");
        SetEnv("HID_SIM_INPUT", InputSocket().string());
        ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            const UiWindow* main = t.Window(kBrislingMain);
            return main && main->Find("btn_MouseKey_Click3");
        }));
        input_ = std::make_unique<SimInput>(InputSocket());
        ASSERT_TRUE(input_->Connected());
    }

    // The mouse sends input report 6 with this key event and state. Sent
    // again only while no reader had the mouse open (the report then
    // reached nobody), so the program gets it exactly once.
    bool Report(const std::string& serial, int value, int state) {
        char request[96];
        std::snprintf(request, sizeof request, "input %s FF00 06 %02X %02X", serial.c_str(), value, state);
        return WaitFor([&] {
            const std::string answer = input_->Ask(request);
            EXPECT_EQ(answer.rfind("ok ", 0), 0u) << answer;
            return answer.rfind("ok ", 0) == 0 && answer != "ok 0\n";
        });
    }

    // The mouse's button 3 (key 4) pressed and let go.
    bool ClickButtonThree(const std::string& serial) {
        return Report(serial, 244, 0x00) && Report(serial, 244, 0x80);
    }

    // The feature reports the mouse took, in order.
    std::vector<std::string> Reports(const std::string& serial) {
        std::istringstream lines(input_->Ask("reports " + serial, true));
        std::vector<std::string> out;
        for (std::string line; std::getline(lines, line);)
            if (!line.empty())
                out.push_back(line);
        return out;
    }
    // Its reports of one command (the report's second byte), in order.
    std::vector<std::string> Reports(const std::string& serial, const std::string& command) {
        std::vector<std::string> out;
        for (const std::string& report : Reports(serial))
            if (report.rfind("07 " + command + " ", 0) == 0)
                out.push_back(report);
        return out;
    }

    nlohmann::json SavedConfig(const std::string& folder) {
        return ReadJson(ProgramFolder() / "res/MouseDock" / folder /
                        "Config/MouseConfig.json")["mouseconfig"];
    }

    std::unique_ptr<SimInput> input_;
};

TEST_F(DeviceEventsJourney, JourneyRegisterImageMouseButtonPlaysItsLatchMacroThroughTheMouse) {
    // Loop mode 5 is played by the program, here as input reports that the
    // mouse turns into keys.
    const nlohmann::json store = StoreWithCopyLoop(5);
    ASSERT_NO_FATAL_FAILURE(BindButton("DemoMouseV4", 3, 50, store["MacroGrpInfo"][0]["GrpGuid"],
                                       store["MacroGrpInfo"][0]["MacroInfo"][0]["MacroGuid"]));
    ASSERT_NO_FATAL_FAILURE(StartOn(kVx4Entry));
    const Memories before = SavedMemories();
    ASSERT_TRUE(ClickButtonThree("DEMO-VX4")); // the latch opens on the release
    // Ctrl, Ctrl + C, Ctrl, nothing; then everything released.
    const std::vector<std::string> keys = {"07 15 E0 00 00 00 00 00", "07 15 E0 06 00 00 00 00",
                                           "07 15 E0 00 00 00 00 00", "07 15 00 00 00 00 00 00",
                                           "07 15 00 00 00 00 00 00"};
    EXPECT_TRUE(WaitFor([&] { return Reports("DEMO-VX4", "15") == keys; }))
        << testing::PrintToString(Reports("DEMO-VX4"));
    EXPECT_EQ(Reports("DEMO-VX4", "16"), std::vector<std::string>{"07 16 00 FF 00 00 00 00"});
    Screenshot("device-macro-register-image.png");
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(SavedMemories(), before); // playing writes nothing to the mouse's memory
}

// The input seam is the tests' own way in, and no way in for anyone else:
// in a folder others can write (as /tmp) the program makes no socket and
// says so; in the runtime folder it answers a second client while the
// first keeps its connection busy, and its socket goes with the program
// (SIGTERM).
TEST_F(DeviceEventsJourney, TheInputSeamKeepsToAPrivateFolderServesClientsSideBySideAndEndsWithTheProgram) {
    const fs::path shared = Root() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    if (::getuid() == 0) { // as /tmp of another user's making, where root can make one
        ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
    }
    UseDevices(std::string("{\"devices\": [") + kVx4Entry + "]}");
    SetEnv("HID_SIM_INPUT", (shared / "sim-input.sock").string());
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    EXPECT_FALSE(fs::exists(fs::symlink_status(shared / "sim-input.sock")));
    EXPECT_EQ(Stop(), 0);
    EXPECT_NE(Stderr().find("HID_SIM_INPUT refused: the socket's folder is not private: " + shared.string()),
              std::string::npos)
        << Stderr();
    EXPECT_TRUE(fs::is_empty(shared));

    ASSERT_NO_FATAL_FAILURE(StartOn(kVx4Entry));
    const Memories before = SavedMemories();
    ASSERT_TRUE(fs::is_socket(InputSocket()));
    std::atomic<bool> done{false};
    std::thread busy([&] {
        while (!done && input_->Ask("reports DEMO-VX4", true).ends_with("\n")) {
        }
    });
    for (int i = 0; i < 3; ++i) {
        SimInput other(InputSocket());
        ASSERT_TRUE(other.Connected());
        EXPECT_TRUE(other.Ask("reports DEMO-VX4", true).ends_with("\n")) << "client " << i << " waited";
    }
    done = true;
    busy.join();
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_FALSE(fs::exists(fs::symlink_status(InputSocket()))) << "the socket stayed after SIGTERM";
    EXPECT_EQ(SavedMemories(), before);
}

struct OlderMouseCase {
    const char* name;
    int code;
    bool storeMacro; // bound to the store's "Copy", else the code's shortcut preset
    std::vector<std::string> keys;
};

class OlderMouseMacroJourney : public DeviceEventsJourney,
                               public ::testing::WithParamInterface<OlderMouseCase> {};

TEST_P(OlderMouseMacroJourney, JourneyButtonPlaysItsMacroAsDesktopKeys) {
    const OlderMouseCase& c = GetParam();
    DesktopKeys desktop;
    ASSERT_TRUE(desktop.Ok()) << "no XInput 2 on the display";
    if (c.storeMacro) {
        const nlohmann::json store = StoreWithCopyLoop(0);
        ASSERT_NO_FATAL_FAILURE(BindButton("DemoMouseV0", 3, c.code, store["MacroGrpInfo"][0]["GrpGuid"],
                                           store["MacroGrpInfo"][0]["MacroInfo"][0]["MacroGuid"]));
    } else {
        ASSERT_NO_FATAL_FAILURE(BindButton("DemoMouseV0", 3, c.code));
    }
    ASSERT_NO_FATAL_FAILURE(StartOn(kVx0Entry));
    const Memories before = SavedMemories();
    const std::size_t from = desktop.Mark(); // what came before the button
    ASSERT_TRUE(ClickButtonThree("DEMO-VX0"));
    EXPECT_TRUE(WaitFor([&] { return desktop.Since(from) == c.keys; }))
        << testing::PrintToString(desktop.Since(from));
    EXPECT_TRUE(Reports("DEMO-VX0", "15").empty()); // nothing played through the mouse
    Screenshot(std::string("device-macro-older-") + (c.storeMacro ? "store" : "preset") + ".png");
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(SavedMemories(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Journey, OlderMouseMacroJourney,
    ::testing::Values(OlderMouseCase{"StoreMacroCopy", 50, true, {"Control_L+", "c+", "c-", "Control_L-"}},
                      // Code 43: shortcut preset 3, "Select All".
                      OlderMouseCase{
                          "ShortcutPresetSelectAll", 43, false, {"Control_L+", "a+", "a-", "Control_L-"}}),
    [](const ::testing::TestParamInfo<OlderMouseCase>& info) { return std::string(info.param.name); });

// The whole way a person takes: a macro picked in the key panel, Apply,
// then the mouse's button.
TEST_F(DeviceEventsJourney, JourneyMacroBoundOnThePageAndAppliedPlaysFromTheMouse) {
    DesktopKeys desktop;
    ASSERT_TRUE(desktop.Ok()) << "no XInput 2 on the display";
    ASSERT_NO_FATAL_FAILURE(StartOn(kVx0Entry));
    ASSERT_TRUE(Click("btn_MouseKey_Click3"));
    ASSERT_TRUE(WaitFor([&] { return Control("ver_mousekeysel").has_value(); }));
    ASSERT_TRUE(Click("opt_KBSet_Macro"));
    ASSERT_TRUE(Click("btn_MouseKey_MacroGroupVal"));
    ASSERT_TRUE(WaitFor([&] { return Control("mac_grp_list_items").has_value(); }));
    ASSERT_TRUE(Click("mac_grp_list_items")); // the first group, "Office"
    ASSERT_TRUE(Click("btn_MouseKey_MacroVal"));
    ASSERT_TRUE(WaitFor([&] { return Control("mac_list_items").has_value(); }));
    ASSERT_TRUE(Click("mac_list_items")); // its first macro, "Copy"
    ASSERT_TRUE(WaitFor([&] {
        const auto button = Control("btn_MouseKey_Click3");
        return button && button->text == "M:Copy";
    }));
    ASSERT_TRUE(Click("btn_Mouse_Apply"));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        return !t.Shown("popApplyProgress") &&
               SavedConfig("DemoMouseV0")["mousekey"]["btn_MouseKey_Click3"][0] == 50;
    }));
    const std::size_t from = desktop.Mark();
    ASSERT_TRUE(ClickButtonThree("DEMO-VX0"));
    const std::vector<std::string> copy = {"Control_L+", "c+", "c-", "Control_L-"};
    EXPECT_TRUE(WaitFor([&] { return desktop.Since(from) == copy; }))
        << testing::PrintToString(desktop.Since(from));
    EXPECT_EQ(Stop(), 0);
}

TEST_F(DeviceEventsJourney, JourneyDpiLevelChangedOnTheMouseShowsOnThePageAndInTheNotification) {
    ASSERT_NO_FATAL_FAILURE(BindButton("DemoMouseV4", 3, 11)); // DPI up
    ASSERT_NO_FATAL_FAILURE(StartOn(kVx4Entry));
    ASSERT_EQ(IniValue("res/Set.ini", "Set", "DpiPopEn"), "1");
    const Memories before = SavedMemories();
    // The notification at the screen's corner with a level, 1-based.
    const auto pushShows = [&](const UiTree& t, const std::string& level) {
        const UiWindow* push = t.Window("CPopPush");
        const auto* text = push ? push->Find("dpilevel") : nullptr;
        return text && text->text == level && !push->rect.Empty();
    };
    // Button 3 reports level 2 (the third) as it goes up.
    ASSERT_TRUE(Report("DEMO-VX4", 244, 0x82));
    journey::ScreenRect first;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        if (!pushShows(t, "3"))
            return false;
        first = t.Window("CPopPush")->rect;
        return true;
    }));
    EXPECT_TRUE(WaitFor([&] { return SavedConfig("DemoMouseV4")["mouseadv"]["cruseldpi"] == 2; }));
    Screenshot("device-dpi-level.png");
    // Once it has gone, the next change brings it back to the same place
    // (it came back as a window of one pixel in the screen's top-left corner).
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("CPopPush"); }));
    ASSERT_TRUE(Report("DEMO-VX4", 244, 0x81));
    journey::ScreenRect second;
    EXPECT_TRUE(WaitFor([&](const UiTree& t) {
        if (!pushShows(t, "2"))
            return false;
        second = t.Window("CPopPush")->rect;
        return second.left == first.left && second.top == first.top && second.right == first.right &&
               second.bottom == first.bottom;
    })) << "shown at "
        << second.left << "," << second.top << " - " << second.right << "," << second.bottom;
    EXPECT_TRUE(WaitFor([&] { return SavedConfig("DemoMouseV4")["mouseadv"]["cruseldpi"] == 1; }));
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(SavedMemories(), before);
}

TEST_F(DeviceEventsJourney, JourneyProfileSwitchedOnTheMouseShowsThatProfile) {
    ASSERT_NO_FATAL_FAILURE(BindButton("DemoMouseV4", 3, 23)); // a profile switch
    // The mouse is in profile 3 (index 2) when its button reports the switch.
    ASSERT_NO_FATAL_FAILURE(
        StartOn(R"({"vid": "30FA", "pid": "1441", "product": "Zel_Qor-VX4", "kind": "mouse",
                                        "generation": 4, "serial": "DEMO-VX4", "profile": 2})"));
    const auto profileBox = [&] { return Control("btn_Mouse_SelProfile"); };
    ASSERT_TRUE(profileBox());
    EXPECT_EQ(profileBox()->cursel, 0);
    const Memories before = SavedMemories();
    ASSERT_TRUE(Report("DEMO-VX4", 244, 0x00));
    EXPECT_TRUE(WaitFor([&] { return profileBox() && profileBox()->cursel == 2; }));
    EXPECT_TRUE(WaitFor([&] { return SavedConfig("DemoMouseV4")["mousemain"]["curporfile"] == 2; }));
    Screenshot("device-profile.png");
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(SavedMemories(), before);
}

TEST_F(DeviceEventsJourney, JourneyMediaKeyOnTheMouseSendsTheConsumerKey) {
    ASSERT_NO_FATAL_FAILURE(BindButton("DemoMouseV3", 3, 34)); // previous track
    ASSERT_NO_FATAL_FAILURE(
        StartOn(R"({"vid": "30FA", "pid": "1442", "product": "Zel_Qor-VX2", "kind": "mouse",
                                        "generation": 3, "serial": "DEMO-VX2P"})"));
    const Memories before = SavedMemories();
    ASSERT_TRUE(Reports("DEMO-VX2P", "17").empty());
    ASSERT_TRUE(Report("DEMO-VX2P", 244, 0x00));
    EXPECT_TRUE(WaitFor([&] {
        return Reports("DEMO-VX2P", "17") == std::vector<std::string>{"07 17 00 B6 00 00 00 00"};
    })) << testing::PrintToString(Reports("DEMO-VX2P"));
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(SavedMemories(), before);
}

} // namespace
