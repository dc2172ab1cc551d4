/*
 * Binds a window object to a window of the win layer. Create hands a callback to CreateWindowEx.
 * Dispatch stores the handle and a native sink from the UI host on WM_CREATE, passes every message
 * to HandleMessage, and on WM_NCDESTROY undoes that binding before OnFinalMessage. ShowModal runs
 * a nested message loop and records its window on a thread-local stack, which ModalWindows and
 * AskModalWindowsToClose read. Most other helpers return early while m_hWnd is null.
 */
#include "platform/dui/window/WindowWnd.h"

#include "platform/dui/core/PaintManager.h"
#include "platform/dui/host/UIHost.h"
#include "platform/win/Desktop.h"
#include "platform/win/MessageQueue.h"

#include <iterator>

namespace DuiLib {

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
    // A window object deleted while its window still exists must not be
    // called again.
    if (m_hWnd && win::IsWindow(m_hWnd)) {
        // The handle is cleared and the sink and procedure detached before DestroyWindow, so the
        // destroy messages it produces no longer reach this object.
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        win::SetWindowSink(h, nullptr);
        win::SetWindowProc(h, nullptr);
        m_native.reset();
        win::DestroyWindow(h);
    }
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc) {
    // A rect becomes position and size: {10,20,110,70} gives x 10, y 20, cx 100, cy 50.
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left,
                  rc.bottom - rc.top);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y,
                        int cx, int cy, void* hMenu) {
    (void)hMenu;
    win::WindowCreateParams params;
    params.className = GetWindowClassName() ? GetWindowClassName() : L"";
    params.title = pstrName ? pstrName : L"";
    params.style = dwStyle;
    params.exStyle = dwExStyle;
    params.x = x;
    params.y = y;
    params.cx = cx;
    params.cy = cy;
    params.parent = hwndParent;
    // The callback captures this, so messages reach the object until the destructor or
    // WM_NCDESTROY detaches it.
    params.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) { return Dispatch(h, m, w, l); };
    // On failure the object may already be gone (OnFinalMessage).
    return win::CreateWindowEx(params);
}

HWND CWindowWnd::CreateDuiWindow(HWND hwndParent, LPCTSTR pstrWindowName, DWORD dwStyle, DWORD dwExStyle) {
    // Creates the window at 0,0 with zero size.
    return Create(hwndParent, pstrWindowName, dwStyle, dwExStyle, 0, 0, 0, 0);
}

LRESULT CWindowWnd::Dispatch(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == win::WM_CREATE) {
        // The handle is stored before HandleMessage runs, so WM_CREATE handlers such as OnCreate
        // can use m_hWnd.
        m_hWnd = hwnd;
        m_native = UIHost().CreateNativeWindow(hwnd, nullptr);
        win::SetWindowSink(hwnd, m_native.get());
    }
    if (uMsg == win::WM_NCDESTROY) {
        // WM_NCDESTROY still reaches HandleMessage with the members intact. Only then are the sink
        // and handle cleared, and OnFinalMessage comes last because nothing may touch the object
        // after it.
        LRESULT r = HandleMessage(uMsg, wParam, lParam);
        win::SetWindowSink(hwnd, nullptr);
        m_native.reset();
        m_hWnd = nullptr;
        OnFinalMessage(hwnd); // may delete this
        return r;
    }
    return HandleMessage(uMsg, wParam, lParam);
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
    if (!m_hWnd)
        return;
    win::ShowWindow(m_hWnd,
                    bShow ? (bTakeFocus ? win::SW_SHOWNORMAL : win::SW_SHOWNOACTIVATE) : win::SW_HIDE);
    if (bShow && bTakeFocus)
        win::SetFocus(m_hWnd);
}

namespace {

// The modal loops running on this thread, outermost first.
thread_local std::vector<HWND> t_modalWindows;

// Keeps one window on that list while its loop runs.
class ModalEntry {
public:
    explicit ModalEntry(HWND hwnd) : m_hwnd(hwnd) { t_modalWindows.push_back(hwnd); }
    // Removes the last matching entry, searching from the innermost end. A window nested in
    // ShowModal twice therefore loses only the entry of the loop that is ending.
    // std::next(it).base() turns the reverse iterator into a forward one at the same element.
    ~ModalEntry() {
        for (auto it = t_modalWindows.rbegin(); it != t_modalWindows.rend(); ++it)
            if (*it == m_hwnd) {
                t_modalWindows.erase(std::next(it).base());
                break;
            }
    }
    ModalEntry(const ModalEntry&) = delete;
    ModalEntry& operator=(const ModalEntry&) = delete;

private:
    HWND m_hwnd;
};

} // namespace

