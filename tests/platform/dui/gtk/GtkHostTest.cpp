// The GTK host on a real display (Xvfb in the test run): the demo window
// shows, the screen matches the library's own rendering (a see-through
// window over its owner shows the owner beneath), clicks and typing
// sent through XTest reach the controls, and the host's dialogs keep every
// window's messages flowing. Skipped without a display.
#include <gtest/gtest.h>

#include "platform/dui/gtk/GtkTestSupport.h"

#include "apps/dui-demo/window/DemoWindow.h"
#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/Combo.h"
#include "platform/dui/core/Control.h"
#include "platform/dui/gtk/GtkFrameLog.h"
#include "platform/dui/gtk/GtkHost.h"
#include "platform/dui/gtk/GtkMainLoop.h"
#include "platform/dui/gtk/GtkTrayIcon.h"
#include "platform/win/Desktop.h"
#include "platform/win/KeyCapture.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Text.h"
#include "platform/win/Timers.h"
#include "platform/win/x11/X11Display.h"

#include <fcntl.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using gtktest::PumpUntil;

using namespace std::chrono_literals;
using DuiLib::gtk::CGtkHost;

// Keeps the low 24 bits of the pixel, which hold red, green and blue, and drops the top byte.
unsigned Rgb(std::uint32_t argb) {
    return argb & 0xFFFFFFu;
}

// Compares the three low bytes one at a time. For example, 0x20C040 and 0x22BE40 pass with
// tolerance 2, but 0x23C040 fails because its first channel differs by 3.
bool Near(unsigned a, unsigned b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

// One host is shared by the whole suite and released in TearDownTestSuite. probe is a second X
// connection that reads the screen and injects input through XTest, and each test gets a fresh
// demo window of 320x240 at (60,50).
class GtkHost : public ::testing::Test {
protected:
    static void TearDownTestSuite() { gtktest::ReleaseSuiteHost(); }
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        host = gtktest::UseSuiteHost();
        ASSERT_TRUE(host);
        probe = win::x11::X11Display::Open();
        ASSERT_TRUE(probe);
        window = std::make_unique<dui_demo::CDemoWindow>();
        ASSERT_TRUE(
            window->Create(nullptr, L"GTK host test", DuiLib::UI_WNDSTYLE_DIALOG, 0, 60, 50, 320, 240));
        window->ShowWindow(true, true);
        // Positions and pixels are used only once the X server reports the window viewable.
        ASSERT_TRUE(PumpUntil([&] { return Viewable(); }));
        // Laid out and painted once.
        DuiLib::CControlUI* root = window->GetPaintManager().GetRoot();
        ASSERT_TRUE(root);
        ASSERT_TRUE(PumpUntil([&] { return !win::IsRectEmpty(root->GetPos()); }));
    }
    // Destroys the window and releases button 1 in case a test ended with it pressed. It then
    // drains pending messages for up to 2 s and clears the global host before dropping this
    // reference.
    void TearDown() override {
        if (window && win::IsWindow(window->GetHWND()))
            win::DestroyWindow(window->GetHWND());
        window.reset();
        if (probe) {
            XTestFakeButtonEvent(probe->get(), 1, False, CurrentTime);
            XSync(probe->get(), False);
        }
        if (host)
            PumpUntil([] { return win::PendingMessageCount() == 0; }, 2s);
        DuiLib::SetUIHost(nullptr);
        host.reset();
    }

    bool Viewable() { return ViewableId(host->NativeWindowId(window->GetHWND())); }
    // Returns false for id 0, when the host has no native window yet; otherwise the X map state
    // must be IsViewable, which also requires every ancestor to be mapped.
    bool ViewableId(unsigned long xid) {
        if (!xid)
            return false;
        XWindowAttributes attrs{};
        return XGetWindowAttributes(probe->get(), xid, &attrs) && attrs.map_state == IsViewable;
    }
    // The window's client origin on the screen, as the X server has it.
    win::POINT Origin() {
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(probe->get(), host->NativeWindowId(window->GetHWND()),
                              DefaultRootWindow(probe->get()), 0, 0, &x, &y, &child);
        return win::POINT{x, y};
    }
    // Records a failure and returns an empty rectangle when the control is missing, so callers
    // carry on without dereferencing null.
    win::RECT ControlRect(const wchar_t* name) {
        DuiLib::CControlUI* control = window->GetPaintManager().FindControl(name);
        EXPECT_TRUE(control) << name;
        return control ? control->GetPos() : win::RECT{};
    }
    void ClickAt(const win::RECT& rc) { ClickAtIn(window->GetHWND(), rc); }
    // Moves the pointer to the centre of rc, turning hwnd's client coordinates into screen
    // coordinates, then presses and releases button 1. XSync makes the server process the events
    // before the test starts pumping.
    void ClickAtIn(win::HWND hwnd, const win::RECT& rc) {
        Window child = 0;
        win::POINT o{};
        XTranslateCoordinates(probe->get(), host->NativeWindowId(hwnd), DefaultRootWindow(probe->get()), 0, 0,
                              &o.x, &o.y, &child);
        Display* d = probe->get();
        XTestFakeMotionEvent(d, DefaultScreen(d), o.x + (rc.left + rc.right) / 2,
                             o.y + (rc.top + rc.bottom) / 2, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
    }
    void Type(KeySym sym) {
        Display* d = probe->get();
        // Maps the keysym through the server's current keyboard mapping before pressing and
        // releasing that key.
        const KeyCode code = XKeysymToKeycode(d, sym);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        XSync(d, False);
    }
    // Searches the notifications the demo window has recorded for one of the given type from the
    // given sender.
    bool Notified(const wchar_t* type, const wchar_t* sender) {
        for (const auto& n : window->Notifications())
            if (n.type == type && n.sender == sender)
                return true;
        return false;
    }

    std::shared_ptr<CGtkHost> host;
    std::shared_ptr<win::x11::X11Display> probe;
    std::unique_ptr<dui_demo::CDemoWindow> window;
};

// Compares the screen with the paint manager's own cairo rendering at chosen points, and writes
// both pictures as PNG files for inspection.
TEST_F(GtkHost, ScreenMatchesTheLibrarysRendering) {
    if (DefaultDepth(probe->get(), DefaultScreen(probe->get())) < 24)
        GTEST_SKIP() << "screen without true colour";
    cairo_surface_t* rendered = window->GetPaintManager().RenderToSurface();
    ASSERT_TRUE(rendered);
    const int width = cairo_image_surface_get_width(rendered);
    const int height = cairo_image_surface_get_height(rendered);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    cairo_surface_write_to_png(rendered, TEST_BINARY_DIR "/gtk_rendered.png");
    // Reads four bytes per pixel at row y, using the surface stride for the row offset.
    auto renderedAt = [&](int x, int y) {
        const unsigned char* data = cairo_image_surface_get_data(rendered);
        const int stride = cairo_image_surface_get_stride(rendered);
        return Rgb(*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4));
    };

    // A few points away from text: background, both options, the edit, the button.
    std::vector<win::POINT> points = {{5, 5}, {5, 200}, {300, 120}};
    // Adds two points per control, inset 3 from the top-left and 4 from the bottom-right corner,
    // so both fall inside the control's rectangle.
    for (const wchar_t* name : {L"opt_a", L"opt_b", L"edit", L"btn_close"}) {
        const win::RECT rc = ControlRect(name);
        points.push_back(win::POINT{rc.left + 3, rc.top + 3});
        points.push_back(win::POINT{rc.right - 4, rc.bottom - 4});
    }
    XImage* shot = nullptr;
    // Each retry frees the previous screenshot and grabs the screen again at the client origin, at
    // the rendering's size.
    auto grab = [&] {
        if (shot)
            XDestroyImage(shot);
        const win::POINT o = Origin();
        shot = XGetImage(probe->get(), DefaultRootWindow(probe->get()), o.x, o.y, width, height, AllPlanes,
                         ZPixmap);
        return shot != nullptr;
    };
    auto matches = [&] {
        if (!grab())
            return false;
        for (const auto& p : points)
            if (!Near(static_cast<unsigned>(XGetPixel(shot, p.x, p.y)) & 0xFFFFFFu, renderedAt(p.x, p.y), 6))
                return false;
        return true;
    };
    // Retries until every point is within 6 per channel or PumpUntil gives up. The result is only
    // checked after the screenshot is written out, so a mismatch still leaves both PNG files.
    const bool same = PumpUntil(matches);

    // The screenshot beside the rendering, for a look.
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(screen);
    const int stride = cairo_image_surface_get_stride(screen);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) =
                static_cast<std::uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFFu;
    // Cairo must be told when its data was written directly, before it encodes the surface.
    cairo_surface_mark_dirty(screen);
    cairo_surface_write_to_png(screen, TEST_BINARY_DIR "/gtk_screenshot.png");
    // Repeats the comparison point by point, so a failure names each pixel that differs.
    for (const auto& p : points)
        EXPECT_PRED3(Near, static_cast<unsigned>(XGetPixel(shot, p.x, p.y)) & 0xFFFFFFu, renderedAt(p.x, p.y),
                     6)
            << "at " << p.x << "," << p.y;
    EXPECT_TRUE(same);
    // The options of the skin: the first selected (green), the second not (grey).
    const win::RECT a = ControlRect(L"opt_a");
    const win::RECT b = ControlRect(L"opt_b");
    // With a tolerance of 2, these two points also check the skin's option colours on the screen
    // itself.
    EXPECT_PRED3(Near, static_cast<unsigned>(XGetPixel(shot, a.left + 3, a.top + 3)) & 0xFFFFFFu, 0x20C040u,
                 2);
    EXPECT_PRED3(Near, static_cast<unsigned>(XGetPixel(shot, b.left + 3, b.top + 3)) & 0xFFFFFFu, 0x808080u,
                 2);
    cairo_surface_destroy(screen);
    XDestroyImage(shot);
    cairo_surface_destroy(rendered);
}

