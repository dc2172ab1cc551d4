/*
 * Gives a skinned window its default behaviour. On WM_CREATE it strips the caption style,
 * initialises the paint manager and loads the skin from GetSkinFolder() plus GetSkinFile(). It
 * then registers this object as text query, pre-message filter and notifier. HandleMessage offers
 * each message to HandleCustomMessage, then to one On... handler, then to the paint manager, then
 * to CWindowWnd's default processing, and stops at the first step that reports it handled. Most
 * On... handlers leave bHandled false so messages pass on; OnNcHitTest and OnSysCommand answer
 * themselves. OnFinalMessage undoes the registrations made in OnCreate.
 */
#include "platform/dui/window/WindowImplBase.h"

#include "platform/dui/core/Control.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"

#include <cstdio>

namespace DuiLib {

DUI_BEGIN_MESSAGE_MAP(WindowImplBase, CNotifyPump)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, WindowImplBase::OnClick)
DUI_END_MESSAGE_MAP()

WindowImplBase::WindowImplBase() = default;
WindowImplBase::~WindowImplBase() = default;

void WindowImplBase::OnFinalMessage(HWND hWnd) {
    (void)hWnd;
    // The text query interface must not outlive its window.
    if (CResourceManager::GetInstance()->GetTextQueryInterface() == this)
        CResourceManager::GetInstance()->SetTextQueryInterface(nullptr);
    // After these calls the paint manager holds no pointer to this object, which a derived
    // OnFinalMessage may then delete.
    m_pm.SetTextQuery(nullptr);
    m_pm.RemovePreMessageFilter(this);
    m_pm.RemoveNotifier(this);
    m_pm.ReapObjects(m_pm.GetRoot());
}

void WindowImplBase::Notify(TNotifyUI& msg) {
    // The result of NotifyPump (whether a handler ran) is dropped, so unmatched notifications are
    // simply ignored.
    NotifyPump(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
    (void)msg;
}

CControlUI* WindowImplBase::CreateControl(LPCTSTR pstrClass) {
    (void)pstrClass;
    // The base class builds no custom controls; derived windows override this for the custom tags
    // their skin uses.
    return nullptr;
}

LPCTSTR WindowImplBase::QueryControlText(LPCTSTR lpstrId, LPCTSTR lpstrType) {
    (void)lpstrId;
    (void)lpstrType;
    // Null means this window supplies no text for the id.
    return nullptr;
}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
    // Only WM_KEYDOWN for Enter or Escape arrives here. Enter returns 0, so MessageHandler leaves
    // it unhandled and it goes on to the focused control. Escape returns 1, which marks the key
    // handled.
    if (wParam == win::VK_RETURN)
        return 0;
    if (wParam == win::VK_ESCAPE)
        return 1;
    return 0;
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    (void)lParam;
    if (uMsg == win::WM_KEYDOWN && (wParam == win::VK_RETURN || wParam == win::VK_ESCAPE)) {
        // Enter belongs to the focused control (edits send "return").
        LRESULT r = ResponseDefaultKeyEvent(wParam);
        // The key counts as handled exactly when the result is nonzero, so an override that
        // returns nonzero swallows the key.
        bHandled = r != 0;
        return r;
    }
    // Every other message returns 0 with bHandled untouched.
    return 0;
}

LONG WindowImplBase::GetStyle() {
    LONG style = win::GetWindowLong(m_hWnd, win::GWL_STYLE);
    // Reports the live style without WS_CAPTION, matching the style OnCreate sets.
    style &= ~static_cast<LONG>(win::WS_CAPTION);
    return style;
}

