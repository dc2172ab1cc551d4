// The spectrum view in a window of the GTK host on a real display, painted
// with the program's pictures: the screen shows what the library renders
// (read back from the X server, no input sent), a screenshot is kept for a
// look, and the sound engine started where no sound server answers reports
// "no mixer" while the window goes on showing new values.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>

#include "mouse/sound/SoundWave.h"
#include "mouse/sound/SpectrumTestWindow.h"
#include "mouse/sound/ui/SpectrumView.h"
#include "platform/audio/Audio.h"
#include "platform/audio/pulse/PulseBackend.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/gtk/GtkTestSupport.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "platform/win/x11/X11Display.h"
#include "platform/win/x11/X11TestSupport.h"
#include "support/ScopedTempDir.h"

namespace {

using namespace DuiLib;
using gtktest::PumpUntil;

using spectrumtest::SpectrumWindow;

// A bump of 54 values, highest in the middle.
std::vector<float> Bump(float height) {
    // Each value is height times exp(-(i-27)²/120). At i = 27 that is the height itself. At i = 0
    // the exponent is -729/120, about 0.0023 of the height, so Bump(3.0f) ends near 0.007.
    std::vector<float> v(54);
    for (int i = 0; i < 54; ++i)
        v[i] = height * static_cast<float>(std::exp(-((i - 27.0) * (i - 27.0)) / 120.0));
    return v;
}

// One GTK host is shared by the whole suite. Each test gets its own window, built from a skin
// written into its own temp directory, and a separate display handle, the probe, used only to ask
// about the window's state and to read its pixels back.
class SpectrumViewDisplay : public ::testing::Test {
protected:
    // The shared host lives across tests and is released once, after the last one.
    static void TearDownTestSuite() { gtktest::ReleaseSuiteHost(); }
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        host = gtktest::UseSuiteHost();
        ASSERT_TRUE(host);
        probe = win::x11::X11Display::Open();
        ASSERT_TRUE(probe);
        RegisterSpectrumView();
        // The pillar, back pillar and shadow files named in the skin are relative paths like
        // Home/Spectrum/pillar.png, found under this folder.
        CPaintManagerUI::SetResourcePath(win::Utf8ToWide(SOURCE_ROOT "/res").c_str());
        // The page's look: the window colour, 54 pillars 8 wide and 2 apart.
        window = std::make_unique<SpectrumWindow>(spectrumtest::WriteSkin(
            temp.path() / "spectrum.xml", "560,180", "bkcolor=\"#FF15171C\" inset=\"8,10,8,10\"",
            "height=\"160\" bkcolor=\"#FF1E2127\" pillarimage=\"file='Home/Spectrum/pillar.png'\" "
            "backpillarimage=\"file='Home/Spectrum/pillar_back.png'\" "
            "shadowimage=\"file='Home/Spectrum/shadow.png'\" shadowimageheight=\"16\" "
            "pillarimagewidth=\"8\" pillarSpacing=\"2\""));
        ASSERT_TRUE(window->Create(nullptr, L"Spectrum", UI_WNDSTYLE_DIALOG, 0, 40, 40, 560, 180));
        window->ShowWindow(true, true);
        // Mapping a window happens on the server's side; a grab taken before the window is
        // viewable would not show the window's pixels.
        ASSERT_TRUE(PumpUntil([&] { return Viewable(); }));
        // The sample points are computed from the view's position, so they need the layout to have
        // placed the view first.
        ASSERT_TRUE(PumpUntil([&] { return !win::IsRectEmpty(window->View()->GetPos()); }));
    }
    void TearDown() override {
        // Window and host are each checked because SetUp may have stopped before setting them.
        if (window && win::IsWindow(window->GetHWND()))
            win::DestroyWindow(window->GetHWND());
        window.reset();
        // Messages left by the destroy are drained, for at most two seconds, before the UI host is
        // detached and dropped.
        if (host)
            PumpUntil([] { return win::PendingMessageCount() == 0; }, std::chrono::seconds(2));
        DuiLib::SetUIHost(nullptr);
        host.reset();
    }

