// With a display scale of 2, one unit everywhere: the work area, the
// pointer and window positions are the display's logical pixels (the X
// server's halved), a window is placed where it was asked to be (on the
// screen), and the paint manager reports the scale. Skipped without a
// display.
#include <gtest/gtest.h>

#include "platform/dui/gtk/GtkTestSupport.h"

#include "apps/dui-demo/window/DemoWindow.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/x11/X11Display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <thread>

namespace {

using gtktest::PumpUntil;

using namespace std::chrono_literals;

TEST(ScaledDisplay, OneUnitEverywhere) {
    SKIP_WITHOUT_DISPLAY();
    auto host = DuiLib::gtk::CGtkHost::Create();
    ASSERT_TRUE(host);
    DuiLib::SetUIHost(host);
    auto probe = win::x11::X11Display::Open();
    ASSERT_TRUE(probe);
    Display* d = probe->get();
    const int screenW = DisplayWidth(d, DefaultScreen(d));
    const int screenH = DisplayHeight(d, DefaultScreen(d));

    EXPECT_EQ(win::GetDisplayScalePercent(), 200);
    win::RECT area{};
    ASSERT_TRUE(win::GetWorkArea(&area));
    EXPECT_EQ(area, (win::RECT{0, 0, screenW / 2, screenH / 2}));
    XTestFakeMotionEvent(d, DefaultScreen(d), 300, 240, CurrentTime);
    XSync(d, False);
    win::POINT cursor{};
    ASSERT_TRUE(PumpUntil([&] { return win::GetCursorPos(&cursor) && cursor.x == 150 && cursor.y == 120; }))
        << cursor.x << "," << cursor.y;

    {
        dui_demo::CDemoWindow window;
        ASSERT_TRUE(window.Create(nullptr, L"Scaled", DuiLib::UI_WNDSTYLE_DIALOG, 0, 100, 80, 320, 240));
        EXPECT_EQ(window.GetPaintManager().GetDPIScale(), 200);
        window.CenterWindow();
        win::RECT placed{};
        win::GetWindowRect(window.GetHWND(), &placed);
        // Centred in the logical work area, so wholly on the screen.
        EXPECT_EQ(placed.left, (area.right - 320) / 2);
        EXPECT_EQ(placed.top, (area.bottom - 240) / 2);
        window.ShowWindow(true, true);
        const unsigned long xid = host->NativeWindowId(window.GetHWND());
        auto geometry = [&](int& x, int& y, unsigned& w, unsigned& h) {
            Window child = 0;
            XWindowAttributes attrs{};
            if (!xid || !XGetWindowAttributes(d, xid, &attrs) || attrs.map_state != IsViewable)
                return false;
            XTranslateCoordinates(d, xid, DefaultRootWindow(d), 0, 0, &x, &y, &child);
            w = static_cast<unsigned>(attrs.width);
            h = static_cast<unsigned>(attrs.height);
            return true;
        };
        int x = 0, y = 0;
        unsigned w = 0, h = 0;
        ASSERT_TRUE(
            PumpUntil([&] { return host->NativeWindowId(window.GetHWND()) && geometry(x, y, w, h); }));
        // On the X server: twice the logical position and size, on the screen.
        EXPECT_EQ(x, 2 * placed.left);
        EXPECT_EQ(y, 2 * placed.top);
        EXPECT_EQ(w, 640u);
        EXPECT_EQ(h, 480u);
        EXPECT_LE(x + static_cast<int>(w), screenW);
        EXPECT_LE(y + static_cast<int>(h), screenH);
        win::DestroyWindow(window.GetHWND());
        PumpUntil([] { return win::PendingMessageCount() == 0; }, 2s);
    }
    DuiLib::SetUIHost(nullptr);
}

} // namespace
