// The parts of input translation that need no display: virtual keys as
// window messages carry them, the lParam of key messages, mouse key state
// from GDK modifier masks, and double-click detection as Windows does it
// (the second press within the double-click time and a few pixels becomes
// the double click).
#pragma once

#include "platform/win/WindowTypes.h"

#include <cstdint>

namespace DuiLib::gtk {

// VK_LSHIFT/VK_RSHIFT give VK_SHIFT, the Ctrl and Alt keys likewise; other
// keys stay.
win::UINT GenericVirtualKey(win::UINT vk);
// Repeat count 1, scan code, extended flag, context code (Alt), previous
// state and transition, as a window's key messages carry them.
win::LPARAM KeyMessageLParam(std::uint32_t scanCode, bool up, bool altDown, bool repeat);
// MK_* flags from a GDK modifier state.
win::WPARAM MouseKeyState(unsigned gdkState);

class DoubleClickDetector {
public:
    // True when this press completes a double click; a double click does not
    // start the next one.
    bool Press(win::HWND hwnd, unsigned button, int x, int y, std::uint32_t timeMs, win::UINT doubleClickMs);
    void Reset() { m_hwnd = nullptr; }

private:
    win::HWND m_hwnd = nullptr;
    unsigned m_button = 0;
    int m_x = 0;
    int m_y = 0;
    std::uint32_t m_time = 0;
};

} // namespace DuiLib::gtk
