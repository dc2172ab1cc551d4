// The mouse page in Wrenfold's main window, on the headless host with the
// sim demo mice: keys assigned through the key-selection popup that opens
// beside the clicked key, the fixed lighting layouts, the DPI texts, and
// an Apply that lands in the mouse without Brisling's own addresses.
#include <gtest/gtest.h>

#include <fstream>

#include "apply/ApplyWindow.h"
#include "macro/ui/MacroPage.h"
#include "mouse/DpiValueText.h"
#include "mouse/MouseConfigFile.h"
#include "mouse/ui/KeyPages.h"
#include "mouse/ui/LedModeTable.h"
#include "mouse/ui/MousePage.h"
#include "mouse/ui/MousePageHelpers.h"
#include "mouse/ui/MouseUI.h"
#include "platform/win/Window.h"
#include "shell/WrenfoldMainWnd.h"
#include "shell/WrenfoldTestSupport.h"
#include "support/EditionProfiles.h"
#include "support/MouseImageCheck.h"

namespace {

using namespace brislingtest;

constexpr const wchar_t* kDemoGroup = L"5D0F2A61-7C3B-4E59-9A41-2B6C8E1F0A01";
constexpr const wchar_t* kDemoMacro = L"8E4B1C27-3A90-4F6D-B2E5-71C0D9A3F101";

class WrenfoldMousePage : public WrenfoldFolderTest {
protected:
    // Wrenfold's window with the program's mouse and macro pages and the
    // VX4 (and a second mouse) present; the VX4's page is opened.
    void Open() {
        const auto ids = AddDevices({kVX4, kVX0});
        id = ids.front();
        WrenfoldPages pages;
        auto mouse = MakeMousePage([this](ApplyWindowRequest request) {
            const ApplyResult outcome = RunApplyWindow(std::move(request));
            outcomes.push_back(outcome);
            return outcome;
        });
        page = dynamic_cast<MouseUI*>(mouse.get());
        ASSERT_TRUE(page);
        pages.mouse = std::move(mouse);
        pages.macro = std::make_unique<MacroPage>();
        window = new CMainWnd(std::move(pages));
        ASSERT_TRUE(window->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 0, 0, 990, 690));
        host->RunUntilIdle();
        ASSERT_TRUE(ClickIn(window->GetHWND(), L"btn_display0"));
        ASSERT_EQ(Find(L"lab_mouse_name")->GetText(), L"Zel VX4");
    }

