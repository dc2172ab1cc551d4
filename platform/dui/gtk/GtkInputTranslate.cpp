/*
 * Turns GDK input into the values that window messages carry and pairs mouse presses into double
 * clicks; nothing here touches the display, so each function depends only on its arguments and the
 * detector only on the last press it remembers.
 */
#include "platform/dui/gtk/GtkInputTranslate.h"

#include "platform/win/Messages.h"

#include <gdk/gdk.h>

#include <cstdlib>

namespace DuiLib::gtk {

win::UINT GenericVirtualKey(win::UINT vk) {
    switch (vk) {
    case win::VK_LSHIFT:
    case win::VK_RSHIFT:
        return win::VK_SHIFT;
    case win::VK_LCONTROL:
    case win::VK_RCONTROL:
        return win::VK_CONTROL;
    case win::VK_LMENU:
    case win::VK_RMENU:
        return win::VK_MENU;
    default:
        return vk;
    }
}

// The low byte of the scan code goes to bits 16–23, while any bit in 0xE000 sets the extended
// flag. For example, scan code 0x1E released gives 1 | 0x1E<<16 | 1<<30 | 1<<31. Bit 30 is set for
// both a repeat and a release.
win::LPARAM KeyMessageLParam(std::uint32_t scanCode, bool up, bool altDown, bool repeat) {
    std::uint32_t value = 1u | ((scanCode & 0xFFu) << 16);
    if (scanCode & 0xE000u)
        value |= 1u << 24;
    if (altDown)
        value |= 1u << 29;
    if (repeat || up)
        value |= 1u << 30;
    if (up)
        value |= 1u << 31;
    return static_cast<win::LPARAM>(value);
}

win::WPARAM MouseKeyState(unsigned gdkState) {
    win::WPARAM keys = 0;
    if (gdkState & GDK_BUTTON1_MASK)
        keys |= win::MK_LBUTTON;
    if (gdkState & GDK_BUTTON2_MASK)
        keys |= win::MK_MBUTTON;
    if (gdkState & GDK_BUTTON3_MASK)
        keys |= win::MK_RBUTTON;
    if (gdkState & GDK_SHIFT_MASK)
        keys |= win::MK_SHIFT;
    if (gdkState & GDK_CONTROL_MASK)
        keys |= win::MK_CONTROL;
    return keys;
}

bool DoubleClickDetector::Press(win::HWND hwnd, unsigned button, int x, int y, std::uint32_t timeMs,
                                win::UINT doubleClickMs) {
    // Four pixels either way, as the system's double-click rectangle.
    constexpr int kSlop = 4;
    // The subtraction is unsigned, so a press stamped earlier than the stored one wraps to a huge
    // gap and never counts as a double click.
    const bool isDouble = m_hwnd == hwnd && m_button == button && timeMs - m_time <= doubleClickMs &&
                          std::abs(x - m_x) <= kSlop && std::abs(y - m_y) <= kSlop;
    if (isDouble) {
        // Clearing the window makes a third quick press start a new pair instead of completing a
        // second double click.
        m_hwnd = nullptr;
        return true;
    }
    m_hwnd = hwnd;
    m_button = button;
    m_x = x;
    m_y = y;
    m_time = timeMs;
    return false;
}

} // namespace DuiLib::gtk
