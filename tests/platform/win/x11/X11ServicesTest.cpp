// The X11 services on a real display (Xvfb in the test run; its default
// keymap is the US layout). Skipped without a display.
#include "platform/win/x11/X11Services.h"
#include "X11TestSupport.h"
#include "platform/win/Desktop.h"
#include "platform/win/Hotkey.h"
#include "platform/win/KeyboardLayout.h"
#include "platform/win/Messages.h"
#include "platform/win/RawMouse.h"
#include "platform/win/SyntheticInput.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

using namespace win;

// Each test skips without a display, installs the X11 services, and opens a second connection, the
// probe, which drives the server through XTest as another client would. Keys and buttons pressed
// on the shared display are released in TearDown.
class X11Services : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        // Install returns the owner of the services; they stay installed until TearDown resets it.
        services = x11::X11Services::Install();
        ASSERT_TRUE(services);
        probe = x11::X11Display::Open();
        ASSERT_TRUE(probe);
    }
    void TearDown() override {
        // probe is null when SetUp skipped or failed. Otherwise every key and button the tests
        // press is released, so a stuck Alt or button cannot change the modifiers of a later test.
        if (probe)
            ReleaseEverything();
        services.reset();
    }
    // Leaves no key or button down on the shared display.
    void ReleaseEverything() {
        Display* d = probe->get();
        for (KeySym sym : {XK_Alt_L, XK_Control_L, XK_Shift_L, XK_p, XK_a})
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), False, CurrentTime);
        for (unsigned b = 1; b <= 3; ++b)
            XTestFakeButtonEvent(d, b, False, CurrentTime);
        // XSync waits until the server has handled the fake events.
        XSync(d, False);
    }
    // Gives 0 when the keymap has no keycode for the keysym; the table test asserts against that.
    unsigned Keycode(KeySym sym) { return XKeysymToKeycode(probe->get(), sym); }

    std::unique_ptr<x11::X11Services> services;
    std::shared_ptr<x11::X11Display> probe;
};

