// What the display tests of both programs share: whether a display is
// there, a message and GTK event pump, pixel colours and the one GTK host
// of the test process.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dui/UIlib.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/x11/X11Display.h"

// X11 last: its macros (None, ...) would spoil the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace displaytest {

using namespace std::chrono_literals;
using DuiLib::gtk::CGtkHost;

inline bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d && win::x11::DisplayAvailable();
}

// Handles messages and GTK events until pred holds or the limit passes.
// A bound on waiting, generous for sanitized builds on a busy machine; the
// tests wait for what they check, never for a time.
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

inline std::shared_ptr<CGtkHost>& SuiteHost() {
    static std::shared_ptr<CGtkHost> host;
    return host;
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

} // namespace displaytest