// A window below full opacity is blended as one picture: where a control
// covers the background only the control shows through, at the window's
// opacity, not the background and the control each faded on its own.
TEST_F(GtkHost, TranslucentWindowIsBlendedAsAWhole) {
    if (DefaultDepth(probe->get(), DefaultScreen(probe->get())) < 24)
        GTEST_SKIP() << "screen without true colour";
    // With a compositor, what lies below the window shows through, so the expected colours would
    // not hold.
    if (gdk_screen_is_composited(gdk_screen_get_default()))
        GTEST_SKIP() << "a compositor shows what lies below the window";
    // 128 of 255 is the window's opacity.
    window->GetPaintManager().SetTransparent(128);
    const win::RECT a = ControlRect(L"opt_a");
    // Without a compositor the window is blended onto black.
    const auto faded = [](unsigned rgb) {
        unsigned out = 0;
        for (int shift : {0, 8, 16})
            out |= (((rgb >> shift) & 0xFFu) * 128u / 255u) << shift;
        return out;
    };
    struct Point {
        int x, y;
        unsigned shown;
    };
    // The option point expects the option's colour faded once. A window whose background and
    // control were each faded on their own would show a mix there instead.
    const Point points[] = {{5, 5, faded(0x2B3A55u)}, {a.left + 3, a.top + 3, faded(0x20C040u)}};
    XImage* shot = nullptr;
    const auto matches = [&] {
        if (shot)
            XDestroyImage(shot);
        const win::POINT o = Origin();
        // Grabs the 320x240 client area again on each retry, freeing the previous image.
        shot =
            XGetImage(probe->get(), DefaultRootWindow(probe->get()), o.x, o.y, 320, 240, AllPlanes, ZPixmap);
        if (!shot)
            return false;
        for (const Point& p : points)
            if (!Near(static_cast<unsigned>(XGetPixel(shot, p.x, p.y)) & 0xFFFFFFu, p.shown, 3))
                return false;
        return true;
    };
    EXPECT_TRUE(PumpUntil(matches));
    ASSERT_TRUE(shot);
    for (const Point& p : points)
        EXPECT_PRED3(Near, static_cast<unsigned>(XGetPixel(shot, p.x, p.y)) & 0xFFFFFFu, p.shown, 3)
            << "at " << p.x << "," << p.y;
    XDestroyImage(shot);
}

