// The mouse page inside Brisling's main window on the headless host with
// the sim demo mice: what each mouse shows, led.json, DPI levels, profiles
// and the colour picker.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "mouse/MouseConfigFile.h"
#include "mouse/ui/MouseUI.h"
#include "platform/win/Window.h"
#include "shell/BrislingTestSupport.h"
#include "support/EditionProfiles.h"
#include "support/ScopedTempDir.h"
#include "uikit/DpiColorFile.h"
#include "uikit/PopColorWnd.h"

namespace {

using namespace brislingtest;

class MousePageTest : public BrislingTest {
protected:
    // Path to a demo mouse's Config folder under the test's temporary res tree. For example,
    // Folder("DemoMouseV0") gives <tmp>/res/MouseDock/DemoMouseV0/Config.
    fs::path Folder(const char* mouse) { return dir.path() / "res" / "MouseDock" / mouse / "Config"; }

    // Parses the whole file. A malformed file makes nlohmann::json::parse throw, and that fails
    // the test.
    nlohmann::json ReadJson(const fs::path& file) {
        return nlohmann::json::parse(testsupport::ScopedTempDir::Read(file));
    }
    // Truncates the file and rewrites it with four-space indentation and a trailing newline. After
    // this, the file's bytes are in dump(4) form, whatever they were before.
    void WriteJson(const fs::path& file, const nlohmann::json& document) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << document.dump(4) << "\n";
    }
    // Changes one device file before the program starts.
    void EditJson(const char* mouse, const char* file, const std::function<void(nlohmann::json&)>& edit) {
        // Reads, edits and rewrites in place, so even an empty edit reformats the file. LedJson
        // relies on this: it captures its "before" text after EditJson, so only the page's own
        // writing can change the bytes.
        const fs::path path = Folder(mouse) / file;
        nlohmann::json document = ReadJson(path);
        edit(document);
        WriteJson(path, document);
    }

    // The main window with the mouse page, on the demo mice given.
    CK317MainWnd* StartWithPage(std::initializer_list<Demo> mice) {
        // The devices are registered before the window is created, so the page finds them when it
        // initialises.
        AddDevices(mice);
        auto owned = std::make_unique<MouseUI>();
        // The raw pointer is kept while ownership moves into the window. `page` therefore stays
        // valid only as long as the window lives.
        page = owned.get();
        auto* w = new CK317MainWnd(std::move(owned));
        // On a failed Create the function returns null and `window` stays null. Every test asserts
        // on the result before using any lookup helper, because those helpers dereference
        // `window`.
        if (!w->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690))
            return nullptr;
        // Lets queued messages run, so the page has loaded its settings before the test reads any
        // control.
        host->RunUntilIdle();
        window = w;
        return w;
    }

    // Searches the main window's paint manager by name and returns null for an unknown name.
    CControlUI* Control(const std::wstring& name) { return window->PM().FindControl(name.c_str()); }
    std::wstring Text(const std::wstring& name) {
        CControlUI* c = Control(name);
        // A missing control yields "<missing>", so a text comparison fails instead of
        // dereferencing null.
        return c ? c->GetText().str() : L"<missing>";
    }
    COptionUI* Option(const std::wstring& name) {
        CControlUI* c = Control(name);
        // GetInterface returns null when the control is not an option. Selected then treats a
        // missing or non-option control as not selected.
        return c ? static_cast<COptionUI*>(c->GetInterface(L"Option")) : nullptr;
    }
    bool Selected(const std::wstring& name) {
        COptionUI* o = Option(name);
        return o && o->IsSelected();
    }
    void ShowTab(int index) {
        // Tests select 1 before clicking the DPI controls and 2 before reading the lighting mode
        // list.
        static_cast<CTabLayoutUI*>(Control(L"tab_mouse"))->SelectItem(index);
        host->RunUntilIdle();
    }
    void ClickControl(const std::wstring& name) {
        // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
        // after a failed click. The message names the control in UTF-8.
        ASSERT_TRUE(Click(window, name.c_str())) << win::WideToUtf8(name);
    }

    MouseUI* page = nullptr;
    CK317MainWnd* window = nullptr;
};

