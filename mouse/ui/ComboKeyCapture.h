// The key capture of the shortcut recorder. While an object lives, every
// key delivered to the program's own windows goes to the recorder instead
// of the windows: it is posted to the target window as WM_HOOK_KEYDOWN or
// WM_HOOK_KEYUP (wParam the virtual key, lParam the scan code with 0xE000
// added for an extended key). Keys of other programs are never seen.
#pragma once

#include "platform/win/KeyCapture.h"
#include "platform/win/WindowTypes.h"

class ComboKeyCapture {
public:
    explicit ComboKeyCapture(win::HWND target);
    ~ComboKeyCapture();
    ComboKeyCapture(const ComboKeyCapture&) = delete;
    ComboKeyCapture& operator=(const ComboKeyCapture&) = delete;

    // What the capture does with one key: posts it to the target and keeps
    // it from the window (the extra Ctrl that AltGr brings is dropped).
    static bool Forward(win::HWND target, const win::KeyEvent& event);

private:
    int m_id = 0;
};
