// The mouse page on the GTK host under X: Brisling's main window shows the
// demo mouse's settings, choosing DPI levels with XTest clicks shows each
// level's value, and an Apply clicked through XTest writes the changed
// settings into the sim mouse under the progress window. A screenshot of
// each page goes beside the test for people to look at. Skipped without a
// display.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mouse/ui/MousePage.h"
#include "mouse/ui/MouseUI.h"
#include "shell/K317MainWnd.h"
#include "shell/apply/ApplyWindow.h"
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
        Show(new CK317MainWnd(std::move(owned)));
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

} // namespace
