/*
 * Create requires the XTest extension. Key turns a key event into a keycode through the shared
 * keyboard layout and sends one fake key event. Mouse moves the pointer, presses and releases
 * buttons and sends wheel clicks, all under one connection lock, and flushes once at the end.
 */
#include "platform/win/x11/X11SyntheticInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace win::x11 {

// Null for a null display or layout; the extension is queried under the connection lock.
std::shared_ptr<X11SyntheticInput> X11SyntheticInput::Create(std::shared_ptr<X11Display> display,
                                                             std::shared_ptr<X11KeyboardLayout> layout) {
    if (!display || !layout)
        return nullptr;
    {
        auto lock = display->lock();
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display->get(), &eventBase, &errorBase, &major, &minor))
            return nullptr;
    }
    return std::shared_ptr<X11SyntheticInput>(new X11SyntheticInput(std::move(display), std::move(layout)));
}

X11SyntheticInput::X11SyntheticInput(std::shared_ptr<X11Display> display,
                                     std::shared_ptr<X11KeyboardLayout> layout)
    : m_display(std::move(display)), m_layout(std::move(layout)) {}

// Lookup order: the scan code, with 0xE000 added when the extended flag is set (scan 0x1D with
// EXTENDEDKEY looks up 0xE01D). If that has no keycode, a nonzero virtual key is tried unless the
// event is scan-code-only. A scan code of 0 goes straight to the virtual key.
void X11SyntheticInput::Key(const SyntheticKey& key) {
    unsigned keycode = 0;
    if (key.scan != 0) {
        const std::uint32_t scan = key.scan | ((key.flags & KEYEVENTF_EXTENDEDKEY) ? 0xE000u : 0u);
        keycode = m_layout->KeycodeFromScanCode(scan);
        // Extended flags are not always given for the keys that have them.
        if (keycode == 0 && key.vk != 0 && !(key.flags & KEYEVENTF_SCANCODE))
            keycode = m_layout->KeycodeFromVirtualKey(key.vk);
    } else if (!(key.flags & KEYEVENTF_SCANCODE)) {
        keycode = m_layout->KeycodeFromVirtualKey(key.vk);
    }
    // Keys without a keycode are dropped and are not tracked.
    if (keycode == 0)
        return;
    TrackSyntheticKey(key);
    auto lock = m_display->lock();
    // A press unless KEYUP is set.
    XTestFakeKeyEvent(m_display->get(), keycode, (key.flags & KEYEVENTF_KEYUP) ? False : True, CurrentTime);
    XFlush(m_display->get());
}

// Takes no lock and does not flush: only Mouse calls it, while holding the lock, and flushes once
// after all buttons.
void X11SyntheticInput::Button(unsigned button, bool press) {
    XTestFakeButtonEvent(m_display->get(), button, press ? True : False, CurrentTime);
}

void X11SyntheticInput::Mouse(const SyntheticMouse& mouse) {
    TrackSyntheticMouse(mouse);
    auto lock = m_display->lock();
    Display* display = m_display->get();
    if (mouse.flags & MOUSEEVENTF_MOVE) {
        if (mouse.flags & MOUSEEVENTF_ABSOLUTE) {
            const int screen = DefaultScreen(display);
            const long width = DisplayWidth(display, screen);
            const long height = DisplayHeight(display, screen);
            // Normalized 0 to 65535 maps onto pixels 0 to width-1, rounded, using long arithmetic.
            // On a 1920-wide screen dx 32768 gives (32768*1919+32767)/65535 = 960, and 65535 gives
            // 1919. Only the default screen is used.
            const int x = static_cast<int>((static_cast<long>(mouse.dx) * (width - 1) + 32767) / 65535);
            const int y = static_cast<int>((static_cast<long>(mouse.dy) * (height - 1) + 32767) / 65535);
            XTestFakeMotionEvent(display, screen, x, y, CurrentTime);
        } else {
            // From where the pointer is, by exactly the given pixels: a
            // relative XTest motion would go through pointer acceleration.
            Window root = 0, child = 0;
            int x = 0, y = 0, wx = 0, wy = 0;
            unsigned mask = 0;
            // The pointer's current position on the root window; the move is aimed at that
            // position plus dx and dy.
            XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
            XTestFakeMotionEvent(display, DefaultScreen(display), x + mouse.dx, y + mouse.dy, CurrentTime);
        }
    }
    // XBUTTON2 in data picks X button 9, otherwise 8, the same numbers the raw mouse reads back as
    // the fifth and fourth buttons.
    const unsigned xbutton = (mouse.data & static_cast<int>(XBUTTON2)) ? 9 : 8;
    // Each button's down is sent before its up, so a flag word holding both makes a click.
    if (mouse.flags & MOUSEEVENTF_LEFTDOWN)
        Button(1, true);
    if (mouse.flags & MOUSEEVENTF_LEFTUP)
        Button(1, false);
    if (mouse.flags & MOUSEEVENTF_RIGHTDOWN)
        Button(3, true);
    if (mouse.flags & MOUSEEVENTF_RIGHTUP)
        Button(3, false);
    if (mouse.flags & MOUSEEVENTF_MIDDLEDOWN)
        Button(2, true);
    if (mouse.flags & MOUSEEVENTF_MIDDLEUP)
        Button(2, false);
    if (mouse.flags & MOUSEEVENTF_XDOWN)
        Button(xbutton, true);
    if (mouse.flags & MOUSEEVENTF_XUP)
        Button(xbutton, false);
    if (mouse.flags & (MOUSEEVENTF_WHEEL | MOUSEEVENTF_HWHEEL)) {
        // One click per WHEEL_DELTA; buttons 4/5 scroll up/down, 6/7 left/right.
        const bool horizontal = (mouse.flags & MOUSEEVENTF_HWHEEL) != 0;
        // Whole notches only, truncated: data 360 gives 3 clicks of button 4, and -60 gives none.
        // Horizontal positive data uses 7. The loop stops at 100 clicks.
        const int clicks = std::abs(mouse.data) / WHEEL_DELTA;
        const unsigned button = horizontal ? (mouse.data > 0 ? 7 : 6) : (mouse.data > 0 ? 4 : 5);
        for (int i = 0; i < clicks && i < 100; ++i) {
            Button(button, true);
            Button(button, false);
        }
    }
    XFlush(display);
}

} // namespace win::x11
