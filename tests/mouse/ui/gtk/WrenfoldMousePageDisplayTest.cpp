// The mouse page in Wrenfold's main window on the GTK host under X, driven
// by XTest clicks only: the VX4's tile, a key button, a function in the
// key-selection popup that opens beside it, Apply. The apply lands in the
// sim mouse without Brisling's own addresses. Screenshots of the page with
// the popup open, in English and in Simplified Chinese, go beside the test
// for people to look at. Skipped without a display.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "macro/ui/MacroPage.h"
#include "mouse/ui/KeyPages.h"
#include "mouse/ui/MousePage.h"
#include "mouse/ui/MouseUI.h"
#include "platform/win/Profile.h"
#include "apply/ApplyWindow.h"
#include "shell/gtk/WrenfoldDisplaySupport.h"
#include "support/MouseImageCheck.h"

namespace {

using namespace displaytest;

class WrenfoldMousePageOnDisplay : public WrenfoldWindowOnDisplay {
protected:
    // Wrenfold with the VX4 on the bus, in the language numbered `language`
    // (1 English, 0 Simplified Chinese).
    void Start(int language) {
        PrepareWrenfold();
        if (!Prepared())
            return;
        ASSERT_TRUE(win::WritePrivateProfileString(L"Set", L"Language", std::to_wstring(language),
                                                   dir.path() / "res" / "Set.ini"));
        RegisterDeviceSpec spec = RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
        spec.generation = 4;
        spec.serial = "WM0";
        id = sim->AddDevice(spec);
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
        Show(new CMainWnd(std::move(pages)));
        ASSERT_TRUE(PumpUntil([&] { return Viewable() && !win::IsRectEmpty(Rect(L"btn_display0")); }));
        ASSERT_TRUE(ClickOn(L"btn_display0"));
        ASSERT_TRUE(PumpUntil([&] { return Text(L"lab_mouse_name") == L"Zel VX4"; }));
    }
    // A left click through XTest in the middle of a control of the popup.
    bool ClickInPopup(const std::wstring& name) {
        const win::HWND popup = page->KeyPopupWindow();
        DuiLib::CPaintManagerUI* popupPm = popup ? DuiLib::FindPaintManager(popup) : nullptr;
        DuiLib::CControlUI* c = popupPm ? popupPm->FindControl(name.c_str()) : nullptr;
        if (!c)
            return false;
        popupPm->UpdateLayout();
        const win::RECT rc = c->GetPos();
        Display* d = probe->get();
        ::Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(d, SuiteHost()->NativeWindowId(popup), DefaultRootWindow(d), 0, 0, &x, &y,
                              &child);
        XTestFakeMotionEvent(d, DefaultScreen(d), x + (rc.left + rc.right) / 2, y + (rc.top + rc.bottom) / 2,
                             CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        return true;
    }
    bool PopupViewable() {
        const win::HWND popup = page->KeyPopupWindow();
        XWindowAttributes attrs{};
        const unsigned long xid = popup ? SuiteHost()->NativeWindowId(popup) : 0;
        return xid && XGetWindowAttributes(probe->get(), xid, &attrs) && attrs.map_state == IsViewable;
    }
    // The key button's popup, open and painted.
    void OpenPopupFor(const wchar_t* key) {
        ASSERT_TRUE(ClickOn(key));
        ASSERT_TRUE(PumpUntil([&] { return PopupViewable(); }));
        PumpUntil([] { return win::PendingMessageCount() == 0 && !g_main_context_pending(nullptr); }, 2s);
    }
    void Screenshot(const char* file) {
        PumpUntil([] { return win::PendingMessageCount() == 0 && !g_main_context_pending(nullptr); }, 2s);
        MainWindowOnDisplay::Screenshot((std::string(TEST_BINARY_DIR) + "/" + file).c_str());
    }

    MouseUI* page = nullptr;
    hid::sim::DeviceId id = 0;
    std::vector<ApplyResult> outcomes;
};

TEST_F(WrenfoldMousePageOnDisplay, AKeyAssignedInThePopupIsAppliedToTheMouse) {
    Start(1);
    if (!Prepared())
        return;
    const auto before = testsupport::BrislingOnlyBytes(*sim.operator->(), id);

    OpenPopupFor(L"btn_MouseKey_Click2");
    Screenshot("wrenfold-mouse-popup-en.png");
    ASSERT_TRUE(ClickInPopup(L"opt_MouseKey_Media"));
    DuiLib::CControlUI* list = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        DuiLib::CPaintManagerUI* popupPm = DuiLib::FindPaintManager(page->KeyPopupWindow());
        list = popupPm ? popupPm->FindControl(L"list_MouseKey_Media") : nullptr;
        return list && list->IsVisible();
    }));
    auto* media = static_cast<DuiLib::CListUI*>(list);
    ASSERT_GT(media->GetCount(), 1);
    const DuiLib::CDuiString item = media->GetItemAt(1)->GetName();
    const int code = keypages::ItemCode(item);
    ASSERT_TRUE(ClickInPopup(item.str()));
    MouseKeyRecord& key = page->Config().KeyLists[static_cast<std::size_t>(page->Config().CurProfile)].at(
        DuiLib::CDuiString(L"btn_MouseKey_Click2"));
    ASSERT_TRUE(PumpUntil([&] { return key.Code == code && page->KeyPopupWindow() == nullptr; }));
    EXPECT_EQ(Text(L"btn_MouseKey_Click2"), page->Config().GetKeyShowName(code).str());

    ASSERT_TRUE(ClickOn(L"btn_Mouse_Apply"));
    ASSERT_TRUE(PumpUntil([&] { return outcomes.size() == 1 && !page->IsApplying(); }, 60s));
    EXPECT_TRUE(Succeeded(outcomes.front()));

    // The mouse holds the page's image; Brisling's addresses are as they were.
    EXPECT_GT(testsupport::ExpectMouseHoldsImage(*sim.operator->(), id, page->Model()), 700);
    EXPECT_EQ(testsupport::BrislingOnlyBytes(*sim.operator->(), id), before);
    Screenshot("wrenfold-mouse-applied.png");
}

TEST_F(WrenfoldMousePageOnDisplay, ThePopupSpeaksChinese) {
    Start(0);
    if (!Prepared())
        return;
    EXPECT_EQ(Text(L"btn_Mouse_Apply"), L"应用");
    OpenPopupFor(L"btn_MouseKey_Click3");
    DuiLib::CPaintManagerUI* popupPm = DuiLib::FindPaintManager(page->KeyPopupWindow());
    ASSERT_TRUE(popupPm);
    DuiLib::CControlUI* media = popupPm->FindControl(L"opt_MouseKey_Media");
    ASSERT_TRUE(media);
    EXPECT_NE(media->GetText().str(), L"keysel_media");
    EXPECT_NE(media->GetText().str(), L"Media");
    Screenshot("wrenfold-mouse-popup-cn.png");
    ASSERT_TRUE(ClickInPopup(L"btn_MouseKey_Cancel"));
    ASSERT_TRUE(PumpUntil([&] { return page->KeyPopupWindow() == nullptr; }));
    ASSERT_TRUE(ClickOn(L"opt_mouse_light"));
    PumpUntil(
        [&] { return Control(L"btn_MouseLed_LedMode") && Control(L"btn_MouseLed_LedMode")->IsVisible(); });
    Screenshot("wrenfold-mouse-lighting-cn.png");
}

} // namespace
