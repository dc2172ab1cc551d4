// The shared-lighting page in the lighting host on the headless host with a
// sim mouse, keyboard and pad: the synchronisation period and its floor,
// Apply into every device's registers and live frames, the timer's ticks
// and their pause during an apply, Cancel, the lighting switch, and the
// device pictures.
#include "LightingPageHost.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "multidevice/ui/SyncPeriod.h"

namespace lightingtest {
namespace {

// ---- the period ----

struct PeriodCase {
    const char* what;
    int mode, speed, ledNum, colours;
    unsigned period;
};

class SyncPeriodTable : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(SyncPeriodTable, FollowsTheEffectsCycle) {
    const PeriodCase& c = GetParam();
    PublicLedConfigData settings;
    settings.frequencyvalue = c.speed;
    settings.led_num = c.ledNum;
    for (int i = 0; i < kPublicLedColourSlots; ++i)
        settings.colours[static_cast<std::size_t>(i)].enable = i < c.colours ? 1 : 0;
    EXPECT_EQ(SyncPeriodMs(settings, c.mode), c.period) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SyncPeriodTable,
    ::testing::Values(PeriodCase{"three colours, mode 0, speed 2", 0, 2, 12, 3, 5 * 3 * 4232},
                      PeriodCase{"mode 2, 12 LEDs, speed 6, two colours", 2, 6, 12, 2, 5088},
                      PeriodCase{"mode 3 as mode 2", 3, 6, 12, 2, 5088},
                      PeriodCase{"mode 4, 16 LEDs, speed 5, two colours", 4, 5, 16, 2, 3392},
                      PeriodCase{"mode 4, 3 LEDs", 4, 6, 3, 2, 1272},
                      PeriodCase{"mode 5 counts six colours", 5, 2, 12, 1, 5 * 6 * 4232},
                      PeriodCase{"mode 1 with one colour: no timer", 1, 2, 12, 1, 0},
                      PeriodCase{"top speed: the floor", 0, 7, 12, 3, kSharedLightingMinPeriodMs},
                      PeriodCase{"no effect length: the floor", 2, 2, 0, 3, kSharedLightingMinPeriodMs},
                      PeriodCase{"a short cycle: the floor", 2, 6, 1, 2, kSharedLightingMinPeriodMs}));

// ---- the page ----

class PublicLedPageTest : public LightingPageTest {
protected:
    fs::path LightShow() { return dir.path() / "res" / "Home" / "LightShow"; }
    nlohmann::json ReadJson(const fs::path& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    }
    void EditConfig(const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json document = ReadJson(LightShow() / "PublicLedconfig.json");
        edit(document["PublicLedconfig"]["PublicLed"]);
        std::ofstream(LightShow() / "PublicLedconfig.json", std::ios::trunc) << document.dump(4);
    }
    // Sets the enable flags of the colour slots in the file.
    void EnableColours(int count) {
        EditConfig([count](nlohmann::json& led) {
            for (int i = 0; i < 7; ++i)
                led["ctrl_PublicLed_Col" + std::to_string(i)][0] = i < count ? 1 : 0;
        });
    }
    PublicLedUI& Page() { return window->publicLed; }
    void OpenAll() {
        AddDevices({DemoMouse(), DemoKeyboard(), DemoPad()});
        ASSERT_NE(Open(), nullptr);
    }
    std::size_t Reports(std::size_t device) { return sim->SetReports(ids[device]).size(); }
    // The last set report of a device as text.
    std::string LastReport(std::size_t device) {
        const auto reports = sim->SetReports(ids[device]);
        return reports.empty() ? std::string() : hid::sim::ToHex(reports.back().bytes);
    }
};

TEST_F(PublicLedPageTest, ApplyWritesEveryDeviceAndKeepsThemInStep) {
    EnableColours(3);
    OpenAll();
    const hid::Handle selected = devices_[2].hDevWr;
    g_hDevWr = selected;
    Click(L"opt_PublicLed_Mode2");
    SetSlider(L"slider_PublicLed_SpeedVal", 6);
    Click(L"btn_PublicLed_Apply");

    // Registers: the enable mask (three colours) in each device's image.
    EXPECT_EQ(Memory(0, 29, 1)[0], 0x80 + 0x07) << "mouse";
    EXPECT_EQ(Memory(1, 256 + 26, 1)[0], 0x80 + 0x07) << "keyboard at its base 256";
    EXPECT_EQ(Memory(2, 306, 1)[0], 0x80 + 0x07) << "pad";
    EXPECT_EQ(Memory(2, 305, 1)[0] & 0x0F, 8) << "flow on the pad";
    // Live frames end each device's part.
    EXPECT_EQ(LastReport(0).substr(0, 5), "07 13");
    EXPECT_EQ(LastReport(1).substr(0, 8), "07 21 50");
    EXPECT_EQ(LastReport(2).substr(0, 8), "07 21 50");
    // The selected device's handle is as it was.
    EXPECT_EQ(g_hDevWr.load(), selected);
    // Saved, and the timer runs with the mode's period.
    PublicLedConfigData saved;
    saved.ReadPublicLedConfig(ReadJson(LightShow() / "PublicLedconfig.json"));
    EXPECT_EQ(saved.curselmode, 2);
    EXPECT_EQ(saved.frequencyvalue, 6);
    EXPECT_EQ(Page().TimerPeriod(), SyncPeriodMs(saved, 2));

    // Each tick sends the live frames again, registers no more.
    const std::size_t before = Reports(2);
    const auto registers = Memory(2, 281, 26);
    host->AdvanceTime(Page().TimerPeriod());
    EXPECT_EQ(window->syncs, 1);
    EXPECT_EQ(Reports(2), before + 3);
    EXPECT_EQ(Memory(2, 281, 26), registers);
    EXPECT_EQ(g_hDevWr.load(), selected);
}

TEST_F(PublicLedPageTest, OneStillColourNeedsNoTimer) {
    EnableColours(3);
    OpenAll();
    Click(L"btn_PublicLed_Apply");
    ASSERT_GT(Page().TimerPeriod(), 0u);
    // Mode 1 with one colour: saved and sent, and the timer stops.
    Click(L"opt_PublicLed_Mode1");
    Click(L"chk_PublicLed_ColEn0");
    Click(L"chk_PublicLed_ColEn1");
    const std::size_t before = Reports(1);
    Click(L"btn_PublicLed_Apply");
    EXPECT_EQ(Page().TimerPeriod(), 0u);
    EXPECT_GT(Reports(1), before);
    PublicLedConfigData saved;
    saved.ReadPublicLedConfig(ReadJson(LightShow() / "PublicLedconfig.json"));
    EXPECT_EQ(saved.curselmode, 1);
    EXPECT_EQ(saved.colours[0].enable + saved.colours[1].enable + saved.colours[2].enable, 1);
    host->AdvanceTime(200000);
    EXPECT_EQ(window->syncs, 0);
}

TEST_F(PublicLedPageTest, ModeFiveWithOneColourStillSynchronises) {
    EnableColours(1);
    OpenAll();
    Click(L"opt_PublicLed_Mode5");
    Click(L"btn_PublicLed_Apply");
    EXPECT_EQ(Page().TimerPeriod(), SyncPeriodMs(Page().Settings(), 5));
    EXPECT_GT(Page().TimerPeriod(), 0u);
}

TEST_F(PublicLedPageTest, NoSynchronisationWhileAnApplyRuns) {
    EnableColours(3);
    OpenAll();
    Click(L"btn_PublicLed_Apply");
    const auto registers = Memory(2, 281, 26);
    std::size_t before = Reports(2);
    {
        SharedLightingPause pause;
        // The device's lighting switch asks for a register write meanwhile.
        TNotifyUI msg;
        msg.sType = L"ledSwitchSync";
        Page().Notify(msg);
        host->AdvanceTime(Page().TimerPeriod());
        EXPECT_EQ(window->syncs, 1);
        EXPECT_EQ(Reports(2), before);
    }
    // The next tick makes up for the skipped register write.
    host->AdvanceTime(Page().TimerPeriod());
    EXPECT_GT(Reports(2), before + 3);
    EXPECT_NE(Memory(2, 281, 26), registers);
    before = Reports(2);
    host->AdvanceTime(Page().TimerPeriod());
    EXPECT_EQ(Reports(2), before + 3);
}

TEST_F(PublicLedPageTest, CancelShowsTheFactorySchemeThatApplySaves) {
    EditConfig([](nlohmann::json& led) {
        led["curselmode"] = 6;
        led["brightnessvalue"] = 7;
    });
    OpenAll();
    ASSERT_EQ(Page().Settings().curselmode, 6);
    Click(L"btn_PublicLed_Cancel");
    PublicLedConfigData factory;
    factory.ReadPublicLedConfig(ReadJson(LightShow() / "ResetPublicLedconfig.json"));
    EXPECT_EQ(Page().Settings().curselmode, factory.curselmode);
    EXPECT_TRUE(Selected(L"opt_PublicLed_Mode" + std::to_wstring(factory.curselmode)));
    // Nothing saved until Apply.
    EXPECT_EQ(ReadJson(LightShow() / "PublicLedconfig.json")["PublicLedconfig"]["PublicLed"]["curselmode"],
              6);
    Click(L"btn_PublicLed_Apply");
    PublicLedConfigData saved;
    saved.ReadPublicLedConfig(ReadJson(LightShow() / "PublicLedconfig.json"));
    EXPECT_EQ(saved.curselmode, factory.curselmode);
    EXPECT_EQ(saved.brightnessvalue, factory.brightnessvalue);
    EXPECT_EQ(saved.colours, factory.colours);
}

TEST_F(PublicLedPageTest, TheLightingSwitchWrapsToTheFirstMode) {
    EditConfig([](nlohmann::json& led) { led["curselmode"] = 7; });
    EnableColours(2);
    OpenAll();
    TNotifyUI msg;
    msg.sType = L"ledSwitchSync";
    Page().Notify(msg);
    EXPECT_EQ(Page().Settings().curselmode, 0);
    EXPECT_TRUE(Selected(L"opt_PublicLed_Mode0"));
    EXPECT_EQ(Page().TimerPeriod(), SyncPeriodMs(Page().Settings(), 0));
    EXPECT_EQ(Memory(2, 305, 1)[0] & 0x0F, 1) << "breathing on the pad";
}

TEST_F(PublicLedPageTest, LoadingKeepsTheStoredDirection) {
    EditConfig([](nlohmann::json& led) {
        led["curselmode"] = 2;
        led["directionsel"] = 2;
    });
    OpenAll();
    EXPECT_EQ(Page().Settings().directionsel, 2);
    EXPECT_TRUE(Selected(L"opt_PublicLed_TwowayVal"));
    Click(L"opt_PublicLed_Mode3");
    EXPECT_EQ(Page().Settings().directionsel, 0);
}

TEST_F(PublicLedPageTest, EachModeShowsItsOwnControls) {
    // Per mode: the colour text, the colour buttons with their enable boxes,
    // the choice options, brightness, speed, direction (text, backward,
    // positive) and the two-way option; symmetry is never shown.
    struct Case {
        int mode;
        bool colourText, colours, choices, brightness, speed, direction, twoway;
    };
    const Case cases[] = {
        {0, true, true, false, true, true, false, false},
        {1, true, true, true, true, false, false, false},
        {2, true, true, false, true, true, true, true},
        {3, true, true, false, true, true, true, true},
        {4, true, true, false, true, true, true, true},
        {5, false, false, false, true, true, false, false},
        {6, false, false, false, true, true, true, false},
        {7, false, false, false, false, false, false, false},
    };
    OpenAll();
    const auto shown = [&](const std::wstring& name) {
        CControlUI* control = Control(name);
        EXPECT_NE(control, nullptr) << name;
        return control && control->IsVisible();
    };
    const auto expectAll = [&](std::vector<std::wstring> names, bool visible, int mode) {
        for (const std::wstring& name : names)
            EXPECT_EQ(shown(name), visible) << "mode " << mode << ": " << name;
    };
    // Every mode after every other one, so nothing is left from the one before.
    for (const Case& from : cases) {
        for (const Case& c : cases) {
            Click(L"opt_PublicLed_Mode" + std::to_wstring(from.mode));
            Click(L"opt_PublicLed_Mode" + std::to_wstring(c.mode));
            ASSERT_EQ(Page().Settings().curselmode, c.mode);
            expectAll({L"label_PublicLed_ColText"}, c.colourText, c.mode);
            for (int i = 0; i < 7; ++i) {
                const std::wstring n = std::to_wstring(i);
                expectAll({L"btn_PublicLed_ColVal" + n, L"chk_PublicLed_ColEn" + n}, c.colours, c.mode);
                expectAll({L"opt_PublicLed_ColSel" + n}, c.choices, c.mode);
            }
            expectAll({L"label_PublicLed_BrightText", L"slider_PublicLed_BrightVal",
                       L"label_PublicLed_BrightValText"},
                      c.brightness, c.mode);
            expectAll(
                {L"label_PublicLed_SpeedText", L"slider_PublicLed_SpeedVal", L"label_PublicLed_SpeedValText"},
                c.speed, c.mode);
            expectAll(
                {L"label_PublicLed_DirtectText", L"opt_PublicLed_BackwardVal", L"opt_PublicLed_PositiveVal"},
                c.direction, c.mode);
            expectAll({L"opt_PublicLed_TwowayVal"}, c.twoway, c.mode);
            expectAll({L"label_PublicLed_SymmeText", L"Chk_PublicLed_SymnetryVal"}, false, c.mode);
        }
    }
}

TEST_F(PublicLedPageTest, DevicePicturesFollowPresence) {
    OpenAll();
    Page().ShowDevices(
        {{L"Mouse", true, 255}, {L"Keyboard", false, 256}, {L"Pad", false, -1}, {L"../x", true, 1}});
    auto* row = static_cast<CContainerUI*>(Control(L"btn_PublicLed_DevShow"));
    ASSERT_EQ(row->GetCount(), 3);
    EXPECT_EQ(row->GetItemAt(0)->GetBkImage().str(), L"Home/LightShow/Mouse_1.png");
    EXPECT_EQ(row->GetItemAt(1)->GetBkImage().str(), L"Home/LightShow/Keyboard_2.png");
    EXPECT_EQ(row->GetItemAt(2)->GetBkImage().str(), L"Home/LightShow/Pad_NULL.png");
}

} // namespace
} // namespace lightingtest
