// The device on the screen is the device written: whatever brought a page
// to the front (the start, a click on a tile), Apply writes that device and
// no other; the shared lighting writes a keyboard's lighting where its
// register base puts it.
#include "journeys/JourneyTestNames.h"

#include <algorithm>
#include <map>
#include <string>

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
    // The synchronisation runs on the UI thread: once the program answers
    // again it is done.
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.answered && !t.Shown("MsgWnd"); }));
    EXPECT_EQ(Stop(), 0) << Stderr();

    const Memories after = SavedMemories();
    for (const std::size_t address : ChangedAddresses("DEMO-LT1", afterKeyboard, after)) {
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

} // namespace
