// Wrenfold's console (the shared lighting) as a person first sees it: the
// device row shows each kind of device of the demo line, each picture a
// layer of the whole row; and "Apply to all" writes each device of the line
// with its own registers, whatever device it follows.
#include "journeys/JourneyTestNames.h"
#include "journeys/SimInputClient.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The register bytes a device was given, by address, from the feature
// reports it took: each staged byte [07 18 03 i low high value n] lands at
// the run's address (low, high) + i; the last one given wins.
std::map<int, int> RegisterWrites(const std::vector<std::string>& reports) {
    std::map<int, int> written;
    for (const journey::StagedByte& byte : journey::StagedBytes(reports))
        written[byte.address] = byte.value;
    return written;
}

TEST_F(Journey, WrenfoldsConsoleLaysEachKindsPictureOnTheDeviceRow) {
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        const UiWindow* main = t.Window(MainClass());
        return main && main->Find("btn_PublicLed_DevShow") && main->Find("showDev");
    })) << "no device row on the console";
    const UiTree tree = Tree();
    const UiWindow* main = tree.Window(MainClass());
    const UiControl* row = main->Find("btn_PublicLed_DevShow");
    ASSERT_FALSE(row->rect.Empty());
    int pictures = 0;
    for (const UiControl& c : main->controls) {
        if (c.name != "showDev" || !c.visible)
            continue;
        ++pictures;
        EXPECT_EQ(c.rect.left, row->rect.left) << c.tooltip;
        EXPECT_EQ(c.rect.top, row->rect.top) << c.tooltip;
        EXPECT_EQ(c.rect.right, row->rect.right) << c.tooltip;
        EXPECT_EQ(c.rect.bottom, row->rect.bottom) << c.tooltip;
    }
    EXPECT_EQ(pictures, 3); // mouse, keyboard and pad
    Screenshot("console-device-row.png");
    EXPECT_EQ(Stop(), 0);
}

// "Apply to all" in the console's "Constant" with a colour of its own
// chosen (the mice's mode code 2: each mouse copies the chosen colour into
// the DPI slot it reports as its current one), after the VX4 was applied
// (it then reports slot 1; the VX2C and VX0, never written, slot 0): each
// mouse's DPI levels take the chosen colour in its own slot only, not also
// in the slot of the mouse before it; the pad after the keyboard gets the pad's words (high nibble
// 15 at 288, 290 and 292), not the keyboard's.
TEST_F(Journey, ApplyToAllWritesEachDeviceWithItsOwnRegisters) {
    nlohmann::json scheme = ReadJson(fs::path(SOURCE_ROOT) / "res/Home/LightShow/PublicLedconfig.json");
    ASSERT_TRUE(scheme.is_object());
    const unsigned colours[7] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                 0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFFFFu};
    for (int i = 0; i < 7; ++i)
        scheme["PublicLedconfig"]["PublicLed"]["ctrl_PublicLed_Col" + std::to_string(i)] = {1, colours[i]};
    scheme["PublicLedconfig"]["PublicLed"]["curselmode"] = 1; // "Constant"
    scheme["PublicLedconfig"]["PublicLed"]["colsel_"] = 2;    // blue: levels 15, 15, 0
    WriteProgramFile("res/Home/LightShow/PublicLedconfig.json", scheme.dump(4));
    const fs::path socket = SimInputSocket();
    SetEnv("HID_SIM_INPUT", socket.string());
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));

    std::string vx4;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) { return !(vx4 = t.TileOf(MainClass(), "VX4")).empty(); }));
    ASSERT_TRUE(Click(vx4));
    ASSERT_TRUE(WaitFor([&] {
        const auto apply = Control("btn_Mouse_Apply");
        return apply && apply->enabled;
    }));
    ASSERT_TRUE(Click("btn_Mouse_Apply"));
    ASSERT_TRUE(
        WaitFor([&](const UiTree& t) { return !t.Shown("popApplyProgress") && SavedMemory(kMouse); }));
    ASSERT_EQ((*SavedMemory(kMouse))[24] & 7, 1) << "the VX4's current DPI slot";

    ASSERT_TRUE(Click("btn_console"));
    ASSERT_TRUE(WaitFor([&] { return Control("btn_PublicLed_Apply").has_value(); }));
    ASSERT_TRUE(WaitFor([&] {
        const auto constant = Control("opt_PublicLed_Mode1");
        return constant && constant->selected.value_or(false);
    })) << "the console does not show \"Constant\"";
    journey::SimInput input(socket);
    ASSERT_TRUE(input.Connected());
    ASSERT_TRUE(Click("btn_PublicLed_Apply"));
    std::map<std::string, std::map<int, int>> written;
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        for (const char* serial : {"DEMO-VX4", "DEMO-VX2C", "DEMO-VX0", "DEMO-MAT1"})
            written[serial] = RegisterWrites(input.Reports(serial));
        return t.answered && !t.Shown("MsgWnd") && written["DEMO-MAT1"].count(306) &&
               written["DEMO-VX0"].count(49);
    })) << "the devices were not written";
    Screenshot("console-apply-to-all-constant.png");

    // Bytes 32 to 49: the scheme's level k (high nibble) and the DPI level
    // (low): the scheme's own, or blue's in the mouse's current slot.
    const int blue[3] = {15, 15, 0};
    for (const auto& [serial, slot] :
         std::map<std::string, int>{{"DEMO-VX4", 1}, {"DEMO-VX2C", 0}, {"DEMO-VX0", 0}}) {
        const std::map<int, int>& bytes = written[serial];
        for (int k = 0; k < 18; ++k) {
            ASSERT_TRUE(bytes.count(32 + k)) << serial << " byte " << 32 + k;
            const int value = bytes.at(32 + k);
            const int expected = k / 3 == slot ? blue[k % 3] : value >> 4;
            EXPECT_EQ(value & 15, expected) << serial << ": DPI slot " << k / 3 << ", channel " << k % 3;
        }
    }
    for (const int address : {288, 290, 292}) {
        ASSERT_TRUE(written["DEMO-MAT1"].count(address)) << address;
        EXPECT_EQ(written["DEMO-MAT1"].at(address) >> 4, 15) << "the pad's word at " << address;
    }
    EXPECT_EQ(Stop(), 0) << Stderr();
}

} // namespace
