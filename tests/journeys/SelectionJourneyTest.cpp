// The device on the screen is the device written: whatever brought a page
// to the front (the start, a click on a tile), Apply writes that device and
// no other, with that device's settings and nothing kept from the device
// shown before; the shared lighting writes a keyboard's lighting where its
// register base puts it.
#include "journeys/JourneyTestNames.h"
#include "journeys/SimInputClient.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The demo line's serials by the name a page shows.
const std::map<std::string, std::string> kSerialOf = {
    {"Zel VX4", "DEMO-VX4"}, {"Zel VX2 Classic", "DEMO-VX2C"}, {"Zel VX2 Pro", "DEMO-VX2P"},
    {"Zel VX0", "DEMO-VX0"}, {"Zel LT1", "DEMO-LT1"},          {"Zel MAT1", "DEMO-MAT1"},
};

class SelectionJourney : public Journey {
protected:
    // The name the mouse page shows once it can be applied.
    std::string ShownMouse() {
        std::string shown;
        EXPECT_TRUE(WaitFor([&](const UiTree& t) {
            const journey::UiWindow* main = t.Window(MainClass());
            const journey::UiControl* apply = main ? main->Find("btn_Mouse_Apply") : nullptr;
            const journey::UiControl* name = main ? main->Find("lab_mouse_name") : nullptr;
            if (!apply || !apply->enabled || !name || !kSerialOf.count(name->text))
                return false;
            shown = name->text;
            return true;
        })) << "no mouse page";
        return shown;
    }
    // Apply, then wait until the progress window is gone and the device
    // saved something new.
    void ApplyAndWaitForSave(const std::string& applyButton, const std::string& serial) {
        const auto before = SavedMemory(serial);
        ASSERT_TRUE(Click(applyButton));
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            return !t.Shown("popApplyProgress") && !t.Shown("MsgWnd") && SavedMemory(serial) != before;
        })) << serial
            << " did not save\n"
            << Stderr();
    }
    // The index in the device list that a tile stands for.
    static std::string IndexOfTile(const std::string& tile) {
        return tile.substr(std::string("btn_display").size());
    }
};

// Fault 1 and 3: a fresh start shows one mouse's page with its tile in the
// bar; Apply without a click writes that mouse only, and Brisling's bar
// holds only the mice it configures.
TEST_F(SelectionJourney, BrislingsFirstApplyWithoutAClickWritesTheMouseShown) {
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    const Memories before = SavedMemories();
    const std::string shown = ShownMouse();
    ASSERT_FALSE(shown.empty());
    const UiTree tree = Tree();
    const auto tiles = tree.Tiles(MainClass());
    EXPECT_EQ(tiles.size(), 4u) << "the four demo mice, no keyboard or pad";
    for (const auto& [name, tip] : tiles)
        EXPECT_TRUE(tip.rfind("Zel VX", 0) == 0) << name << " " << tip;
    const std::string tile = tree.TileOf(MainClass(), shown);
    ASSERT_FALSE(tile.empty()) << "the shown mouse has no tile";

    const std::string serial = kSerialOf.at(shown);
    ASSERT_NO_FATAL_FAILURE(ApplyAndWaitForSave("btn_Mouse_Apply", serial));
    ExpectOnlyChanged(before, SavedMemories(), serial);
    EXPECT_EQ(IniValue("res/Set.ini", "Device", "curDeviceID"), IndexOfTile(tile));
    Screenshot("journey-selection-first-apply.png");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// Fault 2: after a click on another mouse, the page, the remembered device
// and the write all follow the click; the mouse applied before keeps every
// byte.
TEST_F(SelectionJourney, BrislingWritesTheSecondMouseClickedAndLeavesTheFirst) {
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    ASSERT_FALSE(ShownMouse().empty());
    std::string vx4, vx2p;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        vx4 = t.TileOf(MainClass(), "Zel VX4");
        vx2p = t.TileOf(MainClass(), "Zel VX2 Pro");
        return !vx4.empty() && !vx2p.empty();
    }));
    ASSERT_TRUE(Click(vx4));
    ASSERT_TRUE(WaitFor([&] { return ShownMouse() == "Zel VX4"; }));
    ASSERT_NO_FATAL_FAILURE(ApplyAndWaitForSave("btn_Mouse_Apply", "DEMO-VX4"));
    const Memories afterFirst = SavedMemories();

    ASSERT_TRUE(Click(vx2p));
    ASSERT_TRUE(WaitFor([&] { return ShownMouse() == "Zel VX2 Pro"; }));
    EXPECT_EQ(IniValue("res/Set.ini", "Device", "curDeviceID"), IndexOfTile(vx2p));
    ASSERT_TRUE(Click("opt_mouse_adv"));
    ASSERT_TRUE(WaitFor([&] { return Control("opt_MouseAdv_Rate1").has_value(); }));
    ASSERT_TRUE(Click("opt_MouseAdv_Rate1"));
    ASSERT_TRUE(Click("btn_Mouse_Apply"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("popApplyProgress"); }));
    EXPECT_FALSE(Tree().Shown("MsgWnd")) << "the apply failed";
    // Nothing of the second apply reached the first mouse (nor anything but
    // the mouse shown).
    ExpectOnlyChanged(afterFirst, SavedMemories(), "DEMO-VX2P");
    EXPECT_EQ(IniValue("res/Set.ini", "Device", "curDeviceID"), IndexOfTile(vx2p));
    Screenshot("journey-selection-second-mouse.png");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