std::wstring Indexed(const wchar_t* prefix, int i) {
    // For example, Indexed(L"btn_MouseKey_Click", 3) gives L"btn_MouseKey_Click3".
    return prefix + std::to_wstring(i);
}

// One demo mouse: its Demo id, its folder under res/MouseDock, and how many key buttons the page
// must show for it.
struct DemoCase {
    Demo mouse;
    const char* folder;
    int keys;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const DemoCase& c, std::ostream* os) {
    *os << c.folder;
}

class EachDemoMouse : public MousePageTest, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(EachDemoMouse, ShowsItsSettings) {
    const DemoCase& c = GetParam();
    {
        ASSERT_TRUE(StartWithPage({c.mouse}));
        // The page must have picked the demo's own folder. For kVX4 that is
        // <tmp>/res/MouseDock/DemoMouseV4.
        ASSERT_EQ(win::WideToUtf8(page->DevicePath().str()),
                  (dir.path() / "res/MouseDock" / c.folder).string());
        // The settings as the device's files hold them.
        MouseConfigData files;
        // Builds a reference config straight from the device files: the features first, then
        // MouseConfig.json for the current profile. Most of the checks below compare the controls
        // with this copy rather than with the page's own Config().
        files.ReadDeviceFeature(page->DevicePath(), testsupport::CurrentProfile());
        ASSERT_TRUE(
            LoadMouseConfigFile(files, Folder(c.folder) / "MouseConfig.json", testsupport::CurrentProfile()));
        const MouseConfigData& shown = page->Config();
        EXPECT_EQ(shown.CurProfile, files.CurProfile);

        // Buttons: the mouse's keys, each with its function's text.
        for (int i = 0; i < kMouseUiKeys; ++i) {
            const std::wstring name = Indexed(L"btn_MouseKey_Click", i);
            // Buttons past the mouse's count are hidden. For DemoMouseV1 (6 keys), buttons 0–5
            // show and 6 up to kMouseUiKeys-1 are hidden, along with their Mark controls.
            EXPECT_EQ(Control(name)->IsVisible(), i < c.keys) << i;
            EXPECT_EQ(Control(Indexed(L"btn_MouseKey_Mark", i))->IsVisible(), i < c.keys) << i;
            if (i < c.keys) {
                // Captions come from the key list of the page's current profile. The ASSERT stops
                // the test if a visible button has no entry.
                const MouseKeyList& keys = shown.KeyLists[static_cast<std::size_t>(shown.CurProfile)];
                ASSERT_TRUE(keys.count(CDuiString(name)));
                EXPECT_FALSE(Text(name).empty());
                EXPECT_EQ(Text(name), keys.at(CDuiString(name)).Caption.str());
            }
        }
        // DPI levels: switch, gear text, colour; the current level on the slider.
        for (int i = 0; i < kMouseDpiLevels; ++i) {
            const MouseDpiLevel& level = files.DpiList[static_cast<std::size_t>(i)];
            // A level's enable switch mirrors Enable, and its select button is disabled whenever
            // the level is off.
            EXPECT_EQ(Selected(Indexed(L"chk_MouseAdv_PDIEn", i)), level.Enable != 0) << i;
            EXPECT_EQ(Control(Indexed(L"chk_MouseAdv_SelDPI", i))->IsEnabled(), level.Enable != 0) << i;
            // A gear value becomes text through GearMap, and the first string is what is shown.
            // GearMap.at throws if a level's gear has no entry.
            EXPECT_EQ(Text(Indexed(L"chk_MouseAdv_SelDPI", i)), files.GearMap.at(level.Value).front().str())
                << i;
            // Colour holds RGB in its low 24 bits, and the button adds opaque alpha. For example,
            // 0x123456 shows as 0xFF123456.
            EXPECT_EQ(Control(Indexed(L"btn_MouseAdv_Color", i))->GetBkColor(), 0xFF000000u | level.Colour)
                << i;
        }
        EXPECT_TRUE(Selected(Indexed(L"chk_MouseAdv_SelDPI", files.CurSelDpi)));
        // The slider's value is the current level's gear index. The labels show that gear's text
        // and "/" followed by the text of gear DpiGearNum.
        const int gear = files.DpiList[static_cast<std::size_t>(files.CurSelDpi)].Value;
        EXPECT_EQ(static_cast<CSliderUI*>(Control(L"btn_MouseAdv_DpiSlider"))->GetValue(), gear);
        EXPECT_EQ(Text(L"lab_MouseAdv_DpiSliderValue"), files.GearMap.at(gear).front().str());
        EXPECT_EQ(Text(L"lab_MouseAdv_DpiSliderMax"),
                  L"/" + files.GearMap.at(files.DpiGearNum).front().str());
        // The report-rate option's index equals RateUsbValue.
        EXPECT_TRUE(Selected(Indexed(L"opt_MouseAdv_Rate", files.RateUsbValue)));
        EXPECT_EQ(Text(L"lab_MouseAdv_FireValue"), std::to_wstring(files.FireValue));
        // Lighting.
        EXPECT_EQ(Text(L"label_MouseLed_BrightValText"), std::to_wstring(files.BrightnessValue));
        // Brightness and speed labels show the raw numbers in decimal.
        EXPECT_EQ(Text(L"label_MouseLed_SpeedValText"), std::to_wstring(files.FrequencyValue));
        EXPECT_FALSE(Text(L"btn_MouseLed_LedModeBut").empty());
        // The LED colour buttons follow the same alpha rule as the DPI colours.
        for (int i = 0; i < kMouseLedColours; ++i)
            EXPECT_EQ(Control(Indexed(L"btn_MouseLed_ColVal", i))->GetBkColor(),
                      0xFF000000u | files.ColList[static_cast<std::size_t>(i)].Colour)
                << i;
        // Without isCheckMouseBk the background light is off.
        EXPECT_FALSE(Selected(L"check_mouseBk"));
        EXPECT_EQ(Text(L"label_mouseBk"), L"Background light off");
    }
}

