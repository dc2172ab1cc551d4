// The mouse page on the GTK host under X: Brisling's main window shows the
// demo mouse's settings, and choosing DPI levels with XTest clicks shows
// each level's value. A screenshot of each page goes beside the test for
// people to look at. Skipped without a display.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mouse/ui/MouseUI.h"
#include "shell/K317MainWnd.h"
#include "support/DisplayTestSupport.h"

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
        sim->AddDevice(spec);
        auto owned = std::make_unique<MouseUI>();
        page = owned.get();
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

} // namespace