// An older mouse shown after the VX4 was applied gets the key functions of
// its own settings only: the key map it takes has its last button's new
// function, and no function in the slots past its buttons (they carried the
// VX4's Prev, Copy and DPI- buttons: 11, 1F and 1F).
struct OlderMouse {
    const char* shown; // the name its page shows
    const char* serial;
    int buttons;
    // The function given to its last button: the key panel's page, the
    // list row, the text the button then shows, and the code the mouse's
    // generation takes for it.
    const char* page;
    const char* row;
    const char* showName;
    int code;
};

void PrintTo(const OlderMouse& mouse, std::ostream* os) {
    *os << mouse.serial;
}

class OlderMouseAfterVx4Journey : public SelectionJourney,
                                  public ::testing::WithParamInterface<OlderMouse> {};

TEST_P(OlderMouseAfterVx4Journey, TheOlderMouseTakesNoKeyFunctionOfTheVx4) {
    const OlderMouse mouse = GetParam();
    const fs::path socket = SimInputSocket();
    SetEnv("HID_SIM_INPUT", socket.string());
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    ASSERT_FALSE(ShownMouse().empty());
    std::string vx4, older;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        vx4 = t.TileOf(MainClass(), "Zel VX4");
        older = t.TileOf(MainClass(), mouse.shown);
        return !vx4.empty() && !older.empty();
    }));
    ASSERT_TRUE(Click(vx4));
    ASSERT_TRUE(WaitFor([&] { return ShownMouse() == "Zel VX4"; }));
    ASSERT_NO_FATAL_FAILURE(ApplyAndWaitForSave("btn_Mouse_Apply", "DEMO-VX4"));

    // The older mouse's last button -> the function's page and row, the
    // panel's Apply, Apply.
    ASSERT_TRUE(Click(older));
    ASSERT_TRUE(WaitFor([&] { return ShownMouse() == mouse.shown; }));
    const std::string key = "btn_MouseKey_Click" + std::to_string(mouse.buttons - 1);
    ASSERT_TRUE(Click(key));
    ASSERT_TRUE(WaitFor([&] { return Control(mouse.page).has_value(); })) << "no key panel";
    ASSERT_TRUE(Click(mouse.page));
    const std::optional<UiControl> row = TextRow(mouse.row);
    ASSERT_TRUE(row) << "no \"" << mouse.row << "\" in the list";
    ASSERT_TRUE(ClickAt(row->rect.CentreX(), row->rect.CentreY()));
    ASSERT_TRUE(Click("btn_MouseKey_Apply"));
    ASSERT_TRUE(WaitFor([&] {
        const auto button = Control(key);
        return button && button->text == mouse.showName;
    })) << key
        << " shows \"" << (Control(key) ? Control(key)->text : "") << "\"";
    journey::SimInput input(socket);
    ASSERT_TRUE(input.Connected());
    const std::size_t sentBefore = input.Reports(mouse.serial, "10").size();
    ASSERT_TRUE(Click("btn_Mouse_Apply"));
    std::vector<std::string> keys;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        keys = input.Reports(mouse.serial, "10");
        return !t.Shown("popApplyProgress") && keys.size() >= sentBefore + 14;
    })) << testing::PrintToString(input.Reports(mouse.serial));
    Screenshot(std::string("journey-older-mouse-after-vx4-") + mouse.serial + ".png");
    EXPECT_FALSE(Tree().Shown("MsgWnd")) << "the apply failed";

    // The last key map sent: one report for each of the 14 slots.
    const std::vector<std::string> sent(keys.end() - 14, keys.end());
    auto report = [](int slot, int code) {
        char text[32];
        std::snprintf(text, sizeof text, "07 10 %02X %02X 00 00 00 00", slot, code);
        return std::string(text);
    };
    EXPECT_EQ(sent[mouse.buttons - 1], report(mouse.buttons, mouse.code)) << mouse.row;
    for (int slot = mouse.buttons + 1; slot <= 14; ++slot)
        EXPECT_EQ(sent[slot - 1], report(slot, 0)) << "slot " << slot << " past the mouse's buttons";
    EXPECT_EQ(Stop(), 0) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(DemoLine, OlderMouseAfterVx4Journey,
                         ::testing::Values(OlderMouse{"Zel VX0", "DEMO-VX0", 5, "opt_MouseKey_Media",
                                                      "Previous Track", "Prev", 0x11},
                                           OlderMouse{"Zel VX2 Classic", "DEMO-VX2C", 6, "opt_MouseKey_DPI",
                                                      "DPI Up", "DPI+", 0x0B},
                                           OlderMouse{"Zel VX2 Pro", "DEMO-VX2P", 7, "opt_MouseKey_Led",
                                                      "Lighting Switch", "Light Sw", 0x10}),
                         [](const ::testing::TestParamInfo<OlderMouse>& info) {
                             return std::string(info.param.serial).substr(5);
                         });