std::vector<HWND> CWindowWnd::ModalWindows() {
    return t_modalWindows;
}

bool CWindowWnd::AskModalWindowsToClose() {
    // Walks a copy in reverse, so the innermost window is asked first.
    const std::vector<HWND> running = t_modalWindows;
    for (auto it = running.rbegin(); it != running.rend(); ++it)
        if (win::IsWindow(*it))
            win::PostMessage(*it, win::WM_CLOSE, 0, 0);
    // Reports whether any loop was running, even if its windows were already gone.
    return !running.empty();
}

UINT CWindowWnd::ShowModal() {
    HWND self = m_hWnd;
    if (!self)
        return 0;
    // The entry lives for the whole call, so the window is listed exactly while its loop runs,
    // including when the loop ends through a quit message.
    const ModalEntry entry(self);
    HWND owner = win::GetParent(self);
    ShowWindow(true, true);
    if (owner)
        win::EnableWindow(owner, false);
    UINT result = 0;
    bool quit = false;
    int quitCode = 0;
    MSG msg;
    // Members may be gone once the window is destroyed (OnFinalMessage may
    // delete the object), so only locals are used below.
    while (win::IsWindow(self)) {
        // GetMessage returns false for a quit message. The loop stops, and the quit is posted
        // again after cleanup so that the outer loop ends too.
        if (!win::GetMessage(msg)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        // The return code is the WM_CLOSE wParam: Close(2) makes ShowModal return 2, and a close
        // from SC_CLOSE gives 0. The owner is re-enabled as soon as this window's WM_CLOSE is
        // seen, before it is processed.
        if (msg.message == win::WM_CLOSE && msg.hwnd == self) {
            result = static_cast<UINT>(msg.wParam);
            if (owner) {
                win::EnableWindow(owner, true);
                win::SetFocus(owner);
            }
        }
        // The paint manager gets the first look at each message; when it translates one, that
        // message is not dispatched.
        if (!CPaintManagerUI::TranslateMessage(&msg))
            win::DispatchMessage(msg);
    }
    // The owner is re-enabled again for exits that never saw WM_CLOSE, such as a quit message.
    if (owner && win::IsWindow(owner))
        win::EnableWindow(owner, true);
    if (quit)
        win::PostQuitMessage(quitCode);
    return result;
}

void CWindowWnd::Close(UINT nRet) {
    if (m_hWnd)
        win::PostMessage(m_hWnd, win::WM_CLOSE, nRet, 0);
}

void CWindowWnd::CenterWindow() {
    if (!m_hWnd)
        return;
    RECT rc{};
    win::GetWindowRect(m_hWnd, &rc);
    RECT area{};
    win::GetWorkArea(&area);
    HWND owner = win::GetParent(m_hWnd);
    // The window is centred on a visible, non-minimised owner, otherwise on the work area. With an
    // area from 0 to 1920 and w 400, x = (0+1920-400)/2 = 760.
    if (owner && win::IsWindowVisible(owner) && !win::IsIconic(owner))
        win::GetWindowRect(owner, &area);
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    int x = (area.left + area.right - w) / 2;
    int y = (area.top + area.bottom - h) / 2;
    // The -1 sizes are ignored because of SWP_NOSIZE.
    win::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1,
                      win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT nRes) {
    // Only stores the id; nothing here applies it to the window.
    m_nIcon = nRes;
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    if (!m_hWnd)
        return;
    RECT rc{};
    win::GetClientRect(m_hWnd, &rc);
    // A value of -1 keeps the current client dimension, taken from the client rect's right or
    // bottom. The result is passed to SetWindowPos as the window size.
    if (cx != -1)
        rc.right = cx;
    if (cy != -1)
        rc.bottom = cy;
    win::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right, rc.bottom,
                      win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return win::SendMessage(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // The success flag is reported as 1 or 0.
    return win::PostMessage(m_hWnd, uMsg, wParam, lParam) ? 1 : 0;
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return win::DefWindowProc(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND hWnd) {
    (void)hWnd;
}

} // namespace DuiLib