// Each case is named by its folder. The key counts run 8, 6, 7 and 5 for the four demos.
INSTANTIATE_TEST_SUITE_P(Demo, EachDemoMouse,
                         ::testing::Values(DemoCase{kVX4, "DemoMouseV4", 8},
                                           DemoCase{kVX2C, "DemoMouseV1", 6},
                                           DemoCase{kVX2P, "DemoMouseV3", 7},
                                           DemoCase{kVX0, "DemoMouseV0", 5}),
                         [](const auto& info) { return std::string(info.param.folder); });

// One led.json case: the edit to apply, the list index examined, whether that item must be
// visible, and whether starting the page must rewrite the file.
struct LedCase {
    const char* what;
    Demo mouse;
    const char* folder;
    std::function<void(nlohmann::json&)> edit;
    int mode;           // the mode looked at
    bool itemVisible;   // its item of the list
    bool fileRewritten; // led.json written back
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const LedCase& c, std::ostream* os) {
    *os << c.what;
}

class LedJson : public MousePageTest, public ::testing::WithParamInterface<LedCase> {};

// On DemoMouseV0, a removed member or LedEn 0 hides mode 5 or 3 and leaves the file alone. On
// DemoMouseV4, LedEn 0 in the file is overridden: mode 3 stays visible and the file is rewritten
// with LedEn 1, while an unedited file stays byte-identical.
const LedCase kLedCases[] = {
    {"a member missing hides its item", kVX0, "DemoMouseV0", [](nlohmann::json& d) { d.erase("5"); }, 5,
     false, false},
    {"LedEn 0 hides the mode's control", kVX0, "DemoMouseV0", [](nlohmann::json& d) { d["3"]["LedEn"] = 0; },
     3, false, false},
    {"the register-image mouse offers what its switches say", kVX4, "DemoMouseV4",
     [](nlohmann::json& d) { d["3"]["LedEn"] = 0; }, 3, true, true},
    {"agreeing files are left alone", kVX4, "DemoMouseV4", [](nlohmann::json&) {}, 3, true, false},
};