// Fault 4: after the keyboard's own apply, "Apply to all" of the shared
// lighting leaves every byte of the keyboard outside its lighting (base + 1
// .. base + 26) and its name as it was, at either register base.
class SharedLightingJourney : public Journey, public ::testing::WithParamInterface<int> {};

TEST_P(SharedLightingJourney, ApplyToAllWritesOnlyTheKeyboardsLighting) {
    const int base = GetParam();
    UseDevices(R"({"devices": [
        {"pid": "1441", "product": "Zel_Qor-VX4", "kind": "mouse", "generation": 4, "serial": "DEMO-VX4"},
        {"pid": "2351", "product": "Zel_Qor-LT1", "kind": "keyboard", "reportWord": )" +
               std::to_string(base) + R"(, "generation": 4, "serial": "DEMO-LT1"},
        {"pid": "3031", "product": "Zel_Qor-MAT1", "kind": "pad", "reportWord": 1, "generation": 4,
         "serial": "DEMO-MAT1"}]})");
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    std::string tile;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) { return !(tile = t.TileOf(MainClass(), "Zel LT1")).empty(); }));
    ASSERT_TRUE(Click(tile));
    ASSERT_TRUE(WaitFor([&] { return Control("btn_KB_apply").has_value(); })) << "no keyboard page";
    const auto beforeKeyboard = SavedMemory("DEMO-LT1");
    ASSERT_TRUE(Click("btn_KB_apply"));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        return !t.Shown("popApplyProgress") && SavedMemory("DEMO-LT1") != beforeKeyboard;
    })) << "the keyboard did not save\n"
        << Stderr();
    const Memories afterKeyboard = SavedMemories();

    ASSERT_TRUE(Click("btn_console"));
    ASSERT_TRUE(WaitFor([&] { return Control("btn_PublicLed_Apply").has_value(); }));
    ASSERT_TRUE(Click("btn_PublicLed_Apply"));
    // The devices are written on the page's worker while the progress
    // window shows: once it has gone, every device has taken its part.
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.answered && !t.Shown("popApplyProgress"); }));
    EXPECT_FALSE(Tree().Shown("MsgWnd")) << "the apply failed";
    EXPECT_EQ(Stop(), 0) << Stderr();

    const Memories after = SavedMemories();
    const std::vector<std::size_t> changed = ChangedAddresses("DEMO-LT1", afterKeyboard, after);
    EXPECT_FALSE(changed.empty()) << "the keyboard did not take the shared lighting";
    for (const std::size_t address : changed) {
        const bool lighting =
            address >= static_cast<std::size_t>(base + 1) && address <= static_cast<std::size_t>(base + 26);
        const bool name = address >= 224 && address < 256;
        EXPECT_TRUE(lighting || name) << "address " << address << " changed at base " << base;
    }
    const auto keyboard = after.at("DEMO-LT1");
    ASSERT_TRUE(keyboard);
    // The shared image's fixed bytes stand at the keyboard's own place.
    EXPECT_EQ((*keyboard)[static_cast<std::size_t>(base + 15)], 0x80);
    EXPECT_NE((*keyboard)[static_cast<std::size_t>(base + 26)] & 0x80, 0);
}

