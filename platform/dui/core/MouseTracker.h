// Hover and leave messages of one window. Every pointer move over the window
// restarts a window timer; when the pointer has rested for the hover time the
// window gets WM_MOUSEHOVER, once per rest. A move into another window of the
// thread posts WM_MOUSELEAVE to the window the pointer was over (the hosts
// also post it when the pointer leaves for the desktop). The timer runs on the
// window's message clock, so a stepped loop drives it like a real one.
#pragma once

#include "platform/dui/core/UIDefs.h"

namespace DuiLib {

class CMouseTracker {
public:
    // The time the pointer must rest before WM_MOUSEHOVER, in milliseconds.
    static constexpr UINT kHoverTimeMs = 400;
    // The window timer that counts the rest (outside the ids of control timers).
    static constexpr UINT_PTR kHoverTimerId = 0x7FFF0001;

    CMouseTracker() = default;
    ~CMouseTracker();
    CMouseTracker(const CMouseTracker&) = delete;
    CMouseTracker& operator=(const CMouseTracker&) = delete;

    void Attach(HWND hwnd) { m_hWnd = hwnd; }

    // WM_MOUSEMOVE at pt (client coordinates) with the key state.
    void OnMouseMove(POINT pt, WPARAM keys);
    // WM_MOUSELEAVE: the rest ends without hover.
    void OnMouseLeave();
    // WM_TIMER: true when it was the hover timer (WM_MOUSEHOVER is posted).
    bool OnTimer(UINT_PTR timerId);

private:
    void Stop();

    HWND m_hWnd = nullptr;
    POINT m_ptRest{};       // where the pointer rests
    WPARAM m_keys = 0;      // the key state of the last move
    bool m_bInside = false; // the pointer is over the window
    bool m_bCounting = false;
};

} // namespace DuiLib
