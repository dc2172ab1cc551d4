// What a mouse starts in the running Brisling: a button bound to a macro
// plays it (on a register-image mouse through the mouse itself, on an older
// one as key presses on the desktop), a DPI level or profile changed on the
// mouse shows on the page and in the notification window, and a media key
// reaches the mouse as its consumer key. The journeys play the virtual
// mouse through the sim transport's input socket (HID_SIM_INPUT) and watch
// the desktop's keys as raw key events of the X server.
#include "journeys/JourneyTestNames.h"
#include "journeys/SimInputClient.h"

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
#include <utility>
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

// The devices file's entries of the mice the journeys play.
constexpr const char* kVx4Entry = R"({"vid": "30FA", "pid": "1441", "product": "Zel_Qor-VX4", "kind": "mouse",
                                     "generation": 4, "serial": "DEMO-VX4"})";
constexpr const char* kVx0Entry = R"({"vid": "30FA", "pid": "1440", "product": "Zel_Qor-VX0", "kind": "mouse",
                                     "generation": 0, "serial": "DEMO-VX0"})";

using journey::SimInput;

class DeviceEventsJourney : public Journey {
protected:
    // The shipped settings of a mouse with one button's assignment in
    // profile 0 changed (and profile 0 current).
    void BindButton(const std::string& folder, int button, int code, const std::string& group = "",
                    const std::string& macro = "") {
        const fs::path relative = fs::path("res/MouseDock") / folder / "Config/MouseConfig.json";
        // A button bound before keeps its binding.
        nlohmann::json file =
            ReadJson(fs::exists(ProgramFolder() / relative) ? ProgramFolder() / relative
                                                            : fs::path(SOURCE_ROOT) / relative);
        ASSERT_TRUE(file.is_object());
        nlohmann::json& config = file["mouseconfig"];
        const std::string key = "btn_MouseKey_Click" + std::to_string(button);
        config["mousekey"][key][0] = code;
        config["mousekeyMacro"][key][0] = {{"grpGuid", group}, {"macGuid", macro}};
        config["mousekeyLeftMac"][key][0]["LeftValEn"] = 0;
        config["mousemain"]["curporfile"] = 0;
        WriteProgramFile(relative, file.dump(4));
    }

    // The shipped macro store with its first macro ("Copy") in a loop mode
    // (and its second, "Paste", in another).
    nlohmann::json StoreWithCopyLoop(int loopMode, int pasteLoopMode = 0) {
        nlohmann::json store = ReadJson(fs::path(SOURCE_ROOT) / kMacroConfig);
        store["MacroGrpInfo"][0]["MacroInfo"][0]["macData"]["rptType"] = loopMode;
        store["MacroGrpInfo"][0]["MacroInfo"][1]["macData"]["rptType"] = pasteLoopMode;
        WriteProgramFile(kMacroConfig, store.dump(4));
        return store;
    }