INSTANTIATE_TEST_SUITE_P(KeyboardBase, SharedLightingJourney, ::testing::Values(256, 280),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "RegisterBase" + std::to_string(info.param);
                         });

// Each tile stands for one device, and both programs find it alike: the
// classic and the newer VX2 share ids and product string and differ by
// generation. Each mouse tile's Apply reaches its own mouse and no other
// device; a mouse that is not connected has no tile, whatever shares its
// ids.
struct TileCase {
    Program program;
    const char* missing; // the serial left out of the devices file ("": none)
};

void PrintTo(const TileCase& c, std::ostream* os) {
    *os << (c.program == Program::Wrenfold ? "Wrenfold" : "Brisling") << (*c.missing ? " without " : "")
        << c.missing;
}

// The demo line's devices file without one device.
std::string DemoLineWithout(const std::string& serial) {
    nlohmann::json devices = ReadJson(fs::path(SOURCE_ROOT) / "res/sim-devices.json");
    auto& list = devices["devices"];
    for (auto it = list.begin(); it != list.end();)
        it = (*it)["serial"] == serial ? list.erase(it) : it + 1;
    return devices.dump();
}

class EachTileJourney : public SelectionJourney, public ::testing::WithParamInterface<TileCase> {};

TEST_P(EachTileJourney, EachMouseTilesApplyReachesItsOwnMouseAlone) {
    const TileCase param = GetParam();
    if (*param.missing)
        UseDevices(DemoLineWithout(param.missing));
    const fs::path socket = SimInputSocket();
    SetEnv("HID_SIM_INPUT", socket.string());
    ASSERT_NO_FATAL_FAILURE(Start(param.program));
    journey::SimInput input(socket);
    ASSERT_TRUE(input.Connected());
    ASSERT_TRUE(WaitFor([&](const UiTree& t) { return !t.TileOf(MainClass(), "Zel VX4").empty(); }));

    for (const char* mouse : {"Zel VX4", "Zel VX2 Classic", "Zel VX2 Pro", "Zel VX0"}) {
        SCOPED_TRACE(mouse);
        const std::string serial = kSerialOf.at(mouse);
        const std::string tile = Tree().TileOf(MainClass(), mouse);
        if (serial == param.missing) {
            EXPECT_EQ(tile, "") << "a tile for a mouse that is not connected";
            continue;
        }
        ASSERT_FALSE(tile.empty()) << "no tile";
        ASSERT_TRUE(Click(tile));
        ASSERT_TRUE(WaitFor([&] { return ShownMouse() == mouse; }));
        std::map<std::string, std::size_t> before;
        for (const std::string& device : DeviceSerials())
            before[device] = input.Reports(device).size();
        ASSERT_TRUE(Click("btn_Mouse_Apply"));
        ASSERT_TRUE(WaitFor([&](const UiTree& t) {
            return !t.Shown("popApplyProgress") && input.Reports(serial).size() > before[serial];
        })) << "the mouse took nothing";
        EXPECT_FALSE(Tree().Shown("MsgWnd")) << "the apply failed: " << MessageBoxText();
        for (const auto& [device, count] : before) {
            if (device == serial)
                continue;
            EXPECT_EQ(input.Reports(device).size(), count) << "the Apply reached " << device;
        }
    }
    Screenshot(std::string("journey-each-tile-") +
               (param.program == Program::Wrenfold ? "wrenfold" : "brisling") +
               (*param.missing ? std::string("-without-") + param.missing : std::string()) + ".png");
    EXPECT_EQ(Stop(), 0) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(DemoLine, EachTileJourney,
                         ::testing::Values(TileCase{Program::Brisling, ""}, TileCase{Program::Wrenfold, ""},
                                           TileCase{Program::Brisling, "DEMO-VX2C"},
                                           TileCase{Program::Wrenfold, "DEMO-VX2C"},
                                           TileCase{Program::Wrenfold, "DEMO-VX2P"}),
                         [](const ::testing::TestParamInfo<TileCase>& info) {
                             std::string name =
                                 info.param.program == Program::Wrenfold ? "Wrenfold" : "Brisling";
                             if (*info.param.missing)
                                 name += std::string("Without") + (info.param.missing + 5);
                             return name;
                         });

// "Apply to all" writes every connected device once: each mouse of the demo
// line (the classic and the newer VX2 each their own) takes each lighting
// register once.
TEST_F(SelectionJourney, WrenfoldsApplyToAllWritesEachDeviceOnce) {
    const fs::path socket = SimInputSocket();
    SetEnv("HID_SIM_INPUT", socket.string());
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    journey::SimInput input(socket);
    ASSERT_TRUE(input.Connected());
    ASSERT_TRUE(WaitFor([&] { return Control("btn_console").has_value(); }));
    ASSERT_TRUE(Click("btn_console"));
    ASSERT_TRUE(WaitFor([&] { return Control("btn_PublicLed_Apply").has_value(); }));
    ASSERT_TRUE(Click("btn_PublicLed_Apply"));
    const std::vector<std::string> serials = DeviceSerials();
    std::map<std::string, std::vector<journey::StagedByte>> staged;
    const bool written = WaitFor([&](const UiTree& t) {
        for (const std::string& serial : serials)
            staged[serial] = journey::StagedBytes(input.Reports(serial));
        return t.answered && !t.Shown("popApplyProgress") && !t.Shown("MsgWnd") &&
               std::all_of(serials.begin(), serials.end(),
                           [&](const std::string& s) { return !staged[s].empty(); });
    });
    for (const std::string& serial : serials)
        EXPECT_FALSE(staged[serial].empty()) << serial << " took no register write";
    ASSERT_TRUE(written) << "not every device was written";
    Screenshot("journey-apply-to-all-each-device-once.png");
    for (const char* mouse : {"DEMO-VX4", "DEMO-VX2C", "DEMO-VX2P", "DEMO-VX0"}) {
        std::map<int, int> times;
        for (const journey::StagedByte& byte : staged[mouse])
            ++times[byte.address];
        for (const auto& [address, count] : times)
            EXPECT_EQ(count, 1) << mouse << " took register " << address << " " << count << " times";
    }
    EXPECT_EQ(Stop(), 0) << Stderr();
}

} // namespace