TEST_P(LedJson, DecidesTheOfferedModes) {
    const LedCase& c = GetParam();
    {
        SCOPED_TRACE(c.what);
        // The edit happens before `before` is read, so `before` already holds the reformatted
        // text.
        EditJson(c.folder, "led.json", c.edit);
        const fs::path file = Folder(c.folder) / "led.json";
        const std::string before = testsupport::ScopedTempDir::Read(file);
        ASSERT_TRUE(StartWithPage({c.mouse}));
        auto* list = static_cast<CListUI*>(Control(L"btn_MouseLed_LedMode"));
        ASSERT_TRUE(list);
        // Shown, the list's items show their own visibility.
        ShowTab(2);
        list->SetVisible(true);
        EXPECT_EQ(list->GetItemAt(c.mode)->IsVisible(), c.itemVisible);
        // A neighbouring mode (4 when checking 3, otherwise 3) must stay visible. This shows the
        // edit affected only the targeted item.
        EXPECT_TRUE(list->GetItemAt(c.mode == 3 ? 4 : 3)->IsVisible());
        const std::string after = testsupport::ScopedTempDir::Read(file);
        // Raw text is compared, so any rewrite counts, even one that leaves the JSON values equal.
        EXPECT_EQ(after != before, c.fileRewritten);
        if (c.fileRewritten) {
            EXPECT_EQ(nlohmann::json::parse(after)["3"]["LedEn"], 1);
            // Written once: a second reading changes nothing.
            page->InitMousePage();
            EXPECT_EQ(testsupport::ScopedTempDir::Read(file), after);
        }
    }
}

