// What the display tests of the main windows share (GTK host under X, XTest
// input): whether a display is there, a message and GTK event pump, pixel
// colours and screenshots, and a fixture that shows a main window of either
// program on the sim devices a test adds.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/Edition.h"
#include "device/FindDev.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ProgramFolder.h"
#include "platform/win/Text.h"
#include "platform/win/Timers.h"
#include "platform/win/x11/X11Display.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"

// X11 last: its macros (None, ...) would spoil the names above (the GTK
// test helpers include it too).
#include "platform/dui/gtk/GtkTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace displaytest {

using namespace std::chrono_literals;
using DuiLib::gtk::CGtkHost;
using gtktest::SuiteHost;

inline bool HaveDisplay() {
    return x11test::DisplayReachable();
}

// Handles messages and GTK events until pred holds or the limit passes.
// A bound on waiting, generous for sanitized builds on a busy machine; the
// tests wait for what they check, never for a time. A WM_QUIT posted by a
// window that ends is dropped (the test's loop is not the program's).
inline bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 90s) {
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

inline std::uint32_t Rgb(unsigned long pixel) {
    return static_cast<std::uint32_t>(pixel) & 0xFFFFFFu;
}

inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 8) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}

// Writes the first width x height pixels of a screenshot as a PNG.
inline void WritePng(XImage* shot, int width, int height, const char* file) {
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) = Rgb(XGetPixel(shot, x, y));
    cairo_surface_mark_dirty(png);
    cairo_surface_write_to_png(png, file);
    cairo_surface_destroy(png);
}

// Points of a window and the palette colour each must show.
using ExpectedPixels = std::vector<std::pair<win::POINT, std::uint32_t>>;

// Takes the window's picture (990 x 690 from `origin` on the root window)
// until every expected pixel shows (or the pump gives up), writes it to
// `png` for people to look at and checks every point.
inline void ExpectPaintedWindow(Display* d, const std::function<win::POINT()>& origin,
                                const ExpectedPixels& expected, const char* png) {
    XImage* shot = nullptr;
    const bool painted = PumpUntil([&] {
        if (shot)
            XDestroyImage(shot);
        const win::POINT o = origin();
        shot = XGetImage(d, DefaultRootWindow(d), o.x, o.y, 990, 690, AllPlanes, ZPixmap);
        if (!shot)
            return false;
        for (const auto& [p, colour] : expected)
            if (!Near(Rgb(XGetPixel(shot, p.x, p.y)), colour))
                return false;
        return true;
    });
    ASSERT_TRUE(shot);
    WritePng(shot, 990, 690, png);
    for (const auto& [p, colour] : expected)
        EXPECT_TRUE(Near(Rgb(XGetPixel(shot, p.x, p.y)), colour)) << p.x << "," << p.y;
    XDestroyImage(shot);
    EXPECT_TRUE(painted);
}

// A hidden window of the test whose timer runs a step at a time, also
// while a modal window of the program runs its own loop. The next step is
// timed from the end of the last one: a step slower than the interval (a
// screenshot under a sanitizer on a busy machine) would otherwise find its
// timer due again at once, and the loop, which takes a due timer before it
// lets GTK paint, would never draw what the step waits for.
class StepTimerWindow : public DuiLib::CWindowWnd {
public:
    std::function<bool()> step; // true when it is done
    // Runs `step` every `intervalMs` until it is done (the window made first).
    void Start(win::UINT intervalMs = 20) {
        interval_ = intervalMs;
        win::SetTimer(GetHWND(), kTimer, interval_);
    }
    void Stop() { win::KillTimer(GetHWND(), kTimer); }
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"TestStepTimer"; }
    win::LRESULT HandleMessage(win::UINT uMsg, win::WPARAM wParam, win::LPARAM lParam) override {
        if (uMsg == win::WM_TIMER && wParam == kTimer) {
            Stop();
            if (step && step())
                step = nullptr;
            if (step)
                win::SetTimer(GetHWND(), kTimer, interval_);
            return 0;
        }
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }

private:
    static constexpr win::UINT_PTR kTimer = 1;
    win::UINT interval_ = 20;
};

// A main window (990 x 690 at 40,30) of either program on the display, in a
// program folder of its own, on the sim bus `sim`. A test's SetUp calls
// Prepare, adds its devices, then Show; the window goes in TearDown.
class MainWindowOnDisplay : public ::testing::Test {
protected:
    MainWindowOnDisplay() : dir(true) {}
    static void TearDownTestSuite() { gtktest::ReleaseSuiteHost(); }

