// Wrenfold under X with the GTK host: the main window shows its tabs and the
// row of device buttons of two mice, a keyboard and a pad (a screenshot is
// written for people to look at), and XTest clicks on device buttons and
// tabs switch the page. Skipped without a display.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Edition.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/Text.h"
#include "shell/WrenfoldMainWnd.h"
#include "shell/uikit/ControlAttributesFactory.h"
#include "shell/uikit/LayoutAttributeClasses.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"

#include "DisplayTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

namespace fs = std::filesystem;
using namespace displaytest;

class WrenfoldOnDisplay : public ::testing::Test {
protected:
    WrenfoldOnDisplay() : dir(true) {}
    static void TearDownTestSuite() { SuiteHost().reset(); }

    void SetUp() override {
        if (!HaveDisplay())
            GTEST_SKIP() << "no X display";
        SetEdition(Edition::Wrenfold);
        RegisterLayoutAttributeClasses();
        g_FirstScanDone = 0;
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        ASSERT_TRUE(win::SeedProgramFolder(dir.path(), fs::path(SOURCE_ROOT) / "res-wrenfold"));
        ASSERT_TRUE(win::SeedProgramFolder(dir.path(), fs::path(SOURCE_ROOT) / "res"));
        DuiLib::CPaintManagerUI::SetResourcePath(
            win::Utf8ToWide((dir.path() / "res").string() + "/").c_str());
        if (!SuiteHost())
            SuiteHost() = CGtkHost::Create();
        ASSERT_TRUE(SuiteHost());
        DuiLib::SetUIHost(SuiteHost());
        probe = win::x11::X11Display::Open();
        ASSERT_TRUE(probe);
        RegisterDeviceSpec specs[] = {RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4"),
                                      RegisterDeviceSpec::Mouse(0x1440, L"Zel_Qor-VX0"),
                                      RegisterDeviceSpec::Keyboard(0x2351, L"Zel_Qor-LT1"),
                                      RegisterDeviceSpec::Pad(0x3031, L"Zel_Qor-MAT1")};
        specs[0].generation = 4;
        specs[2].reportWord = 256;
        specs[3].reportWord = 1;
        int n = 0;
        for (RegisterDeviceSpec& spec : specs) {
            spec.serial = "W" + std::to_string(n++);
            sim->AddDevice(spec);
        }
        window = new CMainWnd;
        ASSERT_TRUE(window->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 40, 30, 990, 690));
        hwnd = window->GetHWND();
        ASSERT_TRUE(PumpUntil([&] { return Viewable() && Row() && Row()->GetCount() == 4; }));
    }

    void TearDown() override {
        if (hwnd && win::IsWindow(hwnd))
            win::DestroyWindow(hwnd);
        if (SuiteHost())
            PumpUntil([] { return win::PendingMessageCount() == 0; }, 2s);
        win::MSG msg;
        while (win::PeekMessage(msg)) {
        }
        DuiLib::SetUIHost(nullptr);
        ClearControlAttributesTypes();
        SetEdition(Edition::Brisling);
        g_hDevWr = hid::kInvalidHandle;
    }

    DuiLib::CContainerUI* Row() {
        return static_cast<DuiLib::CContainerUI*>(window->PM().FindControl(L"device_item_hlayout"));
    }
    unsigned long Xid() { return SuiteHost()->NativeWindowId(hwnd); }
    bool Viewable() {
        XWindowAttributes attrs{};
        return Xid() && XGetWindowAttributes(probe->get(), Xid(), &attrs) && attrs.map_state == IsViewable;
    }
    win::POINT Origin() {
        Window child = 0;
        win::POINT o{};
        XTranslateCoordinates(probe->get(), Xid(), DefaultRootWindow(probe->get()), 0, 0, &o.x, &o.y, &child);
        return o;
    }
    win::RECT Rect(const wchar_t* name) {
        DuiLib::CControlUI* c = window->PM().FindControl(name);
        return c ? c->GetPos() : win::RECT{};
    }
    int TabItem() {
        auto* tab = static_cast<DuiLib::CTabLayoutUI*>(window->PM().FindControl(L"tab_main"));
        return tab ? tab->GetCurSel() : -1;
    }
    // A click through XTest in the middle of a named control.
    bool ClickOn(const wchar_t* name) {
        window->PM().UpdateLayout(); // a tab that has just appeared moved the others
        const win::RECT rc = Rect(name);
        if (win::IsRectEmpty(rc))
            return false;
        Display* d = probe->get();
        const win::POINT o = Origin();
        XTestFakeMotionEvent(d, DefaultScreen(d), o.x + (rc.left + rc.right) / 2,
                             o.y + (rc.top + rc.bottom) / 2, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        return true;
    }

    testsupport::ScopedTempDir dir;
    testsupport::RegisterSim sim;
    std::shared_ptr<win::x11::X11Display> probe;
    CMainWnd* window = nullptr;
    win::HWND hwnd = nullptr;
};

TEST_F(WrenfoldOnDisplay, TheMainWindowShowsItsTabsAndTheDeviceRow) {
    Display* d = probe->get();
    if (DefaultDepth(d, DefaultScreen(d)) < 24)
        GTEST_SKIP() << "screen without true colour";
    // Points of the palette the window must show: the caption, the device
    // strip, the selected console tab and a tile of each device button.
    ExpectedPixels expected = {{{300, 6}, 0x1E2127},
                               {{980, 120}, 0x1A1D23},
                               {{Rect(L"btn_console").left + 6, Rect(L"btn_console").top + 4}, 0x00A2E8}};
    for (int i = 0; i < 4; ++i) {
        const win::RECT rc = Rect((L"btn_display" + std::to_wstring(i)).c_str());
        ASSERT_FALSE(win::IsRectEmpty(rc)) << i;
        expected.push_back({{rc.left + 8, rc.bottom - 8}, 0x272B33});
    }
    ExpectPaintedWindow(
        d, [&] { return Origin(); }, expected, TEST_BINARY_DIR "/wrenfold-main-window.png");
}

TEST_F(WrenfoldOnDisplay, ClicksOnDevicesAndTabsSwitchThePage) {
    struct Step {
        const wchar_t* control;
        int item; // "tab_main" item afterwards
        int kind; // kind in front afterwards
    };
    const Step steps[] = {
        {L"btn_display2", 3, 2},                          // the keyboard: its tab appears
        {L"btn_Mac", 1, 0},      {L"btn_display0", 2, 1}, // a mouse
        {L"btn_kb", 3, 2},       {L"btn_display3", 4, 3}, // the pad
        {L"btn_console", 0, 0},  {L"btn_Null", 2, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(win::WideToUtf8(s.control));
        ASSERT_TRUE(PumpUntil([&] { return !win::IsRectEmpty(Rect(s.control)); }));
        ASSERT_TRUE(ClickOn(s.control));
        EXPECT_TRUE(PumpUntil([&] { return TabItem() == s.item && window->CurKind() == s.kind; }));
    }
}

} // namespace
