// CWindowWnd: one of our windows as an object. Create registers the window
// in the window table and gives it a native counterpart from the UI host;
// messages reach HandleMessage; after the last message (WM_NCDESTROY)
// OnFinalMessage runs, where a window may delete itself.
#pragma once

#include "platform/dui/core/UIDefs.h"
#include "platform/win/Window.h"

#include <memory>
#include <vector>

namespace DuiLib {

constexpr UINT UI_WNDSTYLE_CONTAINER = 0;
constexpr UINT UI_WNDSTYLE_FRAME = win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW;
constexpr UINT UI_WNDSTYLE_CHILD =
    win::WS_VISIBLE | win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
constexpr UINT UI_WNDSTYLE_DIALOG = win::WS_VISIBLE | win::WS_POPUP | win::WS_SYSMENU | win::WS_CLIPSIBLINGS |
                                    win::WS_CLIPCHILDREN | win::WS_BORDER | win::WS_CAPTION;
constexpr UINT UI_WNDSTYLE_EX_FRAME = 0;
constexpr UINT UI_WNDSTYLE_EX_DIALOG = win::WS_EX_TOOLWINDOW;

class CWindowWnd {
public:
    CWindowWnd();
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc);
    HWND Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x = win::CW_USEDEFAULT,
                int y = win::CW_USEDEFAULT, int cx = win::CW_USEDEFAULT, int cy = win::CW_USEDEFAULT,
                void* hMenu = nullptr);
    HWND CreateDuiWindow(HWND hwndParent, LPCTSTR pstrWindowName, DWORD dwStyle = 0, DWORD dwExStyle = 0);

    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Shows the window and runs a nested message loop (every window's
    // messages keep flowing) until the window is gone; returns the code that
    // was given to Close. The owner is disabled meanwhile.
    UINT ShowModal();
    // The windows whose modal loops run now on this thread, outermost first.
    static std::vector<HWND> ModalWindows();
    // Posts WM_CLOSE (code 0) to every window of ModalWindows, innermost
    // first, so that each loop can return; whether there was one. (A window
    // that must finish first, such as a write's progress, may stay.)
    static bool AskModalWindowsToClose();
    // Posts WM_CLOSE with the code; the window is destroyed when WM_CLOSE
    // reaches default processing.
    void Close(UINT nRet = 1);
    void CenterWindow();
    void SetIcon(UINT nRes);
    UINT GetIcon() const { return m_nIcon; }
    void ResizeClient(int cx = -1, int cy = -1);

    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual LPCTSTR GetWindowClassName() const = 0;
    virtual LPCTSTR GetSuperClassName() const { return nullptr; }
    virtual UINT GetClassStyle() const { return 0; }
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND hWnd);

    HWND m_hWnd = nullptr;
    UINT m_nIcon = 0;

private:
    LRESULT Dispatch(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    std::unique_ptr<win::WindowSink> m_native;
};

} // namespace DuiLib