    // The edition, the program folder seeded from the shipped trees (the
    // first one's files win), the suite's GTK host and an X connection to
    // look with. Skips the test without a display.
    void Prepare(Edition edition, std::initializer_list<const char*> shippedTrees) {
        if (!HaveDisplay())
            GTEST_SKIP() << "no X display";
        SetEdition(edition);
        g_FirstScanDone = 0;
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        for (const char* tree : shippedTrees)
            ASSERT_TRUE(win::SeedProgramFolder(dir.path(), std::filesystem::path(SOURCE_ROOT) / tree));
        DuiLib::CPaintManagerUI::SetResourcePath(
            win::Utf8ToWide((dir.path() / "res").string() + "/").c_str());
        ASSERT_TRUE(gtktest::UseSuiteHost());
        probe = win::x11::X11Display::Open();
        ASSERT_TRUE(probe);
    }
    bool Prepared() const { return probe && !IsSkipped() && !HasFatalFailure(); }

    // Creates the window (it deletes itself when destroyed).
    template <class MainWindow> void Show(MainWindow* window) {
        pm = &window->PM();
        ASSERT_TRUE(window->Create(nullptr, L"Wrenfold", 0x96C80000, 0, 40, 30, 990, 690));
        hwnd = window->GetHWND();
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
        SetEdition(Edition::Brisling);
        g_hDevWr = hid::kInvalidHandle;
    }

    unsigned long Xid() { return SuiteHost()->NativeWindowId(hwnd); }
    bool Viewable() {
        XWindowAttributes attrs{};
        return Xid() && XGetWindowAttributes(probe->get(), Xid(), &attrs) && attrs.map_state == IsViewable;
    }
    win::POINT Origin() {
        ::Window child = 0;
        win::POINT o{};
        XTranslateCoordinates(probe->get(), Xid(), DefaultRootWindow(probe->get()), 0, 0, &o.x, &o.y, &child);
        return o;
    }
    DuiLib::CControlUI* Control(const wchar_t* name) { return pm->FindControl(name); }
    std::wstring Text(const wchar_t* name) {
        DuiLib::CControlUI* c = Control(name);
        return c ? c->GetText().str() : std::wstring();
    }
    win::RECT Rect(const wchar_t* name) {
        DuiLib::CControlUI* c = Control(name);
        return c ? c->GetPos() : win::RECT{};
    }
    // A left click through XTest in the middle of a control; false when the
    // control is missing or has no place on the window.
    bool ClickOn(DuiLib::CControlUI* c) {
        if (!c)
            return false;
        pm->UpdateLayout(); // a control that has just appeared moved the others
        const win::RECT rc = c->GetPos();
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
    bool ClickOn(const wchar_t* name) { return ClickOn(Control(name)); }
    // The same in another of our windows (a popup, a settings window).
    bool ClickIn(win::HWND owner, const wchar_t* name) {
        DuiLib::CPaintManagerUI* owners = DuiLib::FindPaintManager(owner);
        DuiLib::CControlUI* c = owners ? owners->FindControl(name) : nullptr;
        if (!c || win::IsRectEmpty(c->GetPos()))
            return false;
        Display* d = probe->get();
        const win::RECT rc = c->GetPos();
        ::Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(d, SuiteHost()->NativeWindowId(owner), DefaultRootWindow(d),
                              (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, &x, &y, &child);
        XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        return true;
    }
    // Whether another of our windows is on the screen.
    bool WindowViewable(win::HWND h) {
        XWindowAttributes attrs{};
        const unsigned long xid = h ? SuiteHost()->NativeWindowId(h) : 0;
        return xid && XGetWindowAttributes(probe->get(), xid, &attrs) && attrs.map_state == IsViewable;
    }
    // The window as the screen shows it, written as a PNG for people to look
    // at (a smaller window than the main one gives its own size).
    void Screenshot(const char* file, int width = 990, int height = 690) {
        Display* d = probe->get();
        const win::POINT o = Origin();
        XImage* shot = XGetImage(d, DefaultRootWindow(d), o.x, o.y, width, height, AllPlanes, ZPixmap);
        ASSERT_NE(shot, nullptr);
        WritePng(shot, width, height, file);
        XDestroyImage(shot);
    }

    testsupport::ScopedTempDir dir;
    testsupport::RegisterSim sim;
    std::shared_ptr<win::x11::X11Display> probe;
    DuiLib::CPaintManagerUI* pm = nullptr;
    win::HWND hwnd = nullptr;
};

} // namespace displaytest