// Each row is a keysym of the US keymap with the scan code, virtual key and key name the layout
// must report for its keycode.
TEST_F(X11Services, UsLayoutKeycodesVirtualKeysAndNames) {
    struct Case {
        KeySym sym;
        std::uint32_t scan;
        std::uint32_t vk;
        const wchar_t* name;
    } cases[] = {
        {XK_Escape, 0x01, VK_ESCAPE, L"Esc"},
        {XK_1, 0x02, '1', L"1"},
        {XK_minus, 0x0C, VK_OEM_MINUS, L"-"},
        {XK_BackSpace, 0x0E, VK_BACK, L"Backspace"},
        {XK_Tab, 0x0F, VK_TAB, L"Tab"},
        {XK_q, 0x10, 'Q', L"Q"},
        {XK_bracketleft, 0x1A, VK_OEM_4, L"["},
        {XK_Return, 0x1C, VK_RETURN, L"Enter"},
        {XK_Control_L, 0x1D, VK_LCONTROL, L"Ctrl"},
        {XK_a, 0x1E, 'A', L"A"},
        {XK_semicolon, 0x27, VK_OEM_1, L";"},
        {XK_apostrophe, 0x28, VK_OEM_7, L"'"},
        {XK_grave, 0x29, VK_OEM_3, L"`"},
        {XK_Shift_L, 0x2A, VK_LSHIFT, L"Shift"},
        {XK_z, 0x2C, 'Z', L"Z"},
        {XK_slash, 0x35, VK_OEM_2, L"/"},
        {XK_Shift_R, 0x36, VK_RSHIFT, L"Right Shift"},
        {XK_KP_Multiply, 0x37, VK_MULTIPLY, L"Num *"},
        {XK_Alt_L, 0x38, VK_LMENU, L"Alt"},
        {XK_space, 0x39, VK_SPACE, L"Space"},
        {XK_Caps_Lock, 0x3A, VK_CAPITAL, L"Caps Lock"},
        {XK_F1, 0x3B, VK_F1, L"F1"},
        {XK_F12, 0x58, VK_F12, L"F12"},
        {XK_Scroll_Lock, 0x46, VK_SCROLL, L"Scroll Lock"},
        {XK_KP_Home, 0x47, VK_NUMPAD7, L"Num 7"},
        {XK_KP_Subtract, 0x4A, VK_SUBTRACT, L"Num -"},
        {XK_KP_Enter, 0xE01C, VK_RETURN, L"Num Enter"},
        {XK_Control_R, 0xE01D, VK_RCONTROL, L"Right Ctrl"},
        {XK_KP_Divide, 0xE035, VK_DIVIDE, L"Num /"},
        {XK_Print, 0xE037, VK_SNAPSHOT, L"Prnt Scrn"},
        {XK_Num_Lock, 0xE045, VK_NUMLOCK, L"Num Lock"},
        {XK_Pause, 0x45, VK_PAUSE, L"Pause"},
        {XK_Home, 0xE047, VK_HOME, L"Home"},
        {XK_Up, 0xE048, VK_UP, L"Up"},
        {XK_Left, 0xE04B, VK_LEFT, L"Left"},
        {XK_Next, 0xE051, VK_NEXT, L"Page Down"},
        {XK_Delete, 0xE053, VK_DELETE, L"Delete"},
        {XK_Super_L, 0xE05B, VK_LWIN, L"Left Windows"},
        {XK_Menu, 0xE05D, VK_APPS, L"Application"},
    };
    // The installed layout maps X keycodes both ways; the same answers are also checked through
    // the process-wide keyboardLayout() that the programs call.
    auto& layout = *services->layout();
    for (const auto& c : cases) {
        const unsigned keycode = Keycode(c.sym);
        ASSERT_NE(keycode, 0u) << XKeysymToString(c.sym);
        EXPECT_EQ(layout.ScanCodeFromKeycode(keycode), c.scan) << XKeysymToString(c.sym);
        EXPECT_EQ(layout.VirtualKeyFromKeycode(keycode), c.vk) << XKeysymToString(c.sym);
        // The round trip keycode to scan code and back must give the same keycode.
        EXPECT_EQ(layout.KeycodeFromScanCode(c.scan), keycode) << XKeysymToString(c.sym);
        // Through the process-wide service as the programs call it.
        EXPECT_EQ(keyboardLayout().KeyName(c.scan), c.name) << XKeysymToString(c.sym);
        EXPECT_EQ(keyboardLayout().VirtualKeyFromScanCode(c.scan), c.vk) << XKeysymToString(c.sym);
    }
    EXPECT_EQ(keyboardLayout().ScanCodeFromVirtualKey('A'), 0x1Eu);
    // The side-less VK_SHIFT maps to the left Shift scan code, 0x2A.
    EXPECT_EQ(keyboardLayout().ScanCodeFromVirtualKey(VK_SHIFT), 0x2Au);
    EXPECT_EQ(keyboardLayout().LayoutId(), 0x0409u);
    // Keycode 0, which no key has, gives scan code 0.
    EXPECT_EQ(layout.ScanCodeFromKeycode(0), 0u);
}

TEST_F(X11Services, CursorPositionFollowsThePointer) {
    ASSERT_TRUE(services->input());
    for (POINT target : {POINT{100, 120}, POINT{7, 300}}) {
        // The pointer is moved on the probe connection, and XSync makes sure the server has moved
        // it before GetCursorPos asks.
        XTestFakeMotionEvent(probe->get(), DefaultScreen(probe->get()), target.x, target.y, CurrentTime);
        XSync(probe->get(), False);
        POINT pt{};
        ASSERT_TRUE(GetCursorPos(&pt));
        EXPECT_EQ(pt, target);
    }
    // Through the synthetic-input service: relative, then absolute.
    mouse_event(MOUSEEVENTF_MOVE, 10, static_cast<DWORD>(-20), 0);
    POINT pt{};
    ASSERT_TRUE(x11test::PumpUntil([&] {
        GetCursorPos(&pt);
        return pt == POINT{17, 280};
    })) << pt.x
        << "," << pt.y;
    // An absolute move to (0,0) puts the pointer at the screen's top-left.
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 0, 0, 0);
    ASSERT_TRUE(x11test::PumpUntil([&] {
        GetCursorPos(&pt);
        return pt == POINT{0, 0};
    })) << pt.x
        << "," << pt.y;
}