// A window whose background lets half of what lies beneath it through,
// made over its owner as the apply progress is.
class CoverWindow : public DuiLib::WindowImplBase {
protected:
    // The class name this window is registered under.
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"CoverWnd"; }
    // The skin's background has an alpha byte of 0x80 over black, so it lets about half of what
    // lies beneath show.
    DuiLib::CDuiString GetSkinFile() override {
        return DuiLib::CDuiString(
            LR"(<Window size="320,240"><VerticalLayout bkcolor="#80000000"/></Window>)");
    }
};

TEST_F(GtkHost, ASeeThroughWindowShowsItsOwnerBeneathWhereNothingBlendsWindows) {
    if (DefaultDepth(probe->get(), DefaultScreen(probe->get())) < 24)
        GTEST_SKIP() << "screen without true colour";
    if (gdk_screen_is_composited(gdk_screen_get_default()))
        GTEST_SKIP() << "a compositor blends the windows itself";
    win::RECT rc{};
    win::GetWindowRect(window->GetHWND(), &rc);
    CoverWindow cover;
    // The cover lies exactly over the owner's window rectangle, as a tool window that does not
    // take activation.
    ASSERT_TRUE(cover.Create(window->GetHWND(), L"cover", win::WS_POPUP | win::WS_VISIBLE,
                             win::WS_EX_TOOLWINDOW | win::WS_EX_NOACTIVATE, rc.left, rc.top, 320, 240));
    ASSERT_TRUE(PumpUntil([&] { return ViewableId(host->NativeWindowId(cover.GetHWND())); }));
    // Half black over the owner's own colours (not over black).
    const auto halved = [](unsigned rgb) {
        unsigned out = 0;
        for (int shift : {0, 8, 16})
            out |= ((((rgb >> shift) & 0xFFu) * 127u + 127u) / 255u) << shift;
        return out;
    };
    const win::RECT a = ControlRect(L"opt_a");
    // Grabs a single screen pixel at a client point of the owner and compares it within 3 per
    // channel.
    const auto shows = [&](int x, int y, unsigned rgb) {
        const win::POINT o = Origin();
        XImage* dot = XGetImage(probe->get(), DefaultRootWindow(probe->get()), o.x + x, o.y + y, 1, 1,
                                AllPlanes, ZPixmap);
        if (!dot)
            return false;
        const bool same = Near(static_cast<unsigned>(XGetPixel(dot, 0, 0)) & 0xFFFFFFu, rgb, 3);
        XDestroyImage(dot);
        return same;
    };
    EXPECT_TRUE(PumpUntil([&] { return shows(5, 5, halved(0x2B3A55u)); })) << "the owner's background";
    EXPECT_TRUE(PumpUntil([&] { return shows(a.left + 3, a.top + 3, halved(0x20C040u)); })) << "an option";
    // The owner changes beneath it: the cover shows the change.
    window->GetPaintManager().GetRoot()->SetBkColor(0xFFC02020u);
    EXPECT_TRUE(PumpUntil([&] { return shows(5, 5, halved(0xC02020u)); })) << "the owner's change";
    // The native window is destroyed before the cover object leaves scope.
    win::DestroyWindow(cover.GetHWND());
}

TEST_F(GtkHost, ClickSelectsAnOptionWithItsNotifications) {
    auto* b = static_cast<DuiLib::COptionUI*>(window->GetPaintManager().FindControl(L"opt_b"));
    auto* a = static_cast<DuiLib::COptionUI*>(window->GetPaintManager().FindControl(L"opt_a"));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->IsSelected());
    ClickAt(ControlRect(L"opt_b"));
    ASSERT_TRUE(PumpUntil([&] { return b->IsSelected(); }));
    EXPECT_FALSE(a->IsSelected());
    // "click" arrives before the option toggles, "selectchanged" after.
    const auto& notes = window->Notifications();
    // Both indexes start at notes.size(), which means not found; the loop keeps the first click
    // and the first selectchanged from opt_b.
    std::size_t click = notes.size(), changed = notes.size();
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].sender != L"opt_b")
            continue;
        if (notes[i].type == L"click" && click == notes.size())
            click = i;
        if (notes[i].type == L"selectchanged" && changed == notes.size())
            changed = i;
    }
    ASSERT_LT(click, notes.size());
    ASSERT_LT(changed, notes.size());
    EXPECT_LT(click, changed);
}

