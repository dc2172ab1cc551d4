// Global hotkeys on an X server: a passive key grab on the root window for
// the combination (also with Caps Lock and Num Lock on), read by an event
// thread of its own connection that posts WM_HOTKEY. A grab another client
// holds makes the registration fail, as on Windows.
#pragma once

#include "platform/win/Hotkey.h"
#include "platform/win/x11/X11Display.h"
#include "platform/win/x11/X11EventThread.h"
#include "platform/win/x11/X11KeyboardLayout.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace win::x11 {

class X11Hotkeys : public HotkeyService {
public:
    // The display is the service's own connection.
    X11Hotkeys(std::shared_ptr<X11Display> display, std::shared_ptr<X11KeyboardLayout> layout);
    ~X11Hotkeys() override;

protected:
    bool Grab(UINT modifiers, UINT vk) override;
    void Ungrab(UINT modifiers, UINT vk) override;

private:
    void OnEvent(XEvent& event);
    static unsigned XModifiers(UINT modifiers);

    std::shared_ptr<X11Display> m_display;
    std::shared_ptr<X11KeyboardLayout> m_layout;
    std::mutex m_grabMutex;
    // (keycode, X modifiers) -> (modifiers, virtual key)
    std::map<std::pair<unsigned, unsigned>, std::pair<UINT, UINT>> m_grabs;
    std::set<unsigned> m_down;                // grabbed keycodes held down (repeat detection)
    std::unique_ptr<X11EventThread> m_thread; // last: stops first
};

} // namespace win::x11