    // True only when the host has an X window id for the HWND, the server answers for it, and it
    // is IsViewable: mapped with all its ancestors mapped.
    bool Viewable() {
        const unsigned long xid = host->NativeWindowId(window->GetHWND());
        XWindowAttributes attrs{};
        return xid && XGetWindowAttributes(probe->get(), xid, &attrs) && attrs.map_state == IsViewable;
    }
    // Waits until the screen shows the library's rendering at the pillars'
    // middle columns; keeps the screenshot as a PNG. True when it did.
    bool ScreenMatchesRendering(const char* screenshot) {
        // The library's own rendering of the whole window is the reference. Its pixels are read as
        // 32-bit words with the top byte masked off, so that byte never counts.
        cairo_surface_t* rendered = window->PM().RenderToSurface();
        if (!rendered)
            return false;
        const int width = cairo_image_surface_get_width(rendered);
        const int height = cairo_image_surface_get_height(rendered);
        const auto renderedAt = [&](int x, int y) {
            const unsigned char* d = cairo_image_surface_get_data(rendered);
            return *reinterpret_cast<const std::uint32_t*>(d + y * cairo_image_surface_get_stride(rendered) +
                                                           x * 4) &
                   0xFFFFFFu;
        };
        const RECT view = window->View()->GetPos();
        std::vector<POINT> points;
        // Every third pillar is sampled, 18 of the 54, every 12 pixels down the view. Pillars
        // repeat every 10 pixels (8 wide, 2 apart), and +4 lands in the middle of the 8 columns;
        // for example, pillar 27 is sampled at view.left + 276.
        for (int i = 0; i < 54; i += 3)
            for (int y = view.top + 4; y < view.bottom; y += 12)
                points.push_back(POINT{view.left + 2 + i * 10 + 4, y});
        // One point in the window's inset, outside the view, checks the window background as well.
        points.push_back(POINT{3, 3});
        XImage* shot = nullptr;
        // Each attempt frees the previous grab and looks up the window's current position on the
        // root, so a window that moved between attempts is still found. The grab is the rendered
        // surface's size.
        const auto matches = [&] {
            if (shot)
                XDestroyImage(shot);
            Window child = 0;
            int ox = 0, oy = 0;
            XTranslateCoordinates(probe->get(), host->NativeWindowId(window->GetHWND()),
                                  DefaultRootWindow(probe->get()), 0, 0, &ox, &oy, &child);
            shot = XGetImage(probe->get(), DefaultRootWindow(probe->get()), ox, oy, width, height, AllPlanes,
                             ZPixmap);
            if (!shot)
                return false;
            for (const POINT& p : points)
                if (!Near(static_cast<std::uint32_t>(XGetPixel(shot, p.x, p.y)) & 0xFFFFFFu,
                          renderedAt(p.x, p.y)))
                    return false;
            return true;
        };
        // PumpUntil retries while the host paints. The last grab stays in shot whether or not it
        // matched, so the PNG also shows a failed comparison.
        const bool same = PumpUntil(matches);
        if (shot) {
            cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
            unsigned char* data = cairo_image_surface_get_data(screen);
            const int stride = cairo_image_surface_get_stride(screen);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) =
                        static_cast<std::uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFFu;
            cairo_surface_mark_dirty(screen);
            cairo_surface_write_to_png(screen, (std::string(TEST_BINARY_DIR) + "/" + screenshot).c_str());
            cairo_surface_destroy(screen);
            XDestroyImage(shot);
        }
        cairo_surface_destroy(rendered);
        return same;
    }
    // Each of the three low bytes may differ by at most 6, and the top byte is ignored. For
    // example, 0x272B33 against 0x2D3139 passes (6 in each byte), but against 0x2E3139 it fails.
    static bool Near(std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 6)
                return false;
        return true;
    }

    std::shared_ptr<gtk::CGtkHost> host;
    std::shared_ptr<win::x11::X11Display> probe;
    std::unique_ptr<SpectrumWindow> window;
    testsupport::ScopedTempDir temp;
};

TEST_F(SpectrumViewDisplay, TheScreenShowsThePillarsAsRendered) {
    // Pixels are compared as 0xRRGGBB words, which a screen of lower depth does not give.
    if (DefaultDepth(probe->get(), DefaultScreen(probe->get())) < 24)
        GTEST_SKIP() << "screen without true colour";
    EXPECT_TRUE(ScreenMatchesRendering("spectrum_screen_empty.png")) << "the back pillars";
    // With height 3, the middle pillar gets 3 and the outermost ones about 0.007 (see Bump).
    window->View()->SetValues(Bump(3.0f));
    EXPECT_TRUE(ScreenMatchesRendering("spectrum_screen_bump.png")) << "a bump of known values";
    // The middle pillar reaches the top; the outer ones stay low.
    cairo_surface_t* rendered = window->PM().RenderToSurface();
    ASSERT_TRUE(rendered);
    const RECT view = window->View()->GetPos();
    const auto at = [&](int x, int y) {
        const unsigned char* d = cairo_image_surface_get_data(rendered);
        return *reinterpret_cast<const std::uint32_t*>(d + y * cairo_image_surface_get_stride(rendered) +
                                                       x * 4) &
               0xFFFFFFu;
    };
    // These are the middle columns of pillar 27, the bump's peak, and pillar 0, its lowest:
    // view.left + 276 and view.left + 6.
    const int middle = view.left + 2 + 27 * 10 + 4;
    const int outer = view.left + 2 + 0 * 10 + 4;
    EXPECT_NE(at(middle, view.top + 3), 0x272B33u) << "the pillar, not its track, at the top";
    EXPECT_EQ(at(outer, view.top + 3), 0x272B33u) << "the track above a low pillar";
    cairo_surface_destroy(rendered);
}

TEST_F(SpectrumViewDisplay, WithoutASoundServerThereIsNoMixerAndTheWindowGoesOn) {
    // No sound server where the program would look for one.
    setenv("PULSE_SERVER", ("unix:" + (temp.path() / "no-server").string()).c_str(), 1);
    // The backend is made after PULSE_SERVER points at a socket path in the temp directory where
    // nothing was created. The previous backend is kept to be put back, and the engine's scope
    // closes first, so the engine is gone before the switch.
    auto previous = audio::SetBackend(audio::pulse::MakeBackend());
    EXPECT_FALSE(HasAudioMixer());
    {
        SoundWave engine;
        engine.SetSoundMode(3);
        engine.SetPaintManager(&window->PM());
        engine.SetMainWindow(window->GetHWND());
        EXPECT_FALSE(engine.Start());
        EXPECT_FALSE(engine.IsStarted());
        EXPECT_EQ(engine.GetLastError().rfind("no mixer", 0), 0u) << engine.GetLastError();
        // The engine here never started.
        engine.SendLightSettings(); // leaving sound mode: nothing runs, nothing hangs
    }
    // The backend and the environment are put back before the last check, so later tests in the
    // suite run on the usual backend.
    audio::SetBackend(std::move(previous));
    unsetenv("PULSE_SERVER");
    // The window still paints what it is given.
    window->View()->SetValues(Bump(1.0f));
    EXPECT_TRUE(ScreenMatchesRendering("spectrum_screen_no_mixer.png"));
}

} // namespace
