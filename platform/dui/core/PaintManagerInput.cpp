// The paint manager's message handling: window messages turned into control
// events (mouse, keys, timers, focus) and the internal flush message.
#include "platform/dui/core/Control.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/PaintManagerMessages.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

#include <vector>

namespace DuiLib {

using detail::kAfterFirstFrame;
using detail::kFlush;
using detail::kMsgInternal;
using detail::kWindowInit;

// Every control event passes through here: a null control is ignored, and each event gets its
// sender and the message clock's current time before the control's Event runs.
void CPaintManagerUI::SendEvent(CControlUI* control, TEventUI& event) {
    if (!control)
        return;
    event.pSender = control;
    event.dwTimestamp = static_cast<DWORD>(win::MessageClockNow());
    control->Event(event);
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    // The loop walks a copy of the filter list, so a filter that adds or removes filters while it
    // runs does not break it. The first filter that sets handled wins, and its result becomes
    // lRes.
    for (IMessageFilterUI* f : std::vector<IMessageFilterUI*>(m_preFilters)) {
        bool handled = false;
        LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = r;
            return true;
        }
    }
    // Tab moves focus forward and Shift+Tab moves it back. The message is consumed, so the focused
    // control never receives this key down.
    if (uMsg == win::WM_KEYDOWN && wParam == win::VK_TAB) {
        SetNextTabControl(!win::IsKeyDown(win::VK_SHIFT));
        return true;
    }
    return false;
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    // Before Init gives the manager a window, no message is handled.
    if (!m_hWndPaint)
        return false;
    // The filters are walked as a copy for the same reason as the pre-filters.
    for (IMessageFilterUI* f : std::vector<IMessageFilterUI*>(m_filters)) {
        bool handled = false;
        LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = r;
            return true;
        }
    }
    switch (uMsg) {
    // wParam picks the internal job. kWindowInit lays out and sends WINDOWINIT once, and only when
    // a root is attached, because m_bFirstLayout is cleared first. kAfterFirstFrame releases held
    // tasks. Any other value flushes the queues.
    case kMsgInternal:
        if (wParam == kWindowInit) {
            if (m_bFirstLayout && m_pRoot) {
                m_bFirstLayout = false;
                UpdateLayout();
                SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT, 0, 0, false);
            }
        } else if (wParam == kAfterFirstFrame) {
            RunHeldTasks();
        } else {
            // Queued notifications are delivered before the controls waiting for delayed deletion
            // are freed.
            FlushAsyncNotify();
            FlushDelayedCleanup();
        }
        lRes = 0;
        return true;
    case win::WM_SHOWWINDOW:
        // The first layout is posted rather than run here, so it happens after the show message
        // has been processed. Returning false lets default handling continue.
        if (wParam && m_bFirstLayout && m_pRoot)
            win::PostMessage(m_hWndPaint, kMsgInternal, kWindowInit, 0);
        // A window hidden before its first frame draws none for now.
        if (!wParam)
            RunHeldTasks();
        return false;
    case win::WM_ENABLE:
        // A window disabled under a modal one takes its tooltip away.
        if (!wParam)
            HideToolTip();
        return false;
    case win::WM_SIZE:
        // A resize marks both the root and the manager for layout. Only the focused control is
        // told about the new size.
        if (m_pRoot)
            m_pRoot->NeedUpdate();
        m_bUpdateNeeded = true;
        if (m_pFocus) {
            TEventUI event;
            event.Type = UIEVENT_WINDOWSIZE;
            SendEvent(m_pFocus, event);
        }
        // A window minimised before its first frame draws none for now.
        if (wParam == win::SIZE_MINIMIZED)
            RunHeldTasks();
        return false;
    case win::WM_TIMER:
        // The mouse tracker's timers are checked first. A control timer is then found by its
        // window-wide id, and the control receives its own localId in the event's wParam. An id
        // matching neither is left unhandled.
        if (m_mouseTracker.OnTimer(wParam)) {
            lRes = 0;
            return true;
        }
        for (auto& t : m_timers) {
            if (t.winId == wParam) {
                TEventUI event;
                event.Type = UIEVENT_TIMER;
                event.wParam = t.localId;
                event.lParam = lParam;
                SendEvent(t.control, event);
                lRes = 0;
                return true;
            }
        }
        return false;
    case win::WM_MOUSEMOVE:
    case win::WM_MOUSELEAVE:
    case win::WM_MOUSEHOVER:
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
    case win::WM_LBUTTONUP:
    case win::WM_RBUTTONDOWN:
    case win::WM_RBUTTONUP:
    case win::WM_MOUSEWHEEL:
        if (HandleMouse(uMsg, wParam, lParam)) {
            lRes = 0;
            return true;
        }
        return false;
    case win::WM_KEYDOWN:
    case win::WM_KEYUP:
    case win::WM_CHAR:
    case win::WM_SYSKEYDOWN:
    case win::WM_SYSKEYUP:
        if (HandleKey(uMsg, wParam, lParam)) {
            lRes = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool CPaintManagerUI::HandleMouse(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // The low word of wParam carries the button and modifier key state.
    POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
    TEventUI event;
    event.wKeyState = static_cast<WORD>(wParam);
    event.wParam = wParam;
    event.lParam = lParam;
    switch (uMsg) {
    case win::WM_MOUSEMOVE: {
        m_ptLastMousePos = pt;
        m_mouseTracker.OnMouseMove(pt, wParam);
        CControlUI* hover = FindControl(pt);
        // A control found under the pointer that belongs to another manager is treated as no
        // control.
        if (hover && hover->GetManager() != this)
            hover = nullptr;
        event.ptMouse = pt;
        // When the hover control changes, the old control gets a leave event before the new one
        // gets an enter event. The enter event is sent only if the leave handler did not change
        // the hover control meanwhile.
        if (hover != m_pEventHover) {
            HideToolTip();
            CControlUI* old = m_pEventHover;
            m_pEventHover = hover;
            if (old) {
                TEventUI leave = event;
                leave.Type = UIEVENT_MOUSELEAVE;
                SendEvent(old, leave);
            }
            if (hover && m_pEventHover == hover) {
                TEventUI enter = event;
                enter.Type = UIEVENT_MOUSEENTER;
                SendEvent(hover, enter);
            }
        }
        UpdateCursor(pt);
        event.Type = UIEVENT_MOUSEMOVE;
        // While a button is held, moves go to the pressed control even after the pointer leaves
        // it, which lets a drag follow the pointer.
        if (m_pEventClick)
            SendEvent(m_pEventClick, event);
        else if (m_pEventHover)
            SendEvent(m_pEventHover, event);
        return true;
    }
    case win::WM_MOUSELEAVE:
        m_mouseTracker.OnMouseLeave();
        HideToolTip();
        if (m_pEventHover) {
            CControlUI* old = m_pEventHover;
            m_pEventHover = nullptr;
            event.Type = UIEVENT_MOUSELEAVE;
            // This message carries no usable position, so the last known one is used.
            event.ptMouse = m_ptLastMousePos;
            SendEvent(old, event);
        }
        return false;
    case win::WM_MOUSEHOVER:
        // A disabled window (a modal one is open over it) shows no tooltip.
        if (m_pEventHover && win::IsWindowEnabled(m_hWndPaint)) {
            event.Type = UIEVENT_MOUSEHOVER;
            event.ptMouse = pt;
            SendEvent(m_pEventHover, event);
            ShowToolTip(pt);
        }
        return false;
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
    case win::WM_RBUTTONDOWN: {
        m_ptLastMousePos = pt;
        HideToolTip();
        // Clicking first gives the window keyboard focus, then gives focus to the control under
        // the pointer.
        if (win::GetFocus() != m_hWndPaint)
            win::SetFocus(m_hWndPaint);
        CControlUI* control = FindControl(pt);
        if (!control || control->GetManager() != this)
            return false;
        m_pEventClick = control;
        control->SetFocus();
        // If the control's focus handling cleared the pressed control, no capture is taken and no
        // button event is sent.
        if (m_pEventClick != control)
            return true; // focus handling removed it
        SetCapture();
        // A left press maps to BUTTONDOWN, a right press to RBUTTONDOWN, and a double click to
        // DBLCLICK.
        event.Type = uMsg == win::WM_LBUTTONDOWN   ? UIEVENT_BUTTONDOWN
                     : uMsg == win::WM_RBUTTONDOWN ? UIEVENT_RBUTTONDOWN
                                                   : UIEVENT_DBLCLICK;
        event.ptMouse = pt;
        SendEvent(control, event);
        return true;
    }
    case win::WM_LBUTTONUP:
    case win::WM_RBUTTONUP: {
        m_ptLastMousePos = pt;
        // Capture is always released on button up. The up event goes to the control that was
        // pressed, not the one under the pointer, so a control can tell when the button is
        // released outside it.
        ReleaseCapture();
        CControlUI* control = m_pEventClick;
        m_pEventClick = nullptr;
        if (!control)
            return false;
        event.Type = uMsg == win::WM_LBUTTONUP ? UIEVENT_BUTTONUP : UIEVENT_RBUTTONUP;
        event.ptMouse = pt;
        SendEvent(control, event);
        return true;
    }
    case win::WM_MOUSEWHEEL: {
        // Wheel positions arrive in screen coordinates. The signed high word gives the direction:
        // a delta of -120 maps to 1 (down) and 120 maps to 0 (up).
        win::ScreenToClient(m_hWndPaint, &pt);
        m_ptLastMousePos = pt;
        CControlUI* control = FindControl(pt);
        if (!control || control->GetManager() != this)
            return false;
        const int delta = static_cast<std::int16_t>(win::HIWORD(wParam));
        event.Type = UIEVENT_SCROLLWHEEL;
        event.wParam = delta < 0 ? 1 : 0; // SB_LINEDOWN : SB_LINEUP
        event.lParam = lParam;
        event.ptMouse = pt;
        SendEvent(control, event);
        return true;
    }
    default:
        return false;
    }
}

// During UIEVENT_SETCURSOR only the requested shape is recorded, and UpdateCursor applies it after
// the event returns.
void CPaintManagerUI::SetCursor(int cursor) {
    m_nAskedCursor = cursor;
    // Outside UIEVENT_SETCURSOR (a control that changes its look while the
    // pointer rests) the shape changes at once.
    if (!m_bCursorUpdate && cursor != m_nCursor && m_hWndPaint) {
        m_nCursor = cursor;
        win::SetWindowCursor(m_hWndPaint, cursor);
    }
}

void CPaintManagerUI::UpdateCursor(POINT pt) {
    // While a control holds the mouse the shape stays (a dragged thumb).
    if (m_bMouseCapture || !m_hWndPaint)
        return;
    POINT screen = pt;
    win::ClientToScreen(m_hWndPaint, &screen);
    // The window's own hit test runs first. A nonzero shape from CursorOfHitTest, such as a resize
    // edge, wins over anything the control asks for.
    const LRESULT hit =
        win::SendMessage(m_hWndPaint, win::WM_NCHITTEST, 0, win::MAKELPARAM(screen.x, screen.y));
    int cursor = win::CursorOfHitTest(hit);
    // When the hit test gives no shape, the arrow is the default. The hover control may replace it
    // by calling SetCursor while the m_bCursorUpdate flag is set.
    if (cursor == 0) {
        m_nAskedCursor = IDC_ARROW;
        if (m_pEventHover) {
            m_bCursorUpdate = true;
            TEventUI event;
            event.Type = UIEVENT_SETCURSOR;
            event.ptMouse = pt;
            SendEvent(m_pEventHover, event);
            m_bCursorUpdate = false;
        }
        cursor = m_nAskedCursor;
    }
    // The window's cursor is set only when the shape actually changes.
    if (cursor != m_nCursor) {
        m_nCursor = cursor;
        win::SetWindowCursor(m_hWndPaint, cursor);
    }
}

void CPaintManagerUI::ShowToolTip(POINT pt) {
    // Empty text hides any tooltip already shown. m_sShownToolTip remembers the text for
    // GetShownToolTip and HideToolTip.
    const CDuiString text = m_pEventHover ? m_pEventHover->GetToolTip() : CDuiString();
    if (text.IsEmpty() || !m_hWndPaint) {
        HideToolTip();
        return;
    }
    // Below the pointer's tip, where the pointer does not cover it.
    POINT screen{pt.x, pt.y + win::kToolTipBelowPointer};
    win::ClientToScreen(m_hWndPaint, &screen);
    m_sShownToolTip = text;
    win::ShowToolTip(m_hWndPaint, screen, text.str());
}

void CPaintManagerUI::HideToolTip() {
    // When nothing is shown this returns at once, which keeps it cheap to call on every hover
    // change, click and key press.
    if (m_sShownToolTip.IsEmpty())
        return;
    m_sShownToolTip.Empty();
    if (m_hWndPaint)
        win::HideToolTip(m_hWndPaint);
}

bool CPaintManagerUI::HandleKey(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    TEventUI event;
    // The key code or character is taken from wParam. The last mouse position travels with the
    // event.
    event.chKey = static_cast<wchar_t>(wParam);
    event.wParam = wParam;
    event.lParam = lParam;
    event.ptMouse = m_ptLastMousePos;
    switch (uMsg) {
    case win::WM_KEYDOWN:
    case win::WM_SYSKEYDOWN:
        HideToolTip();
        if (!m_pFocus)
            return false;
        event.Type = uMsg == win::WM_KEYDOWN ? UIEVENT_KEYDOWN : UIEVENT_SYSKEY;
        // The control that received the key down is remembered, so the matching key up reaches it
        // even if focus moved in between.
        m_pEventKey = m_pFocus;
        SendEvent(m_pFocus, event);
        return true;
    case win::WM_KEYUP:
    case win::WM_SYSKEYUP:
        // A key up with no key down recorded here is left unhandled. Both key up messages become
        // UIEVENT_KEYUP.
        if (!m_pEventKey)
            return false;
        event.Type = UIEVENT_KEYUP;
        SendEvent(m_pEventKey, event);
        m_pEventKey = nullptr;
        return true;
    case win::WM_CHAR:
        if (!m_pFocus)
            return false;
        event.Type = UIEVENT_CHAR;
        SendEvent(m_pFocus, event);
        return true;
    default:
        return false;
    }
}

} // namespace DuiLib