TEST_F(X11Services, WorkAreaFromTheRootWindow) {
    Display* d = probe->get();
    const int screen = DefaultScreen(d);
    RECT rc{};
    ASSERT_TRUE(GetWorkArea(&rc));
    // Without a _NET_WORKAREA property the work area is the whole screen.
    EXPECT_EQ(rc, (RECT{0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)}));

    const Atom workArea = XInternAtom(d, "_NET_WORKAREA", False);
    // _NET_WORKAREA holds x, y, width and height, so (0,30,400,300) becomes the RECT
    // (0,30,400,330).
    long values[4] = {0, 30, 400, 300};
    XChangeProperty(d, DefaultRootWindow(d), workArea, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values), 4);
    XSync(d, False);
    ASSERT_TRUE(GetWorkArea(&rc));
    EXPECT_EQ(rc, (RECT{0, 30, 400, 330}));
    // The property is deleted so that later tests see the full screen again.
    XDeleteProperty(d, DefaultRootWindow(d), workArea);
    XSync(d, False);
    EXPECT_GT(GetDoubleClickTime(), 0u);
}

TEST_F(X11Services, HotkeyGrabFiresAndAGrabElsewhereRefuses) {
    ASSERT_TRUE(services->hotkeys());
    x11test::RecordingWindow window;
    ASSERT_TRUE(RegisterHotKey(window.hwnd, 1, MOD_ALT, 'P'));

    // Another client holding Ctrl+Shift+F9 makes our registration fail.
    Display* d = probe->get();
    const unsigned f9 = Keycode(XK_F9);
    // The probe grabs Ctrl+Shift+F9 on the root window as another client would. X lets only one
    // client grab a combination, so the services' grab fails and the registration is refused.
    XGrabKey(d, static_cast<int>(f9), ControlMask | ShiftMask, DefaultRootWindow(d), True, GrabModeAsync,
             GrabModeAsync);
    XSync(d, False);
    x11test::RecordingWindow other;
    EXPECT_FALSE(RegisterHotKey(other.hwnd, 2, MOD_CONTROL | MOD_SHIFT, VK_F9));
    // The grab is released so that the registration at the end of the test can succeed.
    XUngrabKey(d, static_cast<int>(f9), ControlMask | ShiftMask, DefaultRootWindow(d));
    XSync(d, False);

    // Alt+P pressed on the keyboard.
    const unsigned alt = Keycode(XK_Alt_L);
    const unsigned p = Keycode(XK_p);
    // Alt+P typed through XTest reaches the services' grab and must produce WM_HOTKEY with id 1.
    XTestFakeKeyEvent(d, alt, True, CurrentTime);
    XTestFakeKeyEvent(d, p, True, CurrentTime);
    XTestFakeKeyEvent(d, p, False, CurrentTime);
    XTestFakeKeyEvent(d, alt, False, CurrentTime);
    XSync(d, False);
    auto hotkeyCount = [&] {
        int n = 0;
        for (const auto& r : window.received)
            n += r.message == WM_HOTKEY && r.wParam == 1;
        return n;
    };
    ASSERT_TRUE(x11test::PumpUntil([&] { return hotkeyCount() == 1; }));
    // P alone is no hotkey; after unregistering Alt+P is not ours any more.
    EXPECT_TRUE(UnregisterHotKey(window.hwnd, 1));
    // After unregistering, the same keys are typed again and must add no hotkey.
    XTestFakeKeyEvent(d, alt, True, CurrentTime);
    XTestFakeKeyEvent(d, p, True, CurrentTime);
    XTestFakeKeyEvent(d, p, False, CurrentTime);
    XTestFakeKeyEvent(d, alt, False, CurrentTime);
    XSync(d, False);
    // Ctrl+Shift+F9 is free now, so registering it succeeds.
    EXPECT_TRUE(RegisterHotKey(other.hwnd, 3, MOD_CONTROL | MOD_SHIFT, VK_F9));
    // The queue is drained before the count is read, so a late WM_HOTKEY from the second Alt+P
    // would be counted.
    x11test::PumpUntil([] { return PendingMessageCount() == 0; });
    EXPECT_EQ(hotkeyCount(), 1);
}

