// The mouse page on the GTK host under X: Brisling's main window shows the
// demo mouse's settings, and choosing DPI levels with XTest clicks shows
// each level's value. A screenshot of each page goes beside the test for
// people to look at. Skipped without a display.
#include <gtest/gtest.h>

#include <cairo.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "core/Edition.h"
#include "mouse/ui/MouseUI.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/Text.h"
#include "platform/win/x11/X11Display.h"
#include "shell/K317MainWnd.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"

// X11 last: its macros (None, ...) would spoil the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using DuiLib::gtk::CGtkHost;

bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d && win::x11::DisplayAvailable();
}

// Handles messages and GTK events until pred holds or the limit passes.
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        bool any = false;
        win::MSG msg;
        while (win::PeekMessage(msg)) {
            if (msg.message == win::WM_QUIT)
                continue;
            if (!DuiLib::CPaintManagerUI::TranslateMessage(&msg))
                win::DispatchMessage(msg);
            any = true;
        }
        if (g_main_context_iteration(nullptr, FALSE))
            any = true;
        if (std::chrono::steady_clock::now() > end)
            return pred();
        if (!any)
            std::this_thread::sleep_for(5ms);
    }
    return true;
}

class MousePageOnDisplay : public ::testing::Test {
protected:
    MousePageOnDisplay() : dir(true) {}

    void SetUp() override {
        if (!HaveDisplay())
            GTEST_SKIP() << "no X display";
        SetEdition(Edition::Brisling);
        g_FirstScanDone = 0;
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        ASSERT_TRUE(win::SeedProgramFolder(dir.path(), fs::path(SOURCE_ROOT) / "res"));
        DuiLib::CPaintManagerUI::SetResourcePath(
            win::Utf8ToWide((dir.path() / "res").string() + "/").c_str());
        host = CGtkHost::Create();
        ASSERT_TRUE(host);
        DuiLib::SetUIHost(host);
        probe = win::x11::X11Display::Open();
        ASSERT_TRUE(probe);
        RegisterDeviceSpec spec = RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX4");
        spec.generation = 4;
        spec.serial = "D0";
        sim->AddDevice(spec);
        auto owned = std::make_unique<MouseUI>();
        page = owned.get();
        window = new CK317MainWnd(std::move(owned));
        ASSERT_TRUE(window->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 40, 30, 990, 690));
        hwnd = window->GetHWND();
        ASSERT_TRUE(PumpUntil([&] { return Viewable() && !Text(L"lab_mouse_name").empty(); }));
    }

    void TearDown() override {
        if (hwnd && win::IsWindow(hwnd))
            win::DestroyWindow(hwnd);
        if (host)
            PumpUntil([] { return win::PendingMessageCount() == 0; }, 2s);
        win::MSG msg;
        while (win::PeekMessage(msg)) {
        }
        DuiLib::SetUIHost(nullptr);
        g_hDevWr = hid::kInvalidHandle;
    }

    unsigned long Xid() { return host->NativeWindowId(hwnd); }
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
    std::wstring Text(const wchar_t* name) {
        DuiLib::CControlUI* c = window->PM().FindControl(name);
        return c ? c->GetText().str() : std::wstring();
    }
    // A left click in the middle of a control, through XTest.
    void XClick(const wchar_t* name) {
        window->PM().UpdateLayout();
        DuiLib::CControlUI* c = window->PM().FindControl(name);
        ASSERT_TRUE(c) << win::WideToUtf8(name);
        const win::RECT rc = c->GetPos();
        ASSERT_FALSE(win::IsRectEmpty(rc)) << win::WideToUtf8(name);
        Display* d = probe->get();
        const win::POINT o = Origin();
        XTestFakeMotionEvent(d, DefaultScreen(d), o.x + (rc.left + rc.right) / 2,
                             o.y + (rc.top + rc.bottom) / 2, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
    }
    // The window as the screen shows it, written as a PNG beside the test.
    void Screenshot(const char* file) {
        PumpUntil([] { return false; }, 300ms);
        Display* d = probe->get();
        const win::POINT o = Origin();
        XImage* shot = XGetImage(d, DefaultRootWindow(d), o.x, o.y, 990, 690, AllPlanes, ZPixmap);
        ASSERT_TRUE(shot);
        cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 990, 690);
        unsigned char* data = cairo_image_surface_get_data(png);
        const int stride = cairo_image_surface_get_stride(png);
        for (int y = 0; y < 690; ++y)
            for (int x = 0; x < 990; ++x)
                *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) =
                    static_cast<std::uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFFu;
        cairo_surface_mark_dirty(png);
        cairo_surface_write_to_png(png, (std::string(TEST_BINARY_DIR) + "/" + file).c_str());
        cairo_surface_destroy(png);
        XDestroyImage(shot);
    }

    testsupport::ScopedTempDir dir;
    testsupport::RegisterSim sim;
    std::shared_ptr<CGtkHost> host;
    std::shared_ptr<win::x11::X11Display> probe;
    MouseUI* page = nullptr;
    CK317MainWnd* window = nullptr;
    win::HWND hwnd = nullptr;
};

TEST_F(MousePageOnDisplay, ClickingDpiLevelsShowsTheirValues) {
    EXPECT_EQ(Text(L"lab_mouse_name"), L"Zel VX4");
    Screenshot("mouse-page-buttons.png");
    auto* tabs = static_cast<DuiLib::CTabLayoutUI*>(window->PM().FindControl(L"tab_mouse"));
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