TEST_F(GtkHost, TypingChangesTheEdit) {
    DuiLib::CControlUI* edit = window->GetPaintManager().FindControl(L"edit");
    ASSERT_TRUE(edit);
    ClickAt(ControlRect(L"edit"));
    ASSERT_TRUE(PumpUntil([&] { return window->GetPaintManager().GetFocus() == edit; }));
    // Typing happens only after the edit has focus, so the keys reach it.
    for (KeySym sym : {XK_h, XK_i, XK_2})
        Type(sym);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == L"hi2"; }))
        << win::WideToUtf8(edit->GetText().str());
    EXPECT_TRUE(Notified(L"textchanged", L"edit"));
    Type(XK_BackSpace);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == L"hi"; }));

    // Key capture sees the keys of our window first; a swallowed key never
    // reaches the edit.
    std::vector<win::KeyEvent> seen;
    // Handlers return true to swallow a key; this one swallows by virtual key, so only the X key
    // is taken and every event is still recorded.
    const int capture = win::AddKeyCapture([&](const win::KeyEvent& e) {
        seen.push_back(e);
        return e.vk == 'X';
    });
    // x is swallowed and y reaches the edit, giving "hiy". The four recorded events are the down
    // and up of each key, with the upper-case letter as vk even though the keys are typed lower
    // case.
    for (KeySym sym : {XK_x, XK_y})
        Type(sym);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == L"hiy"; }))
        << win::WideToUtf8(edit->GetText().str());
    win::RemoveKeyCapture(capture);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].message, win::WM_KEYDOWN);
    EXPECT_EQ(seen[0].vk, static_cast<win::UINT>('X'));
    EXPECT_EQ(seen[0].scanCode, 0x2Du);
    EXPECT_EQ(seen[1].message, win::WM_KEYUP);
    EXPECT_EQ(seen[2].vk, static_cast<win::UINT>('Y'));
}

TEST_F(GtkHost, ClipboardCopyAndPaste) {
    // The non-ASCII character checks that text survives the round trip through the clipboard
    // unchanged.
    host->SetClipboardText(L"pasted \u00FC");
    EXPECT_EQ(host->GetClipboardText(), L"pasted \u00FC");
    DuiLib::CControlUI* edit = window->GetPaintManager().FindControl(L"edit");
    ASSERT_TRUE(edit);
    ClickAt(ControlRect(L"edit"));
    ASSERT_TRUE(PumpUntil([&] { return window->GetPaintManager().GetFocus() == edit; }));
    Display* d = probe->get();
    // Control is held down around the v key, so the edit sees Ctrl+V.
    const KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L);
    XTestFakeKeyEvent(d, ctrl, True, CurrentTime);
    Type(XK_v);
    XTestFakeKeyEvent(d, ctrl, False, CurrentTime);
    XSync(d, False);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == L"pasted \u00FC"; }))
        << win::WideToUtf8(edit->GetText().str());
    // Select all and copy: the clipboard gets the edit's text.
    host->SetClipboardText(L"");
    XTestFakeKeyEvent(d, ctrl, True, CurrentTime);
    Type(XK_a);
    Type(XK_c);
    XTestFakeKeyEvent(d, ctrl, False, CurrentTime);
    XSync(d, False);
    ASSERT_TRUE(PumpUntil([&] { return host->GetClipboardText() == L"pasted \u00FC"; }));
}

TEST_F(GtkHost, ComboDropDownSelectsAndClosesWhenFocusLeaves) {
    auto* combo = static_cast<DuiLib::CComboUI*>(window->GetPaintManager().FindControl(L"combo"));
    ASSERT_TRUE(combo);
    // The drop-down is found by its window title.
    auto dropDown = [] { return win::FindWindow(nullptr, L"combo"); };
    // Clicks the combo, then waits until the drop-down exists, has a native window and is
    // viewable.
    auto open = [&] {
        ClickAt(ControlRect(L"combo"));
        return PumpUntil([&] {
            return dropDown() && host->NativeWindowId(dropDown()) &&
                   ViewableId(host->NativeWindowId(dropDown()));
        });
    };
    ASSERT_TRUE(open());
    // The drop-down has its own paint manager, and its items are looked up there.
    DuiLib::CPaintManagerUI* list = DuiLib::FindPaintManager(dropDown());
    ASSERT_TRUE(list);
    ASSERT_TRUE(PumpUntil([&] {
        return list->FindControl(L"item_two") && !win::IsRectEmpty(list->FindControl(L"item_two")->GetPos());
    }));
    ClickAtIn(dropDown(), list->FindControl(L"item_two")->GetPos());
    // Choosing an item both selects index 1 and closes the drop-down.
    ASSERT_TRUE(PumpUntil([&] { return combo->GetCurSel() == 1 && !dropDown(); }))
        << "selected " << combo->GetCurSel() << ", drop-down " << (dropDown() != nullptr);
    EXPECT_TRUE(Notified(L"itemselect", L"combo"));
    EXPECT_EQ(combo->GetText(), L"Two");

    // A press outside every window of ours closes it without a choice. The
    // open drop-down holds the pointer (another client cannot grab it).
    ASSERT_TRUE(open());
    Display* d = probe->get();
    // The probe tries to grab the pointer. AlreadyGrabbed shows that the drop-down holds it; if
    // the grab succeeds, it is released at once and tried again.
    ASSERT_TRUE(PumpUntil([&] {
        const int r = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime);
        if (r == GrabSuccess)
            XUngrabPointer(d, CurrentTime);
        XSync(d, False);
        return r == AlreadyGrabbed;
    }));
    // The press goes to a point away from the demo window, which sits at (60,50) and is 320x240.
    XTestFakeMotionEvent(d, DefaultScreen(d), 1000, 900, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    ASSERT_TRUE(PumpUntil([&] { return !dropDown(); }));
    // Closing this way leaves the earlier choice unchanged.
    EXPECT_EQ(combo->GetCurSel(), 1);
}