    // The VX4's DeviceFeature.ini without its gear map ([Chip]): a mouse
    // whose levels keep the line's DPI codes.
    void DropVX4GearMap() {
        const fs::path file = dir.path() / "res/MouseDock/DemoMouseV4/Config/DeviceFeature.ini";
        std::ifstream in(file);
        std::string line, kept;
        bool inChip = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.front() == '[')
                inChip = line.rfind("[Chip]", 0) == 0;
            if (!inChip)
                kept += line + "\n";
        }
        in.close();
        std::ofstream(file, std::ios::trunc) << kept;
    }

    CControlUI* Find(const std::wstring& name) { return window->PM().FindControl(name.c_str()); }
    COptionUI* Option(const std::wstring& name) {
        CControlUI* c = Find(name);
        return c ? static_cast<COptionUI*>(c->GetInterface(L"Option")) : nullptr;
    }
    // A left click in the middle of a named control of a window.
    bool ClickIn(HWND hwnd, const std::wstring& name) {
        CPaintManagerUI* pm = FindPaintManager(hwnd);
        if (!pm)
            return false;
        pm->UpdateLayout();
        CControlUI* c = pm->FindControl(name.c_str());
        if (!c || !c->IsVisible()) {
            ADD_FAILURE() << "no control to click " << win::WideToUtf8(name) << " " << (c != nullptr);
            return false;
        }
        const RECT rc = c->GetPos();
        host->Click(hwnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        host->RunUntilIdle();
        return true;
    }
    void ShowTab(int index) {
        static_cast<CTabLayoutUI*>(Find(L"tab_mouse"))->SelectItem(index);
        host->RunUntilIdle();
    }
    HWND Popup() { return win::FindWindow(L"PopSetWnd", L"PopMouseKeySel"); }
    CControlUI* InPopup(const std::wstring& name) {
        CPaintManagerUI* pm = FindPaintManager(Popup());
        return pm ? pm->FindControl(name.c_str()) : nullptr;
    }
    MouseKeyRecord& Key(int index, int profile = -1) {
        MouseConfigData& config = page->Config();
        const int p = profile < 0 ? config.CurProfile : profile;
        return config.KeyLists[static_cast<std::size_t>(p)].at(
            CDuiString(L"btn_MouseKey_Click" + std::to_wstring(index)));
    }
    // The next message box of the page (a modal one) is noted and closed.
    void CloseNextBox(std::wstring& text, int tries = 200) {
        host->QueueIdleAction([this, &text, tries] {
            if (HWND box = win::FindWindow(L"MsgWnd", L"msgwnd")) {
                CPaintManagerUI* pm = FindPaintManager(box);
                CControlUI* c = pm ? pm->FindControl(L"MessageText") : nullptr;
                text = c ? c->GetText().str() : L"<no text>";
                win::PostMessage(box, win::WM_CLOSE, 0, 0);
            } else if (tries > 0) {
                CloseNextBox(text, tries - 1);
            }
        });
    }
    // The lighting effect chosen in the list of effects.
    void ChooseLightingMode(int mode) {
        auto* list = static_cast<CListUI*>(Find(L"btn_MouseLed_LedMode"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->IsVisible());
        list->SelectItem(mode, false, true);
        host->RunUntilIdle();
        ASSERT_EQ(page->Config().CurSelMode, mode);
    }
    bool Shown(const std::wstring& name) {
        CControlUI* c = Find(name);
        return c && c->IsVisible();
    }

    MouseUI* page = nullptr;
    CMainWnd* window = nullptr;
    hid::sim::DeviceId id = 0;
    std::vector<ApplyResult> outcomes;
};

TEST(KeyPopupCornerTest, BesideTheRowAndInsideTheWindow) {
    const RECT area{100, 50, 1090, 740};
    const struct {
        const char* what;
        RECT key;
        POINT corner;
    } cases[] = {
        {"room below and right", {130, 200, 330, 230}, {338, 200}},
        {"a low row: moved up to end at the bottom", {130, 640, 330, 670}, {338, 740 - 309}},
        {"a row near the right edge: left of it", {900, 200, 1080, 230}, {900 - 8 - 208, 200}},
        {"no room on either side: at the left edge", {150, 200, 1000, 230}, {100, 200}},
        {"above the area: moved down", {130, 20, 330, 40}, {338, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT at = KeyPopupCorner(c.key, area, 208, 309);
        EXPECT_EQ(at.x, c.corner.x);
        EXPECT_EQ(at.y, c.corner.y);
    }
    // A popup larger than the area keeps its top-left corner inside.
    const POINT big = KeyPopupCorner(RECT{130, 200, 330, 230}, RECT{0, 0, 100, 100}, 208, 309);
    EXPECT_EQ(big.x, 0);
    EXPECT_EQ(big.y, 0);
}

TEST_F(WrenfoldMousePage, TheMacroListsOfThePopupAreDarkWithLightTextAndKeepTheirArrow) {
    Open();
    ASSERT_TRUE(ClickIn(window->GetHWND(), L"btn_MouseKey_Click2"));
    for (const wchar_t* name : {L"btn_MouseKey_MacroGroupVal", L"btn_MouseKey_MacroVal"}) {
        SCOPED_TRACE(win::WideToUtf8(name));
        auto* combo = static_cast<CComboUI*>(InPopup(name));
        ASSERT_TRUE(combo);
        EXPECT_NE(combo->GetDropBoxAttributeList().str().find(L"bkcolor=\"#FF1E2127\""), std::wstring::npos);
        const TListInfoUI* items = combo->GetListInfo();
        EXPECT_EQ(items->dwBkColor, 0xFF1E2127u);
        EXPECT_EQ(items->dwTextColor, 0xFFE6E6E6u);
        EXPECT_NE(combo->GetNormalImage().str().find(L"corner="), std::wstring::npos);
    }
}

TEST_F(WrenfoldMousePage, AKeyButtonOpensThePopupBesideItAndItsChoiceIsAssigned) {
    Open();
    // The page has no key panel of its own: the hint stays.
    ASSERT_TRUE(ClickIn(window->GetHWND(), L"btn_MouseKey_Click2"));
    EXPECT_FALSE(Shown(L"ver_mousekeysel"));
    const HWND popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(page->KeyPopupWindow(), popup);
    EXPECT_EQ(win::GetParent(popup), window->GetHWND());
    // Beside the key's row, right of it (never over the list of keys),
    // level with its top or moved up to stay inside the main window, 208 by
    // 309.
    const RECT key = Find(L"btn_MouseKey_Click2")->GetPos();
    POINT corner{key.right, key.top};
    win::ClientToScreen(window->GetHWND(), &corner);
    RECT rc{};
    win::GetWindowRect(popup, &rc);
    EXPECT_GT(rc.left, corner.x);
    EXPECT_LE(rc.top, corner.y);
    EXPECT_EQ(rc.right - rc.left, 208);
    EXPECT_EQ(rc.bottom - rc.top, 309);
    RECT main{};
    win::GetWindowRect(window->GetHWND(), &main);
    EXPECT_LE(rc.bottom, main.bottom);
    // The popup shows the page's texts, and the window behind it keeps its own.
    EXPECT_EQ(InPopup(L"opt_MouseKey_Media")->GetText(), L"Media");
    EXPECT_EQ(Find(L"lab_devices")->GetText(), L"My devices");
    // The key's function is marked: middle click on the mouse page.
    EXPECT_TRUE(static_cast<COptionUI*>(InPopup(L"opt_MouseKey_Mouse"))->IsSelected());

    // A media function, chosen from its list.
    ASSERT_TRUE(ClickIn(popup, L"opt_MouseKey_Media"));
    CListUI* media = static_cast<CListUI*>(InPopup(L"list_MouseKey_Media"));
    ASSERT_TRUE(media && media->GetCount() > 0);
    CControlUI* item = media->GetItemAt(0);
    const int code = keypages::ItemCode(item->GetName());
    ASSERT_TRUE(ClickIn(popup, item->GetName().str()));
    EXPECT_EQ(Key(2).Code, code);
    EXPECT_EQ(Find(L"btn_MouseKey_Click2")->GetText(), page->Config().GetKeyShowName(code));
    // The popup has closed with its result and the page knows it.
    EXPECT_FALSE(win::IsWindow(popup));
    EXPECT_EQ(page->KeyPopupWindow(), nullptr);
    EXPECT_EQ(Find(L"lab_devices")->GetText(), L"My devices");
}

TEST_F(WrenfoldMousePage, OnePopupAtATimeAndCancelChangesNothing) {
    Open();
    const int before = Key(3).Code;
    ASSERT_TRUE(ClickIn(window->GetHWND(), L"btn_MouseKey_Click2"));
    const HWND first = Popup();
    ASSERT_TRUE(ClickIn(window->GetHWND(), L"btn_MouseKey_Click3"));
    const HWND second = Popup();
    EXPECT_FALSE(win::IsWindow(first));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(page->KeyPopupWindow(), second);
    ASSERT_TRUE(ClickIn(second, L"btn_MouseKey_Cancel"));
    EXPECT_FALSE(win::IsWindow(second));
    EXPECT_EQ(page->KeyPopupWindow(), nullptr);
    EXPECT_EQ(Key(3).Code, before);
}

TEST_F(WrenfoldMousePage, TheOnlyLeftClickOfAnyProfileOpensNoPopup) {
    Open();
    for (int profile : {0, 2}) {
        SCOPED_TRACE(profile);
        page->ChangeProfile(profile);
        ASSERT_EQ(Key(0).Code, 1);
        std::wstring text;
        CloseNextBox(text);
        ASSERT_TRUE(ClickIn(window->GetHWND(), L"btn_MouseKey_Click0"));
        EXPECT_EQ(text, L"At least one button must keep the left click.");
        EXPECT_EQ(Popup(), nullptr);
        // With a second left click either key may change.
        Key(1).Code = 1;
        ASSERT_TRUE(ClickIn(window->GetHWND(), L"btn_MouseKey_Click0"));
        EXPECT_NE(Popup(), nullptr);
        ASSERT_TRUE(ClickIn(Popup(), L"btn_MouseKey_Cancel"));
    }
}

TEST_F(WrenfoldMousePage, AMacroChosenInThePopupIsBoundToTheKey) {
    Open();
    ASSERT_TRUE(ClickIn(window->GetHWND(), L"btn_MouseKey_Click3"));
    const HWND popup = Popup();
    ASSERT_TRUE(ClickIn(popup, L"opt_KBSet_Macro"));
    auto* groups = static_cast<CComboUI*>(InPopup(L"btn_MouseKey_MacroGroupVal"));
    auto* macros = static_cast<CComboUI*>(InPopup(L"btn_MouseKey_MacroVal"));
    ASSERT_TRUE(groups && macros);
    ASSERT_GE(groups->GetCount(), 1);
    groups->SelectItem(0, false, true);
    host->RunUntilIdle();
    ASSERT_GE(macros->GetCount(), 1);
    macros->SelectItem(0, false, true);
    host->RunUntilIdle();
    EXPECT_EQ(Key(3).Code, 50);
    EXPECT_EQ(Key(3).GrpGuid, CDuiString(kDemoGroup));
    EXPECT_EQ(Key(3).MacGuid, CDuiString(kDemoMacro));
    EXPECT_EQ(Find(L"btn_MouseKey_Click3")->GetText().str().substr(0, 2), L"M:");
    EXPECT_FALSE(win::IsWindow(popup));
}

TEST_F(WrenfoldMousePage, AMacroBindingIsNamedAsTheKeysRowReadBeforeAndKeepsThatName) {
    Open();
    // The VX4's seventh button holds Copy in the first profile; its factory
    // function is DPI+.
    ASSERT_EQ(Find(L"btn_MouseKey_Click6")->GetText(), L"Copy");
    ASSERT_TRUE(ClickIn(window->GetHWND(), L"btn_MouseKey_Click6"));
    ASSERT_TRUE(ClickIn(Popup(), L"opt_KBSet_Macro"));
    auto* groups = static_cast<CComboUI*>(InPopup(L"btn_MouseKey_MacroGroupVal"));
    ASSERT_TRUE(groups && groups->GetCount() >= 1);
    groups->SelectItem(0, false, true);
    host->RunUntilIdle();
    auto* macros = static_cast<CComboUI*>(InPopup(L"btn_MouseKey_MacroVal"));
    ASSERT_TRUE(macros && macros->GetCount() >= 1);
    macros->SelectItem(0, false, true);
    host->RunUntilIdle();
    ASSERT_EQ(Key(6).MacGuid, CDuiString(kDemoMacro));

    const auto savedPairs = [] {
        MacroStore saved{testsupport::CurrentProfile()};
        EXPECT_TRUE(saved.LoadMacroConfig());
        for (const MacroGroup& group : saved.m_MacroGroups)
            for (const MacroInfo& macro : group.Macros)
                if (macro.MacroGuid == kDemoMacro && !macro.BindKeysInfo.empty())
                    return macro.BindKeysInfo.begin()->second;
        return MacroBindingList{};
    };
    const MacroBindingList expected{{CDuiString(L"MouseProfile1"), CDuiString(L"Copy")}};
    page->SaveMouseSettings();
    host->RunUntilIdle();
    EXPECT_EQ(savedPairs(), expected);
    // Loaded again (as at the next start) and saved: the name stays.
    page->InitMousePage();
    host->RunUntilIdle();
    page->SaveMouseSettings();
    host->RunUntilIdle();
    EXPECT_EQ(savedPairs(), expected);
    // The key given a function again leaves the macro's bindings.
    ASSERT_TRUE(ClickIn(window->GetHWND(), L"btn_MouseKey_Click6"));
    ASSERT_TRUE(ClickIn(Popup(), L"opt_MouseKey_Media"));
    auto* media = static_cast<CListUI*>(InPopup(L"list_MouseKey_Media"));
    ASSERT_TRUE(media && media->GetCount() > 0);
    ASSERT_TRUE(ClickIn(Popup(), media->GetItemAt(0)->GetName().str()));
    page->SaveMouseSettings();
    host->RunUntilIdle();
    EXPECT_TRUE(savedPairs().empty());
}

TEST_F(WrenfoldMousePage, EachLightingModeShowsItsFixedControls) {
    Open();
    ShowTab(2);
    // Wrenfold's page lists the effects beside the controls; it has no
    // effect button, background light or sound.
    EXPECT_FALSE(Shown(L"btn_MouseLed_LedModeBut"));
    EXPECT_FALSE(Shown(L"check_mouseBk"));
    EXPECT_FALSE(Shown(L"SoundOpt"));
    for (int mode = 0; mode < kLedModeCount; ++mode) {
        SCOPED_TRACE(mode);
        ChooseLightingMode(mode);
        const FixedLightLayout l = FixedLightLayoutOf(mode);
        EXPECT_EQ(Shown(L"btn_MouseLed_ColVal3"), l.colours);
        EXPECT_EQ(Shown(L"chk_MouseLed_ColEn3"), l.colours && !l.allColours);
        EXPECT_EQ(Shown(L"slider_MouseLed_BrightVal"), l.brightness);
        EXPECT_EQ(Shown(L"slider_MouseLed_SpeedVal"), l.speed);
        EXPECT_EQ(Shown(L"Chk_MouseLed_SymnetryVal"), l.symmetry);
        EXPECT_EQ(Shown(L"opt_MouseLed_PositiveVal"), l.direction);
        EXPECT_EQ(Shown(L"opt_MouseLed_TwowayVal"), l.twoway);
        EXPECT_EQ(Shown(L"opt_MouseLed_CoverVal"), l.cover);
        // A row whose controls are all hidden goes with them.
        EXPECT_EQ(Shown(L"hor_MouseLed_Speed"), l.speed);
    }
    // The table of the modes that share a layout.
    struct Same {
        int mode, as;
    };
    for (const Same s : {Same{6, 0}, Same{8, 0}, Same{9, 2}, Same{5, 4}}) {
        const FixedLightLayout a = FixedLightLayoutOf(s.mode), b = FixedLightLayoutOf(s.as);
        EXPECT_TRUE(a.colours == b.colours && a.speed == b.speed && a.direction == b.direction &&
                    a.twoway == b.twoway && a.cover == b.cover && a.symmetry == b.symmetry)
            << s.mode;
    }
}

TEST_F(WrenfoldMousePage, ModeElevenUsesEveryColourAndLeavingItShowsTheSlotsAgain) {
    Open();
    ShowTab(2);
    ChooseLightingMode(1);
    // Slot 4 off (its switch clicked), the rest on.
    auto* box = Option(L"chk_MouseLed_ColEn4");
    ASSERT_TRUE(box);
    if (!box->IsSelected()) {
        ASSERT_TRUE(ClickIn(window->GetHWND(), L"chk_MouseLed_ColEn4"));
    }
    ASSERT_TRUE(ClickIn(window->GetHWND(), L"chk_MouseLed_ColEn4"));
    ASSERT_EQ(page->Config().ColList[4].Enable, 0);
    EXPECT_FALSE(Find(L"btn_MouseLed_ColVal4")->IsEnabled());

    ChooseLightingMode(11);
    EXPECT_FALSE(box->IsVisible());
    EXPECT_TRUE(box->IsSelected());
    EXPECT_TRUE(Find(L"btn_MouseLed_ColVal4")->IsEnabled());
    EXPECT_EQ(page->Config().ColList[4].Enable, 0); // the slot's own setting is kept

    ChooseLightingMode(1);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_FALSE(box->IsSelected());
    EXPECT_FALSE(Find(L"btn_MouseLed_ColVal4")->IsEnabled());
}

TEST_F(WrenfoldMousePage, TheSavedDirectionSurvivesLoadingThePage) {
    Open();
    for (int direction : {1, 3}) {
        SCOPED_TRACE(direction);
        page->Config().CurSelMode = 3; // every direction offered
        page->Config().DirectionSel = direction;
        page->SaveMouseSettings();
        page->InitMousePage();
        host->RunUntilIdle();
        EXPECT_EQ(page->Config().DirectionSel, direction);
        EXPECT_EQ(GetSelectedOptionIndex(&window->PM(), L"MouseDirect"), direction);
    }
}

TEST_F(WrenfoldMousePage, DpiLevelsShowTheGearMapsDpiAsBrislingDoesAndTheSliderMovesOverTheGears) {
    Open();
    ShowTab(1);
    // The demo VX4 keeps the gears 2 to 7 of its gear map in its six levels.
    const wchar_t* shown[] = {L"800", L"1200", L"1600", L"2400", L"3200", L"4800"};
    for (int level = 0; level < kMouseDpiLevels; ++level)
        EXPECT_EQ(Find(L"chk_MouseAdv_SelDPI" + std::to_wstring(level))->GetText().str(), shown[level])
            << level;
    ASSERT_TRUE(ClickIn(window->GetHWND(), L"chk_MouseAdv_SelDPI2"));
    EXPECT_EQ(Find(L"lab_MouseAdv_DpiSliderValue")->GetText().str(), L"1600");
    EXPECT_EQ(Find(L"lab_MouseAdv_DpiSliderMax")->GetText().str(), L"/6400");
    auto* slider = static_cast<CSliderUI*>(Find(L"btn_MouseAdv_DpiSlider"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->GetMaxValue(), page->Config().DpiGearNum);
    EXPECT_EQ(slider->GetValue(), 4);

    // Each position is the gear of that number; position 0 is raised to gear 1.
    const struct {
        int position;
        int gear;
        const wchar_t* text;
    } moves[] = {{6, 6, L"3200"}, {8, 8, L"6400"}, {0, 1, L"400"}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.position);
        slider->SetValue(move.position);
        window->PM().SendNotify(slider, L"valuechanged");
        host->RunUntilIdle();
        EXPECT_EQ(page->Config().DpiList[2].Value, move.gear);
        EXPECT_EQ(Find(L"lab_MouseAdv_DpiSliderValue")->GetText().str(), move.text);
        EXPECT_EQ(Find(L"chk_MouseAdv_SelDPI2")->GetText().str(), move.text);
    }
}

TEST_F(WrenfoldMousePage, WithoutAGearMapDpiLevelsShowTheLinesDpiTextsAndTheSliderMovesOverTheSteps) {
    DropVX4GearMap();
    Open();
    ShowTab(1);
    // The codes 2 to 7 of the demo VX4's six levels read as line codes (400 to 1400).
    const wchar_t* shown[] = {L"400", L"600", L"800", L"1000", L"1200", L"1400"};
    for (int level = 0; level < kMouseDpiLevels; ++level)
        EXPECT_EQ(Find(L"chk_MouseAdv_SelDPI" + std::to_wstring(level))->GetText().str(), shown[level])
            << level;
    ASSERT_TRUE(ClickIn(window->GetHWND(), L"chk_MouseAdv_SelDPI2"));
    EXPECT_EQ(Find(L"lab_MouseAdv_DpiSliderValue")->GetText().str(), L"800");
    EXPECT_EQ(Find(L"lab_MouseAdv_DpiSliderMax")->GetText().str(), L"/12800");
    auto* slider = static_cast<CSliderUI*>(Find(L"btn_MouseAdv_DpiSlider"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->GetMaxValue(), kDpiSliderPositions);
    EXPECT_EQ(slider->GetValue(), 4);

    // Position 11 is 2400 (code 12: code 11 is no step); position 0 is raised to 200.
    const struct {
        int position;
        int code;
        const wchar_t* text;
    } moves[] = {{11, 12, L"2400"}, {23, 24, L"12800"}, {10, 10, L"2000"}, {0, 1, L"200"}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.position);
        slider->SetValue(move.position);
        window->PM().SendNotify(slider, L"valuechanged");
        host->RunUntilIdle();
        EXPECT_EQ(page->Config().DpiList[2].Value, move.code);
        EXPECT_EQ(Find(L"lab_MouseAdv_DpiSliderValue")->GetText().str(), move.text);
        EXPECT_EQ(Find(L"chk_MouseAdv_SelDPI2")->GetText().str(), move.text);
    }
}

TEST_F(WrenfoldMousePage, WithoutAGearMapALevelThatHoldsNoStepShowsTheNearestStep) {
    DropVX4GearMap();
    const fs::path file = dir.path() / "res/MouseDock/DemoMouseV4/Config/MouseConfig.json";
    MouseConfigData config;
    ASSERT_TRUE(LoadMouseConfigFile(config, file, testsupport::CurrentProfile()));
    config.DpiList[0].Value = 11; // no step
    config.DpiList[1].Value = 40; // beyond the table
    ASSERT_TRUE(SaveMouseConfigFile(config, file, testsupport::CurrentProfile()));
    Open();
    ShowTab(1);
    EXPECT_EQ(Find(L"chk_MouseAdv_SelDPI0")->GetText().str(), L"2000");
    EXPECT_EQ(Find(L"chk_MouseAdv_SelDPI1")->GetText().str(), L"12800");
}

TEST_F(WrenfoldMousePage, AnApplyWritesThePageIntoTheMouseWithoutBrislingsAddresses) {
    Open();
    const auto before = testsupport::BrislingOnlyBytes(*sim.operator->(), id);
    // A key through the popup, a DPI level and the lighting.
    ASSERT_TRUE(ClickIn(window->GetHWND(), L"btn_MouseKey_Click2"));
    ASSERT_TRUE(ClickIn(Popup(), L"opt_MouseKey_DPI"));
    auto* dpi = static_cast<CListUI*>(InPopup(L"list_MouseKey_DPI"));
    ASSERT_TRUE(dpi && dpi->GetCount() > 0);
    const int code = keypages::ItemCode(dpi->GetItemAt(0)->GetName());
    ASSERT_TRUE(ClickIn(Popup(), dpi->GetItemAt(0)->GetName().str()));
    ASSERT_EQ(Key(2).Code, code);
    ShowTab(1);
    ASSERT_TRUE(ClickIn(window->GetHWND(), L"chk_MouseAdv_SelDPI3"));
    ASSERT_EQ(page->Config().CurSelDpi, 3);
    ShowTab(2);
    ChooseLightingMode(4);

    ASSERT_TRUE(ClickIn(window->GetHWND(), L"btn_Mouse_Apply"));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(Succeeded(outcomes.front()));
    EXPECT_EQ(win::FindWindow(nullptr, L"popApplyProgress"), nullptr);

    EXPECT_EQ(page->Model().m_CurDpi, 3);
    // Each level writes its gear's register code from the gear map, as
    // Brisling does (the demo's gears 2 to 7).
    const int codes[] = {5, 7, 9, 12, 15, 18};
    for (int level = 0; level < kMouseDpiLevels; ++level)
        EXPECT_EQ(page->Model().m_DpiCode[static_cast<std::size_t>(level)], codes[level]) << level;
    EXPECT_EQ(page->Model().m_LedMode, 4);
    // The name the mouse is to carry after its image is the catalogue's.
    EXPECT_EQ(page->Model().DEV_STRING.str(), L"Zel_Qor-VX4");
    EXPECT_GT(testsupport::ExpectMouseHoldsImage(*sim.operator->(), id, page->Model()), 700);
    EXPECT_EQ(testsupport::BrislingOnlyBytes(*sim.operator->(), id), before);
    // The files hold what was applied.
    MouseConfigData saved;
    saved.ReadDeviceFeature(page->DevicePath(), testsupport::CurrentProfile());
    ASSERT_TRUE(LoadMouseConfigFile(saved, dir.path() / "res/MouseDock/DemoMouseV4/Config/MouseConfig.json",
                                    testsupport::CurrentProfile()));
    EXPECT_EQ(saved.KeyLists[static_cast<std::size_t>(saved.CurProfile)]
                  .at(CDuiString(L"btn_MouseKey_Click2"))
                  .Code,
              code);
    EXPECT_EQ(saved.CurSelMode, 4);
}

} // namespace
