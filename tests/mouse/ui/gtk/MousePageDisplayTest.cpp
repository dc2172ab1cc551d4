// The mouse page on the GTK host under X: Brisling's main window shows the
// demo mouse's settings, choosing DPI levels with XTest clicks shows each
// level's value, and an Apply clicked through XTest writes the changed
// settings into the sim mouse under the progress window. A screenshot of
// each page goes beside the test for people to look at. Skipped without a
// display.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "macro/ui/MacroPage.h"
#include "mouse/ui/MousePage.h"
#include "mouse/ui/MouseUI.h"
#include "shell/K317MainWnd.h"
#include "apply/ApplyWindow.h"
#include "support/DisplayTestSupport.h"
#include "support/MouseImageCheck.h"

namespace {

using namespace displaytest;

class MousePageOnDisplay : public MainWindowOnDisplay {
protected:
    void SetUp() override {
        Prepare(Edition::Brisling, {"res"});
        if (!Prepared())
            return;
        RegisterDeviceSpec spec = RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
        spec.generation = 4;
        spec.serial = "D0";
        id = sim->AddDevice(spec);
        // The page as the program builds it; its applies note their outcome.
        auto owned = MakeMousePage([this](ApplyWindowRequest request) {
            const ApplyResult outcome = RunApplyWindow(std::move(request));
            outcomes.push_back(outcome);
            return outcome;
        });
        page = dynamic_cast<MouseUI*>(owned.get());
        ASSERT_TRUE(page);
        // The program's macro page holds the macro groups the key panel offers.
        Show(new CK317MainWnd(std::move(owned), std::make_unique<MacroPage>()));
        ASSERT_TRUE(PumpUntil([&] { return Viewable() && !Text(L"lab_mouse_name").empty(); }));
    }

    // A left click in the middle of a named control, through XTest.
    void XClick(const wchar_t* name) { ASSERT_TRUE(ClickOn(name)) << win::WideToUtf8(name); }
    // The window as the screen shows it, written as a PNG beside the test.
    void Screenshot(const char* file) {
        PumpUntil([] { return win::PendingMessageCount() == 0 && !g_main_context_pending(nullptr); }, 2s);
        MainWindowOnDisplay::Screenshot((std::string(TEST_BINARY_DIR) + "/" + file).c_str());
    }