    // Brisling on one device, playable through the input socket.
    void StartOn(const std::string& deviceEntry) {
        UseDevices("{\"devices\": [" + deviceEntry + "]}");
        SetEnv("HID_SIM_INPUT", SimInputSocket().string());
        ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            const UiWindow* main = t.Window(kBrislingMain);
            return main && main->Find("btn_MouseKey_Click3");
        }));
        input_ = std::make_unique<SimInput>(SimInputSocket());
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
    // Button 4 (key 5).
    bool ClickButtonFour(const std::string& serial) {
        return Report(serial, 245, 0x00) && Report(serial, 245, 0x80);
    }

    // The reports the program's player sent the mouse: keys (15), buttons
    // (16) and moves (0B), in order.
    std::vector<std::string> PlayerReports(const std::string& serial) {
        std::vector<std::string> out;
        for (const std::string& report : Reports(serial))
            for (const char* command : {"07 15 ", "07 16 ", "07 0B "})
                if (report.rfind(command, 0) == 0)
                    out.push_back(report);
        return out;
    }

    // Button 3 bound to the store's first macro, "Copy", in the page's key
    // panel, as a person picks it.
    void BindCopyOnThePage() {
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
    }

    // The feature reports the mouse took, in order.
    std::vector<std::string> Reports(const std::string& serial) { return input_->Reports(serial); }
    // Its reports of one command (the report's second byte), in order.
    std::vector<std::string> Reports(const std::string& serial, const std::string& command) {
        return input_->Reports(serial, command);
    }

    // Brisling on the demo line, playable through the input socket; the
    // tiles of the VX4 and the VX0 are found.
    void StartOnTheDemoLine() {
        SetEnv("HID_SIM_INPUT", SimInputSocket().string());
        ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            vx4Tile_ = t.TileOf(kBrislingMain, "Zel VX4");
            vx0Tile_ = t.TileOf(kBrislingMain, "Zel VX0");
            return !vx4Tile_.empty() && !vx0Tile_.empty();
        }));
        input_ = std::make_unique<SimInput>(SimInputSocket());
        ASSERT_TRUE(input_->Connected());
    }

    // A click on a mouse's tile, and its page shown.
    bool PickMouse(const std::string& tile, const std::string& shownName) {
        return Click(tile) && WaitFor([&](const UiTree& t) {
                   const UiWindow* main = t.Window(kBrislingMain);
                   const UiControl* name = main ? main->Find("lab_mouse_name") : nullptr;
                   const UiControl* apply = main ? main->Find("btn_Mouse_Apply") : nullptr;
                   return name && name->text == shownName && apply && apply->enabled;
               });
    }

    // The readers the log says were started and ended so far.
    std::pair<long, long> ReadersInTheLog() {
        std::istringstream log(ProgramFile("TestLog.txt"));
        long started = 0, ended = 0;
        for (std::string line; std::getline(log, line);) {
            const auto end = line.find(']');
            const std::string message = end == std::string::npos ? line : line.substr(end + 1);
            started += message == "创建DEVResponse线程";
            ended += message == "DEVResponse exit";
        }
        return {started, ended};
    }
    // One reader runs, by the log: each reader started is said once, and
    // each one that a new selection replaced has said that it ended.
    bool OneReaderByTheLog() {
        return WaitFor([&] {
            const auto [started, ended] = ReadersInTheLog();
            return started - ended == 1;
        });
    }

    nlohmann::json SavedConfig(const std::string& folder) {
        return ReadJson(ProgramFolder() / "res/MouseDock" / folder /
                        "Config/MouseConfig.json")["mouseconfig"];
    }

    std::unique_ptr<SimInput> input_;
    std::string vx4Tile_, vx0Tile_;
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
    ASSERT_TRUE(fs::is_socket(SimInputSocket()));
    std::atomic<bool> done{false};
    std::thread busy([&] {
        while (!done && input_->Ask("reports DEMO-VX4", true).ends_with("\n")) {
        }
    });
    for (int i = 0; i < 3; ++i) {
        SimInput other(SimInputSocket());
        ASSERT_TRUE(other.Connected());
        EXPECT_TRUE(other.Ask("reports DEMO-VX4", true).ends_with("\n")) << "client " << i << " waited";
    }
    done = true;
    busy.join();
    EXPECT_EQ(Stop(), 0) << Stderr();
    EXPECT_FALSE(fs::exists(fs::symlink_status(SimInputSocket()))) << "the socket stayed after SIGTERM";
    EXPECT_EQ(SavedMemories(), before);
}

struct OlderMouseCase {
    const char* name;
    int code;
    bool storeMacro; // bound to the store's "Copy", else the code's shortcut preset
    std::vector<std::string> keys;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const OlderMouseCase& c, std::ostream* os) {
    *os << c.name;
}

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
    ASSERT_NO_FATAL_FAILURE(BindCopyOnThePage());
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

