// The X11 implementations of the platform services, installed together:
// keyboard layout, desktop (cursor, work area, double-click time), global
// hotkeys, synthetic input and raw mouse input. Each uses a connection of
// its own. Without a display nothing is installed and the headless
// stand-ins stay.
#pragma once

#include "platform/win/x11/X11Desktop.h"
#include "platform/win/x11/X11Display.h"
#include "platform/win/x11/X11Hotkeys.h"
#include "platform/win/x11/X11KeyboardLayout.h"
#include "platform/win/x11/X11RawMouse.h"
#include "platform/win/x11/X11SyntheticInput.h"

#include <memory>

namespace win::x11 {

class X11Services {
public:
    // Null when the display cannot be opened (name null: $DISPLAY).
    static std::unique_ptr<X11Services> Install(const char* displayName = nullptr);
    // Puts the headless stand-ins back.
    ~X11Services();
    X11Services(const X11Services&) = delete;
    X11Services& operator=(const X11Services&) = delete;

    const std::shared_ptr<X11KeyboardLayout>& layout() const { return m_layout; }
    const std::shared_ptr<X11Desktop>& desktop() const { return m_desktop; }
    // Null when the server lacks the extension.
    const std::shared_ptr<X11SyntheticInput>& input() const { return m_input; }
    const std::shared_ptr<X11RawMouse>& rawMouse() const { return m_rawMouse; }
    const std::shared_ptr<X11Hotkeys>& hotkeys() const { return m_hotkeys; }

private:
    X11Services() = default;
    std::shared_ptr<X11KeyboardLayout> m_layout;
    std::shared_ptr<X11Desktop> m_desktop;
    std::shared_ptr<X11SyntheticInput> m_input;
    std::shared_ptr<X11RawMouse> m_rawMouse;
    std::shared_ptr<X11Hotkeys> m_hotkeys;
};

} // namespace win::x11