    MouseUI* page = nullptr;
    hid::sim::DeviceId id = 0;
    std::vector<ApplyResult> outcomes;
};

TEST_F(MousePageOnDisplay, ClickingDpiLevelsShowsTheirValues) {
    EXPECT_EQ(Text(L"lab_mouse_name"), L"Zel VX4");
    Screenshot("mouse-page-buttons.png");
    auto* tabs = static_cast<DuiLib::CTabLayoutUI*>(Control(L"tab_mouse"));
    ASSERT_TRUE(tabs);
    XClick(L"opt_mouse_adv");
    ASSERT_TRUE(PumpUntil([&] { return tabs->GetCurSel() == 1; }));
    for (int level : {3, 0, 2}) {
        SCOPED_TRACE(level);
        const std::wstring option = L"chk_MouseAdv_SelDPI" + std::to_wstring(level);
        XClick(option.c_str());
        ASSERT_TRUE(PumpUntil([&] { return page->Config().CurSelDpi == level; }));
        // The value shown is the level's own, as its option names it.
        EXPECT_EQ(Text(L"lab_MouseAdv_DpiSliderValue"), Text(option.c_str()));
        const int gear = page->Config().DpiList[static_cast<std::size_t>(level)].Value;
        EXPECT_EQ(Text(L"lab_MouseAdv_DpiSliderValue"), page->Config().GearMap.at(gear).front().str());
    }
    Screenshot("mouse-page-performance.png");
    XClick(L"opt_mouse_light");
    ASSERT_TRUE(PumpUntil([&] { return tabs->GetCurSel() == 2; }));
    Screenshot("mouse-page-lighting.png");
}

TEST_F(MousePageOnDisplay, AnApplyClickedOnThePageWritesTheChangesIntoTheMouse) {
    auto* tabs = static_cast<DuiLib::CTabLayoutUI*>(Control(L"tab_mouse"));
    ASSERT_TRUE(tabs);
    // A DPI level.
    XClick(L"opt_mouse_adv");
    ASSERT_TRUE(PumpUntil([&] { return tabs->GetCurSel() == 1; }));
    XClick(L"chk_MouseAdv_SelDPI3");
    ASSERT_TRUE(PumpUntil([&] { return page->Config().CurSelDpi == 3; }));
    // The lighting effect, from the effect list.
    XClick(L"opt_mouse_light");
    ASSERT_TRUE(PumpUntil([&] { return tabs->GetCurSel() == 2; }));
    XClick(L"btn_MouseLed_LedModeBut");
    DuiLib::CControlUI* list = Control(L"btn_MouseLed_LedMode");
    ASSERT_TRUE(list);
    ASSERT_TRUE(PumpUntil([&] { return list->IsVisible(); }));
    const int mode = page->Config().CurSelMode == 2 ? 4 : 2;
    const std::wstring item = L"opt_MouseLed_Mode" + std::to_wstring(mode);
    XClick(item.c_str());
    ASSERT_TRUE(PumpUntil([&] { return page->Config().CurSelMode == mode; }));

    // Apply: the progress window runs the whole transfer (its bar reaches
    // 100 only then) and closes.
    XClick(L"btn_Mouse_Apply");
    ASSERT_TRUE(PumpUntil([&] { return outcomes.size() == 1 && !page->IsApplying(); }, 60s));
    EXPECT_TRUE(Succeeded(outcomes.front()));
    EXPECT_EQ(win::FindWindow(nullptr, L"popApplyProgress"), nullptr);

    // The mouse's memory holds the image of the changed settings.
    EXPECT_EQ(page->Model().m_CurDpi, 3);
    EXPECT_EQ(page->Model().m_LedMode, mode);
    EXPECT_GT(testsupport::ExpectMouseHoldsImage(*sim.operator->(), id, page->Model()), 700);
    Screenshot("mouse-page-applied.png");
}

// A macro bound to a button through the key panel's two drop lists, by
// XTest clicks as a person makes them; then the "More" menu and the profile
// list open. Each view is kept as a screenshot for people to look at.
TEST_F(MousePageOnDisplay, AMacroIsBoundByClicksAndTheMenusStayInsideTheWindow) {
    const std::wstring key = L"btn_MouseKey_Click4";
    const auto entry = [&]() -> const MouseKeyRecord& {
        const MouseConfigData& config = page->Config();
        return config.KeyLists[static_cast<std::size_t>(config.CurProfile & 3)].at(DuiLib::CDuiString(key));
    };
    XClick(key.c_str());
    ASSERT_TRUE(PumpUntil([&] { return Control(L"ver_mousekeysel") && Control(L"ver_mousekeysel")->IsVisible(); }));
    XClick(L"opt_KBSet_Macro");
    ASSERT_TRUE(PumpUntil([&] {
        DuiLib::CControlUI* field = Control(L"btn_MouseKey_MacroGroupVal");
        return field && field->IsVisible() && !win::IsRectEmpty(field->GetPos());
    }));
    XClick(L"btn_MouseKey_MacroGroupVal");
    auto* groups = static_cast<DuiLib::CListUI*>(Control(L"macrogrp_list_layout"));
    ASSERT_TRUE(PumpUntil(
        [&] { return groups->IsVisible() && groups->GetCount() > 0 && !win::IsRectEmpty(groups->GetPos()); }));
    // The fields and the open list lie inside the panel's macro page, which
    // clips what reaches past it.
    const win::RECT macroPage = Control(L"keypanel_macro")->GetPos();
    for (const wchar_t* name : {L"btn_MouseKey_MacroGroupVal", L"btn_MouseKey_MacroVal", L"macrogrp_list_layout"}) {
        const win::RECT placed = Control(name)->GetPos();
        EXPECT_GE(placed.left, macroPage.left) << win::WideToUtf8(name);
        EXPECT_LE(placed.right, macroPage.right) << win::WideToUtf8(name);
    }
    const std::wstring group = groups->GetItemAt(0)->GetText().str();
    ASSERT_TRUE(ClickOn(groups->GetItemAt(0)));
    ASSERT_TRUE(PumpUntil([&] { return Text(L"btn_MouseKey_MacroGroupVal") == group; }));
    PumpUntil([&] { return !groups->IsVisible(); });
    XClick(L"btn_MouseKey_MacroVal");
    auto* macros = static_cast<DuiLib::CListUI*>(Control(L"macro_list_layout"));
    ASSERT_TRUE(PumpUntil([&] { return macros->IsVisible() && macros->GetCount() > 0; }));
    const std::wstring macro = macros->GetItemAt(0)->GetText().str();
    ASSERT_TRUE(ClickOn(macros->GetItemAt(0)));
    ASSERT_TRUE(PumpUntil([&] { return entry().Code == 50 && Text(key.c_str()) == L"M:" + macro; }));
    EXPECT_EQ(Text(L"btn_MouseKey_MacroVal"), macro);
    Screenshot("key-panel-macro-bound.png");

    // The "More" menu opens above its button, inside the main window.
    XClick(L"btn_Mouse_More");
    win::HWND menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (menu = win::FindWindow(L"MenuWnd", nullptr)) && WindowViewable(menu); }));
    win::RECT placed{}, main{};
    ASSERT_TRUE(win::GetWindowRect(menu, &placed));
    ASSERT_TRUE(win::GetWindowRect(hwnd, &main));
    EXPECT_GE(placed.top, main.top);
    EXPECT_LE(placed.bottom, main.bottom);
    Screenshot("more-menu.png");
    win::DestroyWindow(menu);

    // The profile list on the performance page: a drop list with its border.
    XClick(L"opt_mouse_adv");
    auto* tabs = static_cast<DuiLib::CTabLayoutUI*>(Control(L"tab_mouse"));
    ASSERT_TRUE(PumpUntil([&] { return tabs->GetCurSel() == 1; }));
    XClick(L"btn_Mouse_SelProfile");
    win::HWND list = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (list = win::FindWindow(L"ComboWnd", nullptr)) && WindowViewable(list); }));
    Screenshot("performance-profile-list.png");
    win::DestroyWindow(list);
}

} // namespace
