// Wrenfold under X with the GTK host: the main window shows its tabs and the
// row of device buttons of two mice, a keyboard and a pad (a screenshot is
// written for people to look at), and XTest clicks on device buttons and
// tabs switch the page and mark the tile of the device in front. Skipped
// without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "WrenfoldDisplaySupport.h"
#include "macro/ui/MacroPage.h"
#include "mouse/ui/MousePage.h"

namespace {

using namespace displaytest;

class WrenfoldOnDisplay : public WrenfoldWindowOnDisplay {
protected:
    void SetUp() override {
        PrepareWrenfold();
        if (!Prepared())
            return;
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
        // The program's own mouse and macro pages, as the program has them.
        WrenfoldPages pages;
        pages.mouse = MakeMousePage();
        pages.macro = std::make_unique<MacroPage>();
        window = new CMainWnd(std::move(pages));
        Show(window);
        ASSERT_TRUE(PumpUntil([&] { return Viewable() && Row() && Row()->GetCount() == 4; }));
    }

    CMainWnd* window = nullptr;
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
        int item;                  // "tab_main" item afterwards
        int kind;                  // kind in front afterwards
        int marked;                // the tile drawn selected (-1: none)
        const char* png = nullptr; // the page for people to look at
    };
    const Step steps[] = {
        {L"btn_display2", 3, 2, 2}, // the keyboard: its tab appears
        {L"btn_Mac", 1, 0, -1, "wrenfold-macro-page.png"},
        {L"btn_display0", 2, 1, 0, "wrenfold-mouse-page.png"}, // a mouse
        {L"btn_kb", 3, 2, 2},
        {L"btn_display3", 4, 3, 3}, // the pad
        {L"btn_console", 0, 0, -1},
        {L"btn_Null", 2, 1, 0},
    };
    // Each tile's corner in the palette's selected (accentDim) or plain (raised) colour.
    const auto tilesShow = [&](int marked) {
        Display* d = probe->get();
        const win::POINT o = Origin();
        for (int i = 0; i < 4; ++i) {
            const win::RECT rc = Rect((L"btn_display" + std::to_wstring(i)).c_str());
            XImage* pixel = XGetImage(d, DefaultRootWindow(d), o.x + rc.left + 8, o.y + rc.bottom - 8, 1, 1,
                                      AllPlanes, ZPixmap);
            if (!pixel)
                return false;
            const std::uint32_t colour = Rgb(XGetPixel(pixel, 0, 0));
            XDestroyImage(pixel);
            if (!Near(colour, i == marked ? 0x0B5F86 : 0x272B33))
                return false;
        }
        return true;
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(win::WideToUtf8(s.control));
        ASSERT_TRUE(PumpUntil([&] { return !win::IsRectEmpty(Rect(s.control)); }));
        ASSERT_TRUE(ClickOn(s.control));
        EXPECT_TRUE(PumpUntil([&] { return TabItem() == s.item && window->CurKind() == s.kind; }));
        if (DefaultDepth(probe->get(), DefaultScreen(probe->get())) >= 24) {
            // The pointer leaves the tiles (a tile under it shows its hover picture).
            Display* d = probe->get();
            const win::POINT o = Origin();
            XTestFakeMotionEvent(d, DefaultScreen(d), o.x + 100, o.y + 100, CurrentTime);
            XSync(d, False);
            EXPECT_TRUE(PumpUntil([&] { return tilesShow(s.marked); }, 10s));
        }
        if (s.png) {
            PumpUntil([] { return win::PendingMessageCount() == 0 && !g_main_context_pending(nullptr); }, 2s);
            Screenshot((std::string(TEST_BINARY_DIR) + "/" + s.png).c_str());
        }
    }
    // The mouse page shows the chosen mouse.
    EXPECT_EQ(Text(L"lab_mouse_name"), L"Zel VX4");
}

} // namespace