// The cases are named by index because gtest test names may not contain the spaces used in the
// descriptions.
INSTANTIATE_TEST_SUITE_P(Cases, LedJson, ::testing::ValuesIn(kLedCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MousePageTest, GearAboveTheCountIsLoweredAndStaysLowered) {
    // Sets DPI level 2's gear to 40 and makes it the current level. The test expects 40 to be
    // above the demo's gear count.
    EditJson("DemoMouseV0", "MouseConfig.json", [](nlohmann::json& d) {
        d["mouseconfig"]["mouseadv"]["ctrl_MouseAdv_Dpi2"][1] = 40;
        d["mouseconfig"]["mouseadv"]["cruseldpi"] = 2;
    });
    ASSERT_TRUE(StartWithPage({kVX0}));
    const int gears = page->Config().DpiGearNum;
    ASSERT_GT(gears, 0);
    // The value is lowered to DpiGearNum in the page's config, on the slider and on the level's
    // button text.
    EXPECT_EQ(page->Config().DpiList[2].Value, gears);
    EXPECT_EQ(static_cast<CSliderUI*>(Control(L"btn_MouseAdv_DpiSlider"))->GetValue(), gears);
    EXPECT_EQ(Text(L"chk_MouseAdv_SelDPI2"), page->Config().GearMap.at(gears).front().str());
}

struct ModeCase {
    int mode;
    bool slotTwoButtonEnabled;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << "mode " << c.mode;
}

class LightingMode : public MousePageTest, public ::testing::WithParamInterface<ModeCase> {};

// Slot 2's colour is switched off in the file. Under mode 1 its button is disabled; under mode 11
// it is enabled anyway. Slot 1 stays enabled, and slot 2's switch stays off in both modes.
TEST_P(LightingMode, ElevenEnablesEveryColourButton) {
    const ModeCase c = GetParam();
    {
        EditJson("DemoMouseV0", "MouseConfig.json", [&](nlohmann::json& d) {
            auto& led = d["mouseconfig"]["mouseled"];
            led["curselmode"] = c.mode;
            // The first element of ctrl_MouseLed_Col2 is the slot's enable flag, as the ColEn2
            // check below shows.
            led["ctrl_MouseLed_Col2"][0] = 0;
        });
        ASSERT_TRUE(StartWithPage({kVX0}));
        ASSERT_EQ(page->Config().CurSelMode, c.mode);
        EXPECT_EQ(Control(L"btn_MouseLed_ColVal2")->IsEnabled(), c.slotTwoButtonEnabled);
        EXPECT_TRUE(Control(L"btn_MouseLed_ColVal1")->IsEnabled());
        EXPECT_FALSE(Selected(L"chk_MouseLed_ColEn2"));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, LightingMode, ::testing::Values(ModeCase{1, false}, ModeCase{11, true}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST_F(MousePageTest, EachProfileShowsItsOwnKeyTexts) {
    ASSERT_TRUE(StartWithPage({kVX4}));
    auto* profiles = static_cast<CComboUI*>(Control(L"btn_Mouse_SelProfile"));
    ASSERT_TRUE(profiles);
    std::set<std::wstring> distinct;
    // Visits every profile 0–3, ending on 0.
    for (int p : {1, 2, 3, 0}) {
        SCOPED_TRACE(p);
        profiles->SelectItem(p, false, true);
        host->RunUntilIdle();
        EXPECT_EQ(page->Config().CurProfile, p);
        const MouseKeyList& keys = page->Config().KeyLists[static_cast<std::size_t>(p)];
        // 8 is the VX4 demo's key count.
        for (int i = 0; i < 8; ++i) {
            const std::wstring name = Indexed(L"btn_MouseKey_Click", i);
            EXPECT_EQ(Text(name), keys.at(CDuiString(name)).Caption.str()) << i;
        }
        // Collects button 5's caption from each profile; the set keeps one copy of each distinct
        // text.
        distinct.insert(Text(L"btn_MouseKey_Click5"));
    }
    // The demo's profiles give button 5 different functions.
    EXPECT_GT(distinct.size(), 1u);
}

TEST_F(MousePageTest, TheLastEnabledDpiLevelStaysOn) {
    ASSERT_TRUE(StartWithPage({kVX4}));
    ShowTab(1);
    std::vector<int> enabled;
    // The enabled levels are collected in ascending index order from the page's config.
    for (int i = 0; i < kMouseDpiLevels; ++i)
        if (page->Config().DpiList[static_cast<std::size_t>(i)].Enable)
            enabled.push_back(i);
    // At least two levels are needed for one to remain as the last.
    ASSERT_GT(enabled.size(), 1u);
    // Switching every level off but the last: each goes off.
    for (std::size_t k = 0; k + 1 < enabled.size(); ++k) {
        // Switches off every enabled level but the highest, in ascending order. Each click must
        // clear both the switch and Enable.
        ClickControl(Indexed(L"chk_MouseAdv_PDIEn", enabled[k]));
        EXPECT_FALSE(Selected(Indexed(L"chk_MouseAdv_PDIEn", enabled[k])));
        EXPECT_EQ(page->Config().DpiList[static_cast<std::size_t>(enabled[k])].Enable, 0);
    }
    // The current level moved on to the one left.
    const int last = enabled.back();
    // Turning off the current level moves the selection to a level still on, which at the end is
    // the only one left.
    EXPECT_EQ(page->Config().CurSelDpi, last);
    EXPECT_TRUE(Selected(Indexed(L"chk_MouseAdv_SelDPI", last)));
    // The last one refuses to go off.
    ClickControl(Indexed(L"chk_MouseAdv_PDIEn", last));
    EXPECT_TRUE(Selected(Indexed(L"chk_MouseAdv_PDIEn", last)));
    EXPECT_EQ(page->Config().DpiList[static_cast<std::size_t>(last)].Enable, 1);
    EXPECT_TRUE(Control(Indexed(L"chk_MouseAdv_SelDPI", last))->IsEnabled());
}

TEST_F(MousePageTest, ChoosingADpiLevelShowsItsValue) {
    ASSERT_TRUE(StartWithPage({kVX4}));
    ShowTab(1);
    // The levels are visited out of order (0, 3, 2), so each click really changes the current
    // level.
    for (int level : {0, 3, 2}) {
        SCOPED_TRACE(level);
        ClickControl(Indexed(L"chk_MouseAdv_SelDPI", level));
        EXPECT_EQ(page->Config().CurSelDpi, level);
        const int gear = page->Config().DpiList[static_cast<std::size_t>(level)].Value;
        EXPECT_EQ(Text(L"lab_MouseAdv_DpiSliderValue"), page->Config().GearMap.at(gear).front().str());
        EXPECT_EQ(static_cast<CSliderUI*>(Control(L"btn_MouseAdv_DpiSlider"))->GetValue(), gear);
    }
}

// The picker's own paint manager while it runs modally.
CPaintManagerUI* PickerPM() {
    // Finds the picker window by class and returns the paint manager that draws into it. Returns
    // null while no picker is open.
    const HWND picker = win::FindWindow(L"PopColorWnd", nullptr);
    for (CPaintManagerUI* pm : CPaintManagerUI::GetPaintManagers())
        if (picker && pm->GetPaintWindow() == picker)
            return pm;
    return nullptr;
}

struct Step {
    // A step either clicks a control or types text into it.
    const wchar_t* control; // clicked, or given a text
    const wchar_t* text;    // nullptr: a click
};
struct PickerCase {
    const char* what;
    std::vector<Step> steps;
    // 0 means the colour must stay what it was, as in the cancel case.
    std::uint32_t colour; // what the level shows afterwards
    int customSwatch;     // the swatch saved with that colour, -1 none
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const PickerCase& c, std::ostream* os) {
    *os << c.what;
}

class ColourPicker : public MousePageTest, public ::testing::WithParamInterface<PickerCase> {};

const PickerCase kPickerCases[] = {
    {"default swatch 2", {{L"def_color2", nullptr}, {L"popok", nullptr}}, 0xFF24FF00, -1},
    {"custom swatch 4 set by the hexadecimal field",
     {{L"cust_color4", nullptr}, {L"colorHex", L"00FF00"}, {L"popok", nullptr}},
     0xFF00FF00,
     4},
    {"a typed colour without a swatch", {{L"colorHex", L"123456"}, {L"popok", nullptr}}, 0xFF123456, -1},
    {"cancel changes nothing", {{L"def_color1", nullptr}, {L"popcancel", nullptr}}, 0, -1},
};

TEST_P(ColourPicker, ResultReachesTheLevelAndCustomColoursAreSaved) {
    const PickerCase& c = GetParam();
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartWithPage({kVX4}));
        ShowTab(1);
        // Recorded so the cancel case can check that nothing changed.
        const DWORD before = Control(L"btn_MouseAdv_Color2")->GetBkColor();
        bool pickerSeen = false;
        for (const Step& step : c.steps) {
            // Each step is queued, captured by value, before the click that opens the picker. An
            // action that runs while no picker exists returns without effect, so only actions run
            // with the picker open perform their step.
            host->QueueIdleAction([&, step] {
                CPaintManagerUI* pm = PickerPM();
                if (!pm)
                    return;
                pickerSeen = true;
                // Lays out the picker so GetPos gives real rectangles before a centre click.
                pm->UpdateLayout();
                CControlUI* control = pm->FindControl(step.control);
                ASSERT_TRUE(control);
                if (step.text) {
                    // A text step sets the text and sends the same "textchanged" notification
                    // typing would, instead of clicking.
                    control->SetText(step.text);
                    pm->SendNotify(control, L"textchanged");
                    return;
                }
                const RECT rc = control->GetPos();
                // Clicks the control's centre in the picker window's client coordinates.
                host->Click(pm->GetPaintWindow(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
            });
        }
        ClickControl(L"btn_MouseAdv_Color2");
        host->RunUntilIdle();
        // At least one step must have run with the picker open, and afterwards the picker window
        // must be gone.
        EXPECT_TRUE(pickerSeen);
        EXPECT_EQ(win::FindWindow(L"PopColorWnd", nullptr), nullptr);
        const std::uint32_t expected = c.colour ? c.colour : before;
        EXPECT_EQ(Control(L"btn_MouseAdv_Color2")->GetBkColor(), expected);
        // The config keeps only RGB. For example, 0xFF00FF00 & 0xFFFFFF is 0x00FF00.
        EXPECT_EQ(static_cast<std::uint32_t>(page->Config().DpiList[2].Colour), expected & 0xFFFFFF);
        if (c.customSwatch >= 0) {
            CustomColourMap saved;
            // Custom swatches are stored per DPI level in DpiColor.json. Level 2's list must hold
            // the colour at the swatch's index.
            ASSERT_EQ(ReadDpiColorFile(Folder("DemoMouseV4") / "DpiColor.json", saved),
                      pagejson::ReadResult::Read);
            EXPECT_EQ(saved.at(2)[static_cast<std::size_t>(c.customSwatch)], c.colour);
        }
    }
}

// Named by index because the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ColourPicker, ::testing::ValuesIn(kPickerCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
