// The pad lighting page in the lighting host on the headless host with a
// sim pad: what it shows of Padconfig.json and Setup.ini, the controls each
// mode shows, the colour boxes' rule, sliders, Apply and Reset into the
// pad's register memory.
#include "LightingPageHost.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "multidevice/PadApply.h"
#include "platform/win/Profile.h"
#include "support/PadImage.h"

namespace lightingtest {
namespace {

class PadPageTest : public LightingPageTest {
protected:
    // This points into the seeded copy, so EditConfig changes what the page loads when Open runs
    // after it.
    fs::path ConfigDir() { return dir.path() / "res" / "PadDock" / "DemoPad" / "Config"; }
    nlohmann::json ReadJson(const fs::path& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    }
    // The edit receives only the Padconfig/Padled object. The file is truncated and rewritten, so
    // a shorter text leaves none of the old one behind.
    void EditConfig(const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json document = ReadJson(ConfigDir() / "Padconfig.json");
        edit(document["Padconfig"]["Padled"]);
        std::ofstream(ConfigDir() / "Padconfig.json", std::ios::trunc) << document.dump(4);
    }
    PadUI& Page() { return window->pad; }
    // The pad page over the demo pad, alone on the bus.
    void OpenPad() {
        AddDevices({DemoPad()});
        ASSERT_NE(Open("lan_en.ini", 0), nullptr);
    }
    void SelectMode(int mode) {
        auto* list = static_cast<CListUI*>(Control(L"btn_PadLed_LedMode"));
        ASSERT_NE(list, nullptr);
        // RunUntilIdle lets the page handle the selection before the test reads the settings.
        list->SelectItem(mode, true);
        host->RunUntilIdle();
    }
    // The pad's 26 lighting registers.
    std::vector<std::uint8_t> PadRegisters() {
        // Both ends of the register range are included, which is why 1 is added.
        return Memory(0, kPadImageFirst, kPadImageLast - kPadImageFirst + 1);
    }
    static std::vector<std::uint8_t> ImageOf(const PadConfigData& settings) {
        return testsupport::PadImageOf(settings);
    }
};

// The stored brightness is 9 and Setup.ini caps it at 5. The slider's value, its maximum, the
// label and the settings must all end at 5.
TEST_F(PadPageTest, BrightnessAboveTheCeilingIsHeldToIt) {
    EditConfig([](nlohmann::json& led) { led["brightnessvalue"] = 9; });
    ASSERT_TRUE(win::WritePrivateProfileString(L"Set", L"BrightMax", L"5", ConfigDir() / "Setup.ini"));
    OpenPad();
    auto* slider = static_cast<CSliderUI*>(Control(L"slider_PadLed_BrightVal"));
    EXPECT_EQ(slider->GetValue(), 5);
    EXPECT_EQ(slider->GetMaxValue(), 5);
    EXPECT_EQ(Control(L"label_PadLed_BrightValText")->GetText().str(), L"5");
    EXPECT_EQ(Page().Settings().brightnessvalue, 5);
}

// Direction 3 shows as the cover option, colsel 4 as its option, and singlecycle 0 as the
// single-colour option.
TEST_F(PadPageTest, LoadingKeepsTheStoredDirectionAndChoices) {
    EditConfig([](nlohmann::json& led) {
        led["curselmode"] = 8;
        led["directionsel"] = 3;
        led["colsel"] = 4;
        led["singlecycle"] = 0;
    });
    OpenPad();
    EXPECT_EQ(Page().Settings().directionsel, 3);
    EXPECT_TRUE(Selected(L"opt_PadLed_CoverVal"));
    EXPECT_TRUE(Selected(L"opt_PadLed_ColSel4"));
    EXPECT_TRUE(Selected(L"opt_PadLed_SigleColor"));
    EXPECT_EQ(static_cast<CListUI*>(Control(L"btn_PadLed_LedMode"))->GetCurSel(), 8);
}

// What each mode shows: colour buttons, enable boxes, brightness, speed,
// symmetry with direction, two-way, cover, the colour-type bar and the
// choice options (with the colour type "one chosen colour").
struct ModeCase {
    // Each flag says whether that group of controls is visible after the mode is picked. Modes 4
    // and 7 have no row.
    int mode;
    bool colours, enables, brightness, speed, symmetry, twoway, cover, bar, choices;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << "mode " << c.mode;
}

// Deriving from both gives each parameter the fixture's pad and helpers.
class PadModes : public PadPageTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PadModes, ShowTheirControls) {
    const ModeCase& c = GetParam();
    OpenPad();
    SelectMode(c.mode);
    EXPECT_EQ(Page().Settings().curselmode, c.mode);
    EXPECT_EQ(Visible(L"btn_PadLed_ColVal3"), c.colours);
    EXPECT_EQ(Visible(L"chk_PadLed_ColEn3"), c.enables);
    EXPECT_EQ(Visible(L"slider_PadLed_BrightVal"), c.brightness);
    EXPECT_EQ(Visible(L"label_PadLed_BrightValText"), c.brightness);
    EXPECT_EQ(Visible(L"slider_PadLed_SpeedVal"), c.speed);
    EXPECT_EQ(Visible(L"Chk_PadLed_SymnetryVal"), c.symmetry);
    EXPECT_EQ(Visible(L"label_PadLed_DirtectText"), c.symmetry);
    EXPECT_EQ(Visible(L"opt_PadLed_BackwardVal"), c.symmetry);
    EXPECT_EQ(Visible(L"opt_PadLed_PositiveVal"), c.symmetry);
    EXPECT_EQ(Visible(L"opt_PadLed_TwowayVal"), c.twoway);
    EXPECT_EQ(Visible(L"opt_PadLed_CoverVal"), c.cover);
    EXPECT_EQ(Visible(L"opt_PadLed_SigleCycleBar"), c.bar);
    EXPECT_EQ(Visible(L"opt_PadLed_ColSel0"), c.choices);
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, PadModes,
    ::testing::Values(ModeCase{0, false, false, false, false, false, false, false, false, false},
                      ModeCase{1, true, true, true, true, false, false, false, true, true},
                      ModeCase{2, true, true, true, true, false, false, false, false, true},
                      ModeCase{3, false, false, true, false, false, false, false, false, false},
                      ModeCase{5, false, false, true, true, true, false, false, false, false},
                      ModeCase{6, true, true, true, true, true, true, false, true, true},
                      ModeCase{8, true, true, true, true, true, true, true, true, true},
                      ModeCase{9, true, false, true, true, false, false, false, false, false},
                      ModeCase{10, false, false, true, true, true, false, false, false, false},
                      ModeCase{11, false, false, true, false, false, false, false, false, false}));

// Mode 8 starts with direction 2, so a reset to 0 can be told apart from the stored value.
TEST_F(PadPageTest, CyclingColoursHideTheChoiceAndANewModeStartsFromTheFirstDirection) {
    EditConfig([](nlohmann::json& led) {
        led["curselmode"] = 8;
        led["directionsel"] = 2;
    });
    OpenPad();
    Click(L"opt_PadLed_CycleColor");
    // Cycling colours sets singlecycle to 1, keeps the colour-type bar, and hides the choice
    // options.
    EXPECT_EQ(Page().Settings().singlecycle, 1);
    EXPECT_TRUE(Visible(L"opt_PadLed_SigleCycleBar"));
    EXPECT_FALSE(Visible(L"opt_PadLed_ColSel0"));
    // The colour type leaves the direction alone; a new mode does not.
    EXPECT_EQ(Page().Settings().directionsel, 2);
    // Picking a mode sets directionsel back to 0, which shows as the backward option.
    SelectMode(7);
    EXPECT_EQ(Page().Settings().directionsel, 0);
    EXPECT_TRUE(Selected(L"opt_PadLed_BackwardVal"));
}

TEST_F(PadPageTest, SlidersNeverHoldZero) {
    OpenPad();
    SelectMode(1);
    // A zero from either slider is stored and shown as 1.
    SetSlider(L"slider_PadLed_BrightVal", 0);
    SetSlider(L"slider_PadLed_SpeedVal", 0);
    EXPECT_EQ(Page().Settings().brightnessvalue, 1);
    EXPECT_EQ(Page().Settings().frequencyvalue, 1);
    EXPECT_EQ(static_cast<CSliderUI*>(Control(L"slider_PadLed_BrightVal"))->GetValue(), 1);
    EXPECT_EQ(Control(L"label_PadLed_SpeedValText")->GetText().str(), L"1");
    // A non-zero value is taken as set.
    SetSlider(L"slider_PadLed_SpeedVal", 6);
    EXPECT_EQ(Page().Settings().frequencyvalue, 6);
}

TEST_F(PadPageTest, ColourBoxesKeepOneColourAndMoveTheChoice) {
    EditConfig([](nlohmann::json& led) {
        led["curselmode"] = 1;
        led["colsel"] = 6;
        // Only colours 1, 3 and 6 start switched on, and 6 is the chosen one.
        for (int i = 0; i < 7; ++i)
            led["ledcolorgroup"][i]["enable"] = (i == 1 || i == 3 || i == 6) ? 1 : 0;
    });
    OpenPad();
    // Switching off the chosen colour 6 moves the choice to 1 (after 6, wrapping).
    Click(L"chk_PadLed_ColEn6");
    EXPECT_EQ(Page().Settings().ledcolorgroup[6].enable, 0);
    EXPECT_EQ(Page().Settings().colsel, 1);
    EXPECT_TRUE(Selected(L"opt_PadLed_ColSel1"));
    // A switched-off colour's button is disabled and shows the swatch_off image.
    EXPECT_FALSE(Control(L"btn_PadLed_ColVal6")->IsEnabled());
    EXPECT_EQ(static_cast<CButtonUI*>(Control(L"btn_PadLed_ColVal6"))->GetDisabledImage(),
              L"Home/LightShow/swatch_off.png");
    EXPECT_FALSE(Selected(L"chk_PadLed_ColEn6"));
    // Turning off 3 leaves colour 1 as the only one on.
    Click(L"chk_PadLed_ColEn3");
    // The last one stays on and checked.
    Click(L"chk_PadLed_ColEn1");
    EXPECT_EQ(Page().Settings().ledcolorgroup[1].enable, 1);
    EXPECT_TRUE(Selected(L"chk_PadLed_ColEn1"));
    EXPECT_TRUE(Control(L"btn_PadLed_ColVal1")->IsEnabled());
    // Switching a colour on gives it its controls back.
    Click(L"chk_PadLed_ColEn5");
    EXPECT_EQ(Page().Settings().ledcolorgroup[5].enable, 1);
    EXPECT_TRUE(Control(L"opt_PadLed_ColSel5")->IsEnabled());
    // Switching a colour on leaves the choice where it was.
    EXPECT_EQ(Page().Settings().colsel, 1);
}

TEST_F(PadPageTest, APickedColourGoesToItsSlot) {
    OpenPad();
    SelectMode(1);
    // The picker answers as its OK button does, then closes.
    host->QueueIdleAction([this] {
        const HWND picker = win::FindWindow(nullptr, L"PopColorWnd");
        ASSERT_NE(picker, nullptr);
        // kPadColourTarget in wParam makes HandleCustomMessage route the colour to the pad page;
        // lParam carries the colour.
        win::PostMessage(window->GetHWND(), brisling::WM_POPCOLOR_OK, kPadColourTarget, 0xFF123456);
        win::PostMessage(picker, win::WM_CLOSE, 0, 0);
    });
    // The click opens the picker, and the queued action answers it while the picker's window is
    // open.
    Click(L"btn_PadLed_ColVal5");
    host->RunUntilIdle();
    EXPECT_EQ(Page().Settings().ledcolorgroup[5].ledcolor, 0xFF123456u);
    EXPECT_EQ(Control(L"btn_PadLed_ColVal5")->GetBkColor(), 0xFF123456u);
    // Slot 4 still holds kPadDefaultColour, so only the clicked slot changed.
    EXPECT_EQ(Page().Settings().ledcolorgroup[4].ledcolor, kPadDefaultColour);
}

TEST_F(PadPageTest, ApplyStopsTheSharedTimerSavesAndWritesThePad) {
    OpenPad();
    // A non-zero id means the synchronisation timer started with a 2000 ms period.
    ASSERT_NE(StartSharedLightingTimer(window->GetHWND(), 2000), 0u);
    SelectMode(8);
    Click(L"opt_PadLed_CoverVal");
    SetSlider(L"slider_PadLed_BrightVal", 6);
    Click(L"Chk_PadLed_SymnetryVal");
    Click(L"chk_PadLed_ColEn2");
    Click(L"btn_Pad_apply");

    const PadConfigData& edited = Page().Settings();
    // The cover option stored direction 3, and the symmetry click turned symmetry on.
    EXPECT_EQ(edited.directionsel, 3);
    EXPECT_TRUE(edited.issysmetry);
    // The file holds the edits, the pad the image of them.
    PadConfigData saved;
    saved.ReadPadConfig(ReadJson(ConfigDir() / "Padconfig.json"));
    EXPECT_EQ(saved.curselmode, 8);
    EXPECT_EQ(saved.brightnessvalue, 6);
    EXPECT_EQ(saved.ledcolorgroup[2].enable, 0);
    // The registers must match the image computed from the page's settings. The non-zero check
    // rules out an all-zero image matching registers that were never written.
    EXPECT_EQ(PadRegisters(), ImageOf(edited));
    EXPECT_NE(PadRegisters(), std::vector<std::uint8_t>(26, 0));
    // The synchronisation timer no longer ticks.
    host->AdvanceTime(5000);
    EXPECT_EQ(window->syncs, 0);
}

TEST_F(PadPageTest, ApplyWritesThePadAloneBesideAMouseAndAKeyboard) {
    // The list order is mouse 0, keyboard 1, pad 2, so index 2 opens the pad.
    AddDevices({DemoMouse(), DemoKeyboard(), DemoPad()});
    ASSERT_NE(Open("lan_en.ini", 2), nullptr);
    SelectMode(2);
    Click(L"btn_Pad_apply");
    EXPECT_EQ(Memory(2, kPadImageFirst, 26), ImageOf(Page().Settings()));
    // Neither the mouse nor the keyboard received any set report.
    EXPECT_TRUE(sim->SetReports(ids[0]).empty());
    EXPECT_TRUE(sim->SetReports(ids[1]).empty());
}

TEST_F(PadPageTest, ResetWritesTheFactorySettingsAtOnce) {
    EditConfig([](nlohmann::json& led) { led["curselmode"] = 10; });
    OpenPad();
    ASSERT_EQ(Page().Settings().curselmode, 10);
    Page().OnMenuCommand(L"Reset");
    PadConfigData factory;
    factory.ReadPadConfig(ReadJson(ConfigDir() / "ResetPadconfig.json"));
    // After Reset, the settings file equals the factory file when both are compared as JSON.
    EXPECT_EQ(ReadJson(ConfigDir() / "Padconfig.json"), ReadJson(ConfigDir() / "ResetPadconfig.json"));
    EXPECT_EQ(Page().Settings().curselmode, factory.curselmode);
    EXPECT_EQ(PadRegisters(), ImageOf(factory));
    // A reset that succeeds shows no message box.
    EXPECT_EQ(win::FindWindow(L"MsgWnd", nullptr), nullptr);
}

TEST_F(PadPageTest, AResetWithoutAFactoryFileUsesTheDefaultsAndSaysSo) {
    EditConfig([](nlohmann::json& led) { led["curselmode"] = 10; });
    // A malformed factory file leaves Reset nothing to read, so it falls back to SetDefaults.
    std::ofstream(ConfigDir() / "ResetPadconfig.json", std::ios::trunc) << "{ not json";
    OpenPad();
    Page().OnMenuCommand(L"Reset");
    PadConfigData defaults;
    defaults.SetDefaults();
    EXPECT_EQ(Page().Settings().curselmode, defaults.curselmode);
    EXPECT_EQ(Page().Settings().brightnessvalue, defaults.brightnessvalue);
    PadConfigData saved;
    saved.ReadPadConfig(ReadJson(ConfigDir() / "Padconfig.json"));
    EXPECT_EQ(saved.curselmode, defaults.curselmode);
    EXPECT_EQ(PadRegisters(), ImageOf(Page().Settings()));
    const HWND box = win::FindWindow(L"MsgWnd", nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(FindPaintManager(box)->FindControl(L"MessageText")->GetText().str().find(L"factory"),
              std::wstring::npos);
}

TEST_F(PadPageTest, AnUnpluggedPadIsReportedAndGetsNoSave) {
    OpenPad();
    sim->Unplug(ids[0]);
    // The closer is queued before the apply, because the failure box waits in its own loop until
    // it is closed.
    CloseNextMessageBox();
    // A result is still returned when the pad is gone, and it is a failure.
    const std::optional<ApplyResult> result = Page().ApplyToPad();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(Succeeded(*result));
    // A report carrying the byte pair named by the failure message's "save sent" would mean a save
    // went to the unplugged pad.
    for (const auto& r : sim->SetReports(ids[0]))
        EXPECT_FALSE(r.bytes.size() > 2 && r.bytes[1] == 0x18 && r.bytes[2] == 0x10) << "save sent";
}

} // namespace
} // namespace lightingtest