TEST_F(GtkHost, CaptionDragMovesTheWindow) {
    win::RECT before{};
    win::GetWindowRect(window->GetHWND(), &before);
    const win::POINT o = Origin();
    Display* d = probe->get();
    const int screen = DefaultScreen(d);
    // Presses in the window's top strip at client point (200,12), then waits 200 ms before moving.
    XTestFakeMotionEvent(d, screen, o.x + 200, o.y + 12, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    // A predicate that is never true makes PumpUntil simply pump messages for the given time.
    PumpUntil([] { return false; }, 200ms);
    // Five moves of (8,5) each add up to (40,25), the offset the window is expected to move by.
    for (int step = 1; step <= 5; ++step) {
        XTestFakeMotionEvent(d, screen, o.x + 200 + step * 8, o.y + 12 + step * 5, CurrentTime);
        XSync(d, False);
        PumpUntil([] { return false; }, 20ms);
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    ASSERT_TRUE(PumpUntil([&] {
        win::RECT now{};
        win::GetWindowRect(window->GetHWND(), &now);
        return now.left == before.left + 40 && now.top == before.top + 25;
    }));
    const win::POINT after = Origin();
    EXPECT_EQ(after.x, o.x + 40);
    EXPECT_EQ(after.y, o.y + 25);
    // The press on the caption was no click of a control.
    for (const auto& n : window->Notifications())
        EXPECT_NE(n.type, L"click") << win::WideToUtf8(n.sender);
}

// The nested loop must wake both for a 30 ms timer and for a post from a worker 50 ms later. A
// 10-second GLib timeout sets gaveUp and wakes the loop if neither arrives.
TEST_F(GtkHost, TimersAndPostsFromOtherThreadsWakeTheLoop) {
    bool timer = false, posted = false, gaveUp = false;
    win::WindowCreateParams p;
    p.className = L"GtkLoopProbe";
    p.proc = [&](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
        if (m == win::WM_TIMER && w == 9)
            timer = true;
        if (m == win::WM_USER + 9)
            posted = true;
        return win::DefWindowProc(h, m, w, l);
    };
    const win::HWND probeWindow = win::CreateWindowEx(p);
    ASSERT_TRUE(probeWindow);
    win::SetTimer(probeWindow, 9, 30);
    std::thread worker([&] {
        std::this_thread::sleep_for(50ms);
        win::PostMessage(probeWindow, win::WM_USER + 9, 0, 0);
    });
    // A limit for a broken loop, not a measured time.
    const guint limit = g_timeout_add_seconds(
        10,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            DuiLib::gtk::WakeNestedLoop();
            return G_SOURCE_REMOVE;
        },
        &gaveUp);
    EXPECT_TRUE(DuiLib::gtk::RunNestedLoop([&] { return (timer && posted) || gaveUp; }));
    worker.join();
    // The limit's source is removed only if it has not fired; when it fires, it returns
    // G_SOURCE_REMOVE and is already gone.
    if (!gaveUp)
        g_source_remove(limit);
    EXPECT_TRUE(timer);
    EXPECT_TRUE(posted);
    win::KillTimer(probeWindow, 9);
    win::DestroyWindow(probeWindow);
}

// A control that counts the times it is painted.
class PaintCounter : public DuiLib::CControlUI {
public:
    // Holds a reference to the counter, which must outlive the control.
    explicit PaintCounter(std::atomic<int>& paints) : m_paints(paints) {}
    // Counts every paint, then paints as a plain control.
    bool DoPaint(DuiLib::HDC hDC, const win::RECT& rcPaint, DuiLib::CControlUI* stopControl) override {
        ++m_paints;
        return DuiLib::CControlUI::DoPaint(hDC, rcPaint, stopControl);
    }

private:
    std::atomic<int>& m_paints;
};

// As on Windows, a due timer waits for painting: a timer whose handler
// takes longer than its interval is due again at once, and the window must
// still be painted between two of its ticks.
TEST_F(GtkHost, ATimerSlowerThanItsIntervalLetsTheWindowPaint) {
    std::atomic<int> paints{0};
    int ticks = 0;
    bool gaveUp = false;
    DuiLib::CPaintManagerUI& pm = window->GetPaintManager();
    auto* root = dynamic_cast<DuiLib::IContainerUI*>(pm.GetRoot());
    ASSERT_NE(root, nullptr);
    win::WindowCreateParams p;
    p.className = L"GtkSlowTimerProbe";
    p.proc = [&](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
        // The first tick adds a counter control to the window and invalidates it. Because every
        // tick then sleeps 25 ms against a 10 ms interval, the timer is always due again.
        if (m == win::WM_TIMER && w == 7) {
            if (++ticks == 1) {
                auto* counter = new PaintCounter(paints); // the container owns it
                counter->SetFixedHeight(12);
                root->Add(counter);
                counter->Invalidate();
            }
            std::this_thread::sleep_for(25ms);
            // A limit for a loop that never paints, counted in ticks: GLib's
            // own timeouts would never run in such a loop.
            if (ticks >= 200) {
                gaveUp = true;
                DuiLib::gtk::WakeNestedLoop();
            }
        }
        return win::DefWindowProc(h, m, w, l);
    };
    const win::HWND probeWindow = win::CreateWindowEx(p);
    ASSERT_TRUE(probeWindow);
    win::SetTimer(probeWindow, 7, 10);
    // Ends at the first paint of the counter, or when the tick limit sets gaveUp.
    EXPECT_TRUE(DuiLib::gtk::RunNestedLoop([&] { return paints > 0 || gaveUp; }));
    win::KillTimer(probeWindow, 7);
    win::DestroyWindow(probeWindow);
    EXPECT_GT(paints, 0) << "not painted in " << ticks << " ticks";
    EXPECT_FALSE(gaveUp);
}

// Work held back for a window's first frame (a settings file a start
// writes) runs after that frame, in the order given; a window that has
// drawn one, or is not shown, runs it at once.
TEST_F(GtkHost, WorkHeldForTheFirstFrameRunsAfterItInOrder) {
    std::vector<std::string> ran;
    dui_demo::CDemoWindow hidden;
    // The demo's dialog style without WS_VISIBLE; the hidden window is never shown.
    const auto style = DuiLib::UI_WNDSTYLE_DIALOG & ~win::WS_VISIBLE;
    ASSERT_TRUE(hidden.Create(nullptr, L"hidden", style, 0, 60, 50, 320, 240));
    // The hidden window has not been shown, so its work runs within the call.
    hidden.GetPaintManager().RunAfterFirstFrame([&] { ran.push_back("hidden"); });
    EXPECT_EQ(ran, std::vector<std::string>{"hidden"});

    std::atomic<int> paints{0};
    dui_demo::CDemoWindow shown;
    ASSERT_TRUE(shown.Create(nullptr, L"shown", style, 0, 400, 50, 320, 240));
    DuiLib::CPaintManagerUI& pm = shown.GetPaintManager();
    auto* root = dynamic_cast<DuiLib::IContainerUI*>(pm.GetRoot());
    ASSERT_NE(root, nullptr);
    auto* counter = new PaintCounter(paints); // the container owns it
    counter->SetFixedHeight(12);
    root->Add(counter);
    // The window is shown here, and the work queued next has to wait for its first frame.
    shown.ShowWindow(true, false);
    int paintsBefore = -1;
    // Records the paint count at the moment it runs, to prove that a frame was drawn before it.
    pm.RunAfterFirstFrame([&] {
        paintsBefore = paints;
        ran.push_back("first");
    });
    pm.RunAfterFirstFrame([&] { ran.push_back("second"); });
    // Only the hidden window's entry is present: neither queued item has run before the window was
    // drawn.
    EXPECT_EQ(ran.size(), 1u) << "ran before the window was drawn";
    ASSERT_TRUE(PumpUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"hidden", "first", "second"}));
    EXPECT_GT(paintsBefore, 0) << "ran before the first frame";
    // Once the first frame has been drawn, new work runs within the call.
    pm.RunAfterFirstFrame([&] { ran.push_back("later"); });
    EXPECT_EQ(ran.back(), "later");
    win::DestroyWindow(shown.GetHWND());
    win::DestroyWindow(hidden.GetHWND());
}