// Ctrl + the key of that HID usage as the program's player plays it on the
// mouse: pressed, released, then everything released.
std::vector<std::string> PlayedChord(const std::string& usage) {
    return {"07 15 E0 00 00 00 00 00", "07 15 E0 " + usage + " 00 00 00 00",
            "07 15 E0 00 00 00 00 00", "07 15 00 00 00 00 00 00",
            "07 16 00 FF 00 00 00 00", "07 15 00 00 00 00 00 00"};
}

// A macro the mouse plays from its own memory is not played a second time
// by the program (the keys came twice); a macro the mouse leaves to the
// program still plays.
TEST_F(DeviceEventsJourney, JourneyMacroTheMousePlaysItselfIsNotPlayedAgain) {
    DesktopKeys desktop;
    ASSERT_TRUE(desktop.Ok()) << "no XInput 2 on the display";
    // "Copy" in its shipped loop mode 0 (the mouse's) on button 3, "Paste"
    // in loop mode 5 (the program's) on button 4.
    const nlohmann::json store = StoreWithCopyLoop(0, 5);
    const nlohmann::json& office = store["MacroGrpInfo"][0];
    ASSERT_NO_FATAL_FAILURE(
        BindButton("DemoMouseV4", 3, 50, office["GrpGuid"], office["MacroInfo"][0]["MacroGuid"]));
    ASSERT_NO_FATAL_FAILURE(
        BindButton("DemoMouseV4", 4, 50, office["GrpGuid"], office["MacroInfo"][1]["MacroGuid"]));
    ASSERT_NO_FATAL_FAILURE(StartOn(kVx4Entry));
    ASSERT_TRUE(Click("btn_Mouse_Apply"));
    // Key 3 (address 11) gets device code 13 and Copy's stream at 0x400;
    // key 4 (address 12) is left to the program (code 0, no stream).
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        const auto memory = SavedMemory("DEMO-VX4");
        return !t.Shown("popApplyProgress") && memory && ((*memory)[11] & 0x1F) == 13;
    }));
    const std::vector<std::uint8_t> image = *SavedMemory("DEMO-VX4");
    EXPECT_EQ(image[12] & 0x1F, 0);
    EXPECT_EQ(image[160 + 10 * 3 + 5], 0x00); // key 3's stream offset, low byte
    EXPECT_EQ(image[160 + 10 * 3 + 6] & 0x3F, 0x04);
    EXPECT_EQ(image[0x403], 0xE0);            // its first step: Ctrl pressed
    EXPECT_EQ(image[160 + 10 * 4 + 1], 0x00); // key 4: no stream
    ASSERT_TRUE(PlayerReports("DEMO-VX4").empty());

    const Memories before = SavedMemories();
    const std::size_t from = desktop.Mark();
    ASSERT_TRUE(ClickButtonThree("DEMO-VX4")); // the mouse plays Copy itself
    // The release reports level 0 (the first), which the page shows once
    // the program has taken the press before it.
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        const UiWindow* main = t.Window(kBrislingMain);
        const UiControl* level = main ? main->FindAny("chk_MouseAdv_SelDPI0") : nullptr;
        return level && level->selected == true;
    }));
    ASSERT_TRUE(ClickButtonFour("DEMO-VX4")); // the program plays Paste on the mouse
    // Only Paste came from the program, and no key reached the desktop.
    EXPECT_TRUE(WaitFor([&] { return PlayerReports("DEMO-VX4") == PlayedChord("19"); }))
        << testing::PrintToString(PlayerReports("DEMO-VX4"));
    EXPECT_TRUE(desktop.Since(from).empty()) << testing::PrintToString(desktop.Since(from));
    Screenshot("device-macro-played-by-the-mouse.png");
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(SavedMemories(), before); // playing writes nothing to the mouse's memory
}