bool WindowImplBase::IsInStaticControl(CControlUI* pControl) {
    if (!pControl)
        return false;
    static const wchar_t* const kStatic[] = {
        L"controlui",        L"textui",      L"labelui",       L"containerui",    L"horizontallayoutui",
        L"verticallayoutui", L"tablayoutui", L"childlayoutui", L"dialoglayoutui", L"progresscontainerui"};
    // The class name is lowercased so the comparison ignores case: "LabelUI" matches "labelui".
    // Any class name not on the list, subclasses included, counts as non-static.
    const std::wstring cls = win::ToLower(pControl->GetClass());
    for (const wchar_t* s : kStatic)
        if (cls == s)
            return true;
    return false;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& bHandled) {
    // Leaving bHandled false lets WM_CLOSE go on to the paint manager and default processing,
    // where the window is destroyed.
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
    bHandled = true;
    // lParam carries screen coordinates; they are converted to client coordinates to compare with
    // the client rect and size box.
    POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
    win::ScreenToClient(m_hWnd, &pt);
    RECT client{};
    win::GetClientRect(m_hWnd, &client);
    // A minimised window gets no resize edges.
    if (!win::IsIconic(m_hWnd)) {
        const RECT box = m_pm.GetSizeBox();
        // Each side of the size box is a border thickness. With box.top 4 and box.left 4, a point
        // at (1,2) lies in the top band and left of 4, so the result is HTTOPLEFT.
        if (pt.y < client.top + box.top) {
            if (pt.x < client.left + box.left)
                return win::HTTOPLEFT;
            if (pt.x > client.right - box.right)
                return win::HTTOPRIGHT;
            return win::HTTOP;
        }
        if (pt.y > client.bottom - box.bottom) {
            if (pt.x < client.left + box.left)
                return win::HTBOTTOMLEFT;
            if (pt.x > client.right - box.right)
                return win::HTBOTTOMRIGHT;
            return win::HTBOTTOM;
        }
        if (pt.x < client.left + box.left)
            return win::HTLEFT;
        if (pt.x > client.right - box.right)
            return win::HTRIGHT;
    }
    // The caption rect's left and right are insets from the client edges. A bottom of -1 extends
    // the caption to the client bottom, so the whole window can be dragged over static controls.
    const RECT caption = m_pm.GetCaptionRect();
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top &&
        pt.y < (caption.bottom == -1 ? client.bottom : caption.bottom)) {
        // Over a static control the hit becomes HTCAPTION and the window can be dragged. Over
        // anything else, such as a button, it stays HTCLIENT so the control gets the mouse.
        if (IsInStaticControl(m_pm.FindControl(pt)))
            return win::HTCAPTION;
    }
    return win::HTCLIENT;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
    bHandled = true;
    // The four low bits of a system command are used internally by the system, so they are masked
    // off before matching.
    switch (wParam & 0xFFF0) {
    case win::SC_CLOSE:
        // Closing posts WM_CLOSE so that HandleCustomMessage and OnClose see it like any other
        // close. Any other system command is marked handled and does nothing.
        win::PostMessage(m_hWnd, win::WM_CLOSE, 0, 0);
        break;
    case win::SC_MINIMIZE:
        win::ShowWindow(m_hWnd, win::SW_MINIMIZE);
        break;
    case win::SC_RESTORE:
        win::ShowWindow(m_hWnd, win::SW_RESTORE);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = true;
    LONG style = win::GetWindowLong(m_hWnd, win::GWL_STYLE);
    // The caption is removed so the skin draws the title area itself; OnNcHitTest supplies
    // dragging instead.
    style &= ~static_cast<LONG>(win::WS_CAPTION);
    win::SetWindowLong(m_hWnd, win::GWL_STYLE, style);
    m_pm.Init(m_hWnd);
    // The window answers its own controls' text ids first.
    m_pm.SetTextQuery(this);
    m_pm.AddPreMessageFilter(this);
    CDialogBuilder builder;
    const CDuiString skin = GetSkinFolder() + GetSkinFile();
    CControlUI* root = builder.Create(skin.GetData(), nullptr, this, &m_pm);
    // On a load failure the error is kept for GetSkinError and -1 is returned. Nothing is attached
    // and InitWindow is not called. bHandled is already true, so HandleMessage returns the -1
    // directly.
    if (!root) {
        m_skinError = builder.GetLastErrorMessage();
        std::fprintf(stderr, "dui: cannot load skin '%s': %s\n", win::WideToUtf8(skin.str()).c_str(),
                     win::WideToUtf8(m_skinError.str()).c_str());
        return -1;
    }
    // The tree is attached and notifications are routed to this window before InitWindow runs.
    m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    InitWindow();
    return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}
LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}
LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}
LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}
LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}
LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}
LRESULT WindowImplBase::OnMouseHover(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}
LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    LRESULT lRes = 0;
    bool bHandled = false;
    // WM_CREATE bypasses HandleCustomMessage and goes straight to OnCreate, which always sets
    // bHandled, so its result is returned.
    if (uMsg == win::WM_CREATE) {
        lRes = OnCreate(uMsg, wParam, lParam, bHandled);
        if (bHandled)
            return lRes;
    } else {
        // HandleCustomMessage sees every message except WM_CREATE first. Reporting it handled
        // skips the On... handlers and the paint manager.
        lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
        if (bHandled)
            return lRes;
        bHandled = false;
        switch (uMsg) {
        case win::WM_CLOSE:
            lRes = OnClose(uMsg, wParam, lParam, bHandled);
            break;
        case win::WM_DESTROY:
            lRes = OnDestroy(uMsg, wParam, lParam, bHandled);
            break;
        case win::WM_NCHITTEST:
            lRes = OnNcHitTest(uMsg, wParam, lParam, bHandled);
            break;
        case win::WM_SIZE:
            lRes = OnSize(uMsg, wParam, lParam, bHandled);
            break;
        case win::WM_SYSCOMMAND:
            lRes = OnSysCommand(uMsg, wParam, lParam, bHandled);
            break;
        case win::WM_KEYDOWN:
            lRes = OnKeyDown(uMsg, wParam, lParam, bHandled);
            break;
        case win::WM_KILLFOCUS:
            lRes = OnKillFocus(uMsg, wParam, lParam, bHandled);
            break;
        case win::WM_SETFOCUS:
            lRes = OnSetFocus(uMsg, wParam, lParam, bHandled);
            break;
        case win::WM_LBUTTONDOWN:
            lRes = OnLButtonDown(uMsg, wParam, lParam, bHandled);
            break;
        case win::WM_LBUTTONUP:
            lRes = OnLButtonUp(uMsg, wParam, lParam, bHandled);
            break;
        case win::WM_MOUSEMOVE:
            lRes = OnMouseMove(uMsg, wParam, lParam, bHandled);
            break;
        case win::WM_MOUSEHOVER:
            lRes = OnMouseHover(uMsg, wParam, lParam, bHandled);
            break;
        case win::WM_MOUSEWHEEL:
            lRes = OnMouseWheel(uMsg, wParam, lParam, bHandled);
            break;
        default:
            break;
        }
        if (bHandled)
            return lRes;
    }
    // The paint manager gets whatever no handler claimed; when it returns true it has set lRes and
    // consumed the message.
    if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes))
        return lRes;
    // Anything still unclaimed goes to default window processing.
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

} // namespace DuiLib