// A window without skin, for the window styles.
class PlainWindow : public DuiLib::CWindowWnd {
protected:
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"GtkPlainWindow"; }
};

// Reads up to 64 atoms of the property and returns their names. It returns an empty list when the
// property is absent or not of atom type, and uses an empty string for an atom without a name.
std::vector<std::string> AtomList(Display* d, Window w, const char* property) {
    std::vector<std::string> names;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(d, atoms[i]);
            names.emplace_back(name ? name : "");
            if (name)
                XFree(name);
        }
        XFree(data);
    }
    return names;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A topmost tool window must be shown without taking input focus, carry the window-manager hints
// for that, and sit where the window model placed it.
TEST_F(GtkHost, ToolTopmostWindowShownWithoutActivation) {
    Display* d = probe->get();
    Window focusBefore = 0;
    int revert = 0;
    // The focus before the window appears, read for comparison; the check below only requires that
    // focus is not on the tool window.
    XGetInputFocus(d, &focusBefore, &revert);
    PlainWindow tool;
    ASSERT_TRUE(tool.Create(nullptr, L"tool", win::WS_POPUP, win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST, 500,
                            400, 120, 80));
    tool.ShowWindow(true, false);
    const auto xid = [&] { return host->NativeWindowId(tool.GetHWND()); };
    ASSERT_TRUE(PumpUntil([&] { return xid() && ViewableId(xid()); }));
    const auto state = AtomList(d, xid(), "_NET_WM_STATE");
    EXPECT_TRUE(Contains(state, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(Contains(state, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(Contains(AtomList(d, xid(), "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_UTILITY"));
    Window focus = 0;
    XGetInputFocus(d, &focus, &revert);
    EXPECT_NE(focus, static_cast<Window>(xid()));
    // Where the window model put it.
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(d, xid(), DefaultRootWindow(d), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 400);
    // Moving and resizing must reach the X window, as both position and size.
    win::MoveWindow(tool.GetHWND(), 520, 410, 100, 60);
    ASSERT_TRUE(PumpUntil([&] {
        XWindowAttributes attrs{};
        XGetWindowAttributes(d, xid(), &attrs);
        XTranslateCoordinates(d, xid(), DefaultRootWindow(d), 0, 0, &x, &y, &child);
        return x == 520 && y == 410 && attrs.width == 100 && attrs.height == 60;
    }));
    win::DestroyWindow(tool.GetHWND());
}

struct DialogScript {
    std::filesystem::path folder;
    std::vector<std::string> names; // given to successive file choosers
    // The number of names handed out, which is also the index of the next name.
    int choosers = 0;
    int prompts = 0;
    // The answer given to every message dialog; the default refuses an overwrite.
    int promptAnswer = GTK_RESPONSE_NO;
    // Tracks the chooser that already has its name, so it is only accepted again and never given a
    // second name.
    GtkWidget* current = nullptr; // the chooser being answered
    // The number of driver runs since the current chooser was given its name.
    int ticks = 0;
};

// Plays the user of the host's dialogs: gives each new file chooser the next
// name and accepts (again, while GTK checks the name), answers prompts.
gboolean DriveDialogs(gpointer data) {
    // Runs every 20 ms as a GLib timeout and acts on at most one mapped toplevel per run, since
    // each branch that acts ends with break.
    auto* script = static_cast<DialogScript*>(data);
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it; it = it->next) {
        GtkWidget* widget = GTK_WIDGET(it->data);
        if (!gtk_widget_get_mapped(widget))
            continue;
        if (GTK_IS_MESSAGE_DIALOG(widget)) {
            ++script->prompts;
            gtk_dialog_response(GTK_DIALOG(widget), script->promptAnswer);
            break;
        }
        if (!GTK_IS_FILE_CHOOSER_DIALOG(widget))
            continue;
        if (widget == script->current) {
            // A few more tries while the chooser loads its folder, then give up.
            ++script->ticks;
            // Every tenth run, about every 200 ms, the chooser is accepted again; after 200 runs
            // it is cancelled, so a stuck chooser cannot block the test.
            if (script->ticks % 10 == 0)
                gtk_dialog_response(GTK_DIALOG(widget),
                                    script->ticks > 200 ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_ACCEPT);
            break;
        }
        // With no names left, the chooser is left untouched.
        if (script->choosers >= static_cast<int>(script->names.size()))
            break;
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
        const std::string name = script->names[static_cast<std::size_t>(script->choosers++)];
        script->current = widget;
        script->ticks = 0;
        // A save chooser gets a folder and a bare name; an open chooser gets the full path of an
        // existing file.
        if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
            gtk_file_chooser_set_current_folder(chooser, script->folder.c_str());
            gtk_file_chooser_set_current_name(chooser, name.c_str());
        } else {
            gtk_file_chooser_set_filename(chooser, (script->folder / name).c_str());
        }
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_ACCEPT);
        break;
    }
    g_list_free(all);
    return G_SOURCE_CONTINUE;
}

TEST_F(GtkHost, FileDialogsWithDefaultExtensionAndOverwritePrompt) {
    DialogScript script;
    script.folder = std::filesystem::path(TEST_BINARY_DIR) / "dialogs";
    // Starts from an empty folder each run, then creates an empty taken.cfg so that saving under
    // that name has to prompt.
    std::filesystem::remove_all(script.folder);
    std::filesystem::create_directories(script.folder);
    {
        std::FILE* f = std::fopen((script.folder / "taken.cfg").c_str(), "w");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    // The driver answers dialogs while the blocking calls below run their own loops.
    const guint driver = g_timeout_add(20, DriveDialogs, &script);

    win::FileDialogRequest save;
    save.owner = window->GetHWND();
    save.title = L"Save the profile";
    save.filters = {{L"Config files", L"*.cfg"}, {L"All files", L"*.*"}};
    save.defaultExtension = L"cfg";
    save.overwritePrompt = true;
    // "taken" becomes taken.cfg, which exists: the prompt is answered No and
    // the dialog comes again, where "fresh" is given.
    script.names = {"taken", "fresh"};
    // "taken" becomes taken.cfg, the prompt is answered No, and the second chooser's "fresh" comes
    // back with the default extension added as fresh.cfg.
    auto saved = win::GetSaveFileName(save);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, win::Utf8ToWide((script.folder / "fresh.cfg").string()));
    EXPECT_EQ(script.prompts, 1);
    EXPECT_EQ(script.choosers, 2);

    win::FileDialogRequest open;
    open.owner = window->GetHWND();
    open.filters = {{L"Config files", L"*.cfg"}};
    // The third name goes to the open chooser, since choosers is now 2.
    script.names.push_back("taken.cfg");
    auto opened = win::GetOpenFileName(open);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, win::Utf8ToWide((script.folder / "taken.cfg").string()));
    g_source_remove(driver);
}

TEST_F(GtkHost, MessageBoxKeepsMessagesAndSendsFlowing) {
    std::atomic<bool> sent{false};
    int handled = 0;
    // Answers the box once a worker's send has been handled meanwhile.
    struct Watch {
        // Passed to the C callback, which cannot capture.
        std::atomic<bool>* sent;
    } watch{&sent};
    // Every 10 ms it answers any message dialog Yes, but only after the worker's send has
    // returned, so the box cannot close before that send has been handled inside its loop.
    const guint timer = g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
            auto* w = static_cast<Watch*>(data);
            if (!w->sent->load())
                return G_SOURCE_CONTINUE;
            GList* all = gtk_window_list_toplevels();
            for (GList* it = all; it; it = it->next)
                if (GTK_IS_MESSAGE_DIALOG(it->data))
                    gtk_dialog_response(GTK_DIALOG(it->data), GTK_RESPONSE_YES);
            g_list_free(all);
            return G_SOURCE_CONTINUE;
        },
        &watch);
    const win::HWND hwnd = window->GetHWND();
    std::thread worker([&] {
        win::SendMessage(hwnd, win::WM_NULL, 0, 0);
        sent = true;
    });
    // The post is queued before the box opens. handled is how far the pending count dropped across
    // the box, so a value of at least 1 means the box's loop dispatched it.
    win::PostMessage(hwnd, win::WM_NULL, 0, 0);
    const std::size_t before = win::PendingMessageCount();
    const int answer = win::MessageBox(hwnd, L"Replace the file?", L"Test", win::MB_YESNO);
    handled = static_cast<int>(before) - static_cast<int>(win::PendingMessageCount());
    worker.join();
    g_source_remove(timer);
    EXPECT_EQ(answer, win::IDYES);
    EXPECT_TRUE(sent.load());
    EXPECT_GE(handled, 1);
}