// The first press after an Apply plays the macro the Apply bound. It played
// nothing while the press came before the progress window had closed: the
// press was read by the settings from before the Apply until then. Here it
// comes as soon as the mouse takes the Apply's first bytes.
TEST_F(DeviceEventsJourney, JourneyFirstPressAfterApplyPlaysTheMacroJustBound) {
    StoreWithCopyLoop(5); // left to the program, which plays it on the mouse
    ASSERT_NO_FATAL_FAILURE(StartOn(kVx4Entry));
    ASSERT_NO_FATAL_FAILURE(BindCopyOnThePage());
    ASSERT_TRUE(Reports("DEMO-VX4", "18").empty()); // no register write so far
    ASSERT_TRUE(Click("btn_Mouse_Apply"));
    ASSERT_TRUE(WaitFor([&] { return !Reports("DEMO-VX4", "18").empty(); }));
    ASSERT_TRUE(ClickButtonThree("DEMO-VX4"));
    // The press plays Copy, once the mouse has taken its settings.
    EXPECT_TRUE(WaitFor([&] { return PlayerReports("DEMO-VX4") == PlayedChord("06"); }))
        << testing::PrintToString(PlayerReports("DEMO-VX4"));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) { return !t.Shown("popApplyProgress"); }));
    EXPECT_EQ(SavedConfig("DemoMouseV4")["mousekey"]["btn_MouseKey_Click3"][0], 50);
    // The mouse leaves key 3 to the program: code 0, no stream.
    const auto image = SavedMemory("DEMO-VX4");
    ASSERT_TRUE(image);
    EXPECT_EQ((*image)[11] & 0x1F, 0);
    EXPECT_EQ((*image)[160 + 10 * 3 + 1], 0x00);
    Screenshot("device-macro-first-press-after-apply.png");
    EXPECT_EQ(Stop(), 0);
}

// A level the mouse reports for a button that is no DPI key: the page
// shows it and the settings keep theirs; the notification shows the level
// the mouse reported (it showed the saved one).
TEST_F(DeviceEventsJourney, JourneyDpiNotificationShowsTheLevelTheMouseReported) {
    ASSERT_NO_FATAL_FAILURE(BindButton("DemoMouseV4", 3, 4)); // not a DPI key
    ASSERT_NO_FATAL_FAILURE(StartOn(kVx4Entry));
    ASSERT_EQ(IniValue("res/Set.ini", "Set", "DpiPopEn"), "1");
    ASSERT_EQ(SavedConfig("DemoMouseV4")["mouseadv"]["cruseldpi"], 1); // 1200 DPI
    const Memories before = SavedMemories();
    ASSERT_TRUE(Report("DEMO-VX4", 244, 0x83)); // level 3 (the fourth)
    const auto pageLevel = [](const UiTree& t, const std::string& name) {
        const UiWindow* main = t.Window(kBrislingMain);
        return main ? main->FindAny(name) : nullptr;
    };
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        const UiControl* level = pageLevel(t, "chk_MouseAdv_SelDPI3");
        const UiControl* value = pageLevel(t, "lab_MouseAdv_DpiSliderValue");
        return level && level->selected == true && value && value->text == "2400";
    }));
    EXPECT_TRUE(WaitFor([&](const UiTree& t) {
        return TextOf(t, "CPopPush", "dpilevel") == "4" && TextOf(t, "CPopPush", "dpivalue") == "2400";
    })) << TextOf(Tree(), "CPopPush", "dpilevel")
        << " / " << TextOf(Tree(), "CPopPush", "dpivalue");
    Screenshot("device-dpi-reported-level.png");
    EXPECT_EQ(SavedConfig("DemoMouseV4")["mouseadv"]["cruseldpi"], 1);
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(SavedMemories(), before);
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

