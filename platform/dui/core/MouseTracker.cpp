#include "platform/dui/core/MouseTracker.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"

namespace DuiLib {

namespace {
// The window of the UI thread that the pointer is over, if any.
thread_local HWND t_pointerWindow = nullptr;
} // namespace

CMouseTracker::~CMouseTracker() {
    Stop();
    if (m_hWnd && t_pointerWindow == m_hWnd)
        t_pointerWindow = nullptr;
}

void CMouseTracker::OnMouseMove(POINT pt, WPARAM keys) {
    if (!m_hWnd)
        return;
    if (t_pointerWindow != m_hWnd) {
        const HWND previous = t_pointerWindow;
        t_pointerWindow = m_hWnd;
        if (previous && win::IsWindow(previous))
            win::PostMessage(previous, win::WM_MOUSELEAVE, 0, 0);
    }
    m_keys = keys;
    // A move to the same point is no move: the rest goes on (or, once hover
    // was reported, no second one comes).
    if (m_bInside && pt.x == m_ptRest.x && pt.y == m_ptRest.y)
        return;
    m_bInside = true;
    m_ptRest = pt;
    m_bCounting = win::SetTimer(m_hWnd, kHoverTimerId, kHoverTimeMs) != 0;
}

void CMouseTracker::OnMouseLeave() {
    Stop();
    m_bInside = false;
    if (m_hWnd && t_pointerWindow == m_hWnd)
        t_pointerWindow = nullptr;
}

bool CMouseTracker::OnTimer(UINT_PTR timerId) {
    if (timerId != kHoverTimerId || !m_hWnd)
        return false;
    const bool counting = m_bCounting;
    Stop();
    if (counting)
        win::PostMessage(m_hWnd, win::WM_MOUSEHOVER, m_keys, win::MAKELPARAM(m_ptRest.x, m_ptRest.y));
    return true;
}

void CMouseTracker::Stop() {
    if (m_bCounting && m_hWnd)
        win::KillTimer(m_hWnd, kHoverTimerId);
    m_bCounting = false;
}

} // namespace DuiLib