TEST_F(GtkHost, TrayIconReportsToItsOwner) {
    constexpr win::UINT kTrayMessage = win::WM_USER + 40;
    std::vector<std::pair<win::WPARAM, win::LPARAM>> reports;
    const win::HWND hwnd = window->GetHWND();
    DuiLib::TrayIconState state;
    state.owner = hwnd;
    state.id = 7;
    state.callbackMessage = kTrayMessage;
    state.tip = L"Demo";
    // Setting the same owner and id twice updates the icon's tip rather than adding a second icon.
    host->SetTrayIcon(state);
    state.tip = L"Demo, second tip";
    host->SetTrayIcon(state);
    // For a known owner and id, the event is queued as the callback message with the id as wParam
    // and the event as lParam; for the unknown id 8, nothing is queued and the call returns false.
    EXPECT_TRUE(host->ReportTrayEvent(hwnd, 7, win::WM_RBUTTONUP));
    EXPECT_TRUE(host->ReportTrayEvent(hwnd, 7, win::WM_LBUTTONDBLCLK));
    EXPECT_FALSE(host->ReportTrayEvent(hwnd, 8, win::WM_RBUTTONUP));
    win::MSG msg;
    // Drains the whole queue and keeps only the tray callbacks.
    while (win::PeekMessage(msg))
        if (msg.message == kTrayMessage)
            reports.emplace_back(msg.wParam, msg.lParam);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], (std::pair<win::WPARAM, win::LPARAM>{7, win::WM_RBUTTONUP}));
    EXPECT_EQ(reports[1], (std::pair<win::WPARAM, win::LPARAM>{7, win::WM_LBUTTONDBLCLK}));
    host->RemoveTrayIcon(hwnd, 7);
    EXPECT_FALSE(host->ReportTrayEvent(hwnd, 7, win::WM_RBUTTONUP));
}