// A mouse picked again reads its very first report: a level the VX4 reports
// after VX4 -> VX0 -> VX4 shows on the page. A reader of the earlier
// selection still waited on the VX4 and took the report in about half the
// rounds, and the page stayed at 1200.
TEST_F(DeviceEventsJourney, JourneyFirstLevelReportedAfterTheMouseIsPickedAgainShowsOnThePage) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheDemoLine());
    const Memories before = SavedMemories();
    ASSERT_TRUE(PickMouse(vx4Tile_, "Zel VX4"));
    EXPECT_TRUE(OneReaderByTheLog()) << ProgramFile("TestLog.txt");
    const auto pageShows = [&](int level, const std::string& value) {
        return WaitFor([&](const UiTree& t) {
            const UiWindow* main = t.Window(kBrislingMain);
            const UiControl* box = main ? main->Find("chk_MouseAdv_SelDPI" + std::to_string(level)) : nullptr;
            const UiControl* shown = main ? main->Find("lab_MouseAdv_DpiSliderValue") : nullptr;
            return box && box->selected == true && shown && shown->text == value;
        });
    };
    const auto performance = [&] {
        return Click("opt_mouse_adv") &&
               WaitFor([&] { return Control("lab_MouseAdv_DpiSliderValue").has_value(); });
    };
    ASSERT_TRUE(performance());
    // Button 3 (no DPI key) reports level 3, then level 1: both show.
    ASSERT_TRUE(Report("DEMO-VX4", 0xF4, 0x83));
    ASSERT_TRUE(pageShows(3, "2400"));
    ASSERT_TRUE(Report("DEMO-VX4", 0xF4, 0x81));
    ASSERT_TRUE(pageShows(1, "1200"));
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(PickMouse(vx0Tile_, "Zel VX0"));
        ASSERT_TRUE(PickMouse(vx4Tile_, "Zel VX4"));
        ASSERT_TRUE(performance());
        ASSERT_TRUE(pageShows(1, "1200")); // the level the VX4 keeps
        ASSERT_TRUE(Report("DEMO-VX4", 0xF4, 0x83));
        ASSERT_TRUE(pageShows(3, "2400")) << "the first report after the VX4 was picked again was lost";
        ASSERT_TRUE(OneReaderByTheLog()) << ProgramFile("TestLog.txt");
    }
    Screenshot("device-level-after-picked-again.png");
    // The level was no DPI key's: the VX4 keeps its saved level.
    EXPECT_EQ(SavedConfig("DemoMouseV4")["mouseadv"]["cruseldpi"], 1);
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(SavedMemories(), before);
}

// The first press after VX0 -> VX4 -> VX0 plays the macro bound and applied
// on the VX0 (it played nothing in about half the rounds: a reader of the
// earlier selection took the press and ended).
TEST_F(DeviceEventsJourney, JourneyFirstPressAfterTheMouseIsPickedAgainPlaysItsMacro) {
    DesktopKeys desktop;
    ASSERT_TRUE(desktop.Ok()) << "no XInput 2 on the display";
    ASSERT_NO_FATAL_FAILURE(StartOnTheDemoLine());
    ASSERT_TRUE(PickMouse(vx0Tile_, "Zel VX0"));
    ASSERT_NO_FATAL_FAILURE(BindCopyOnThePage());
    ASSERT_TRUE(Click("btn_Mouse_Apply"));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        return !t.Shown("popApplyProgress") &&
               SavedConfig("DemoMouseV0")["mousekey"]["btn_MouseKey_Click3"][0] == 50;
    }));
    const Memories before = SavedMemories();
    const std::vector<std::string> copy = {"Control_L+", "c+", "c-", "Control_L-"};
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(PickMouse(vx4Tile_, "Zel VX4"));
        ASSERT_TRUE(PickMouse(vx0Tile_, "Zel VX0"));
        const std::size_t from = desktop.Mark();
        ASSERT_TRUE(ClickButtonThree("DEMO-VX0"));
        ASSERT_TRUE(WaitFor([&] { return desktop.Since(from) == copy; }))
            << testing::PrintToString(desktop.Since(from));
        ASSERT_TRUE(OneReaderByTheLog()) << ProgramFile("TestLog.txt");
    }
    EXPECT_TRUE(Reports("DEMO-VX0", "15").empty()); // played on the desktop, not through the mouse
    EXPECT_TRUE(PlayerReports("DEMO-VX4").empty());
    Screenshot("device-macro-after-picked-again.png");
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(SavedMemories(), before); // picking and playing write nothing to the mice
}

} // namespace