TEST_F(X11Services, RawMouseButtonsOfEveryDevice) {
    ASSERT_TRUE(services->rawMouse());
    x11test::RecordingWindow window;
    std::vector<RawMouseInput> seen;
    window.onMessage = [&](UINT m, WPARAM w, LPARAM) {
        if (m == WM_INPUT)
            seen.push_back(*RawMouseInputFromMessage(w));
    };
    ASSERT_TRUE(RegisterRawMouseInput(window.hwnd));
    // The pointer lies over no window of ours: raw input still sees it.
    mouse_event(MOUSEEVENTF_MIDDLEDOWN, 0, 0, 0);
    mouse_event(MOUSEEVENTF_MIDDLEUP, 0, 0, 0);
    // The wheel amount travels as a DWORD, and it must come back as the signed -WHEEL_DELTA.
    mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA));
    ASSERT_TRUE(x11test::PumpUntil([&] { return seen.size() >= 3; }));
    EXPECT_EQ(seen[0].buttonFlags, RI_MOUSE_MIDDLE_BUTTON_DOWN);
    EXPECT_EQ(seen[1].buttonFlags, RI_MOUSE_MIDDLE_BUTTON_UP);
    EXPECT_EQ(seen[2].buttonFlags, RI_MOUSE_WHEEL);
    EXPECT_EQ(seen[2].wheelDelta, -WHEEL_DELTA);
    // rfind with position 0 is a prefix check on the HID-style device name.
    EXPECT_EQ(seen[0].deviceName.rfind(L"\\\\?\\HID#VID_", 0), 0u);
    EXPECT_NE(seen[0].deviceName.find(L"XTEST"), std::wstring::npos);
    UnregisterRawMouseInput(window.hwnd);
}

TEST_F(X11Services, SyntheticKeysReachTheFocusedWindow) {
    ASSERT_TRUE(services->input());
    Display* d = probe->get();
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 50, 50, 0, 0, 0);
    XSelectInput(d, w, KeyPressMask | KeyReleaseMask | ExposureMask);
    XMapWindow(d, w);
    XSync(d, False);
    XEvent ev;
    // The test waits for Expose so that the window is mapped before it is given focus; X refuses
    // focus to an unmapped window.
    XWindowEvent(d, w, ExposureMask, &ev);
    XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    XSync(d, False);

    // The 'A' press passes scan code 0, leaving the virtual key to pick the X key. The right-Ctrl
    // press passes 0x1D with KEYEVENTF_EXTENDEDKEY and must arrive as the right Control keycode,
    // not the left one.
    keybd_event('A', 0, 0);
    keybd_event('A', 0, KEYEVENTF_KEYUP);
    keybd_event(static_cast<std::uint8_t>(VK_RCONTROL), 0x1D, KEYEVENTF_EXTENDEDKEY);
    keybd_event(static_cast<std::uint8_t>(VK_RCONTROL), 0x1D, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP);
    std::vector<std::pair<int, unsigned>> keys;
    for (int i = 0; i < 4; ++i) {
        // XWindowEvent blocks until a matching event arrives, and the four key events must come in
        // the order they were sent.
        XWindowEvent(d, w, KeyPressMask | KeyReleaseMask, &ev);
        keys.emplace_back(ev.type, ev.xkey.keycode);
    }
    const std::vector<std::pair<int, unsigned>> expected = {{KeyPress, Keycode(XK_a)},
                                                            {KeyRelease, Keycode(XK_a)},
                                                            {KeyPress, Keycode(XK_Control_R)},
                                                            {KeyRelease, Keycode(XK_Control_R)}};
    EXPECT_EQ(keys, expected);
    // The window is destroyed so that focus goes back for later tests.
    XDestroyWindow(d, w);
    XSync(d, False);
}

} // namespace