// The status icon costs more than a start-up frame: it is made once the
// loop is idle, with the state of the last update; one removed before that
// is never made (and its pending idle source goes with it).
TEST_F(GtkHost, TrayIconIsMadeWhenTheLoopIsIdle) {
    DuiLib::TrayIconState state;
    state.owner = window->GetHWND();
    state.id = 9;
    state.tip = L"first";
    {
        // An icon destroyed before the loop goes idle is never made.
        DuiLib::gtk::CGtkTrayIcon gone(state);
        EXPECT_FALSE(gone.Made());
    }
    DuiLib::gtk::CGtkTrayIcon icon(state);
    state.tip = L"latest";
    icon.Update(state);
    EXPECT_FALSE(icon.Made());
    // The icon is made on idle with the state of the last update, not the state it was created
    // with.
    ASSERT_TRUE(PumpUntil([&] { return icon.Made(); }));
    EXPECT_EQ(icon.state().tip, L"latest");
    state.tip = L"after";
    icon.Update(state);
    // Once made, later updates take effect at once.
    EXPECT_EQ(icon.state().tip, L"after");
}

// The frame log's lines: what a process outside reads to time a start
// (one line per event, the window's class, the controls a frame drew:
// hidden ones and those outside the client area do not count).
TEST_F(GtkHost, FrameLogWritesOneLinePerEvent) {
    // A per-process file name, so concurrent runs do not share the log.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("frame-log-" + std::to_string(::getpid()));
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    DuiLib::CPaintManagerUI& pm = window->GetPaintManager();
    const int shown = DuiLib::gtk::FrameLog::VisibleControls(pm);
    EXPECT_GT(shown, 5);
    DuiLib::CControlUI* edit = pm.FindControl(L"edit");
    ASSERT_NE(edit, nullptr);
    // Hiding one control lowers the visible count by exactly one.
    edit->SetVisible(false);
    ASSERT_TRUE(PumpUntil([&] { return DuiLib::gtk::FrameLog::VisibleControls(pm) == shown - 1; }));
    {
        // The log is scoped, so it is gone before the file is read back.
        DuiLib::gtk::FrameLog log(fd);
        log.Map(window->GetHWND());
        log.Frame(window->GetHWND(), shown - 1);
    }
    std::ifstream in(file);
    // Each line is a time, an event and a window class; a frame line ends with the control count.
    long long t1 = 0, t2 = 0;
    std::string what1, what2, cls1, cls2;
    int controls = -1;
    in >> t1 >> what1 >> cls1 >> t2 >> what2 >> cls2 >> controls;
    EXPECT_EQ(what1, "map");
    EXPECT_EQ(what2, "frame");
    EXPECT_EQ(cls1, "DuiDemoWnd");
    EXPECT_EQ(cls2, "DuiDemoWnd");
    EXPECT_EQ(controls, shown - 1);
    EXPECT_GT(t1, 0);
    EXPECT_LE(t1, t2);
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

// The notification area: tray icons are seen only while a system-tray
// manager owns the screen's tray selection (Xvfb alone has none). The
// probe's connection stands in for a desktop's tray.
TEST_F(GtkHost, TrayIsAvailableOnlyWhileATrayManagerOwnsTheSelection) {
    Display* d = probe->get();
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
    const Atom selection = XInternAtom(d, name.c_str(), False);
    // Precondition: no tray manager owns the screen's tray selection.
    ASSERT_EQ(XGetSelectionOwner(d, selection), 0u) << "a tray manager runs on this display";
    EXPECT_FALSE(host->TrayAvailable());

    // An unmapped 1x1 window of the probe's connection takes the tray selection.
    const ::Window tray = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, selection, tray, CurrentTime);
    XSync(d, False);
    EXPECT_TRUE(host->TrayAvailable());

    // Destroying the window that owns a selection leaves the selection without an owner, so the
    // tray is gone again.
    XDestroyWindow(d, tray);
    XSync(d, False);
    EXPECT_FALSE(host->TrayAvailable());
}

TEST_F(GtkHost, DesktopServicesComeFromTheDisplay) {
    EXPECT_STREQ(DuiLib::UIHost().GetName(), "gtk");
    EXPECT_GT(win::GetDoubleClickTime(), 0u);
    Display* d = probe->get();
    // The pointer, moved through XTest, must come back from the platform's cursor query at the
    // same point.
    XTestFakeMotionEvent(d, DefaultScreen(d), 33, 44, CurrentTime);
    XSync(d, False);
    win::POINT pt{};
    ASSERT_TRUE(win::GetCursorPos(&pt));
    EXPECT_EQ(pt, (win::POINT{33, 44}));
}

// After the suite above: the host is chosen by the display and DUI_HOST.
TEST(GtkHostChoice, DisplayAndEnvironmentChooseTheHost) {
    SKIP_WITHOUT_DISPLAY();
    // Registers the GTK host so that it can be chosen. SetUIHost(nullptr) drops the current host,
    // so the next UIHost() call chooses again, here from DUI_HOST and the display.
    DuiLib::gtk::RegisterGtkHost();
    setenv("DUI_HOST", "headless", 1);
    DuiLib::SetUIHost(nullptr);
    EXPECT_STREQ(DuiLib::UIHost().GetName(), "headless");
    unsetenv("DUI_HOST");
    DuiLib::SetUIHost(nullptr);
    EXPECT_STREQ(DuiLib::UIHost().GetName(), "gtk");
    DuiLib::SetUIHost(nullptr);
    // Unregisters the factory, so later tests do not inherit the GTK choice.
    DuiLib::RegisterDisplayHostFactory(nullptr);
}

} // namespace
