// The process-wide table of our own windows. A window is a record (class
// name, title, styles, position, visibility, owner, the thread that created
// it) plus the procedure that handles its messages. The UI library attaches a
// WindowSink to mirror state changes to a native window (or to nothing, when
// headless). Windows of other processes are never in the table.
#pragma once

#include "platform/win/WindowTypes.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace win {

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Receives the state changes of one window (native counterpart).
class WindowSink {
public:
    virtual ~WindowSink() = default;
    virtual void OnShow(bool visible, bool activate) {
        (void)visible;
        (void)activate;
    }
    virtual void OnMove(const RECT& rect) { (void)rect; }
    virtual void OnZOrder(bool topmost) { (void)topmost; }
    virtual void OnText(const std::wstring& title) { (void)title; }
    virtual void OnStyle(DWORD style, DWORD exStyle) {
        (void)style;
        (void)exStyle;
    }
    virtual void OnMinimize(bool minimized) { (void)minimized; }
    virtual void OnFlash() {}
    virtual void OnRaise() {}
    virtual void OnInvalidate(const RECT* rect) { (void)rect; }
    virtual void OnUpdate() {}
    virtual void OnDestroy() {}
};

struct WindowCreateParams {
    std::wstring className;
    std::wstring title;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    HWND parent = nullptr; // owner window
    WindowProc proc;
    LPARAM createParam = 0; // handed to WM_CREATE as lParam
};

// Creates the window, sends WM_CREATE (a result of -1 destroys it again and
// gives nullptr), then shows it when WS_VISIBLE is set.
HWND CreateWindowEx(const WindowCreateParams& params);
// Sends WM_DESTROY and WM_NCDESTROY (owned windows first) and removes the
// window from the table; its queued messages are dropped.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
// Finds one of our top-level windows by class and/or title (null or empty
// matches anything); the most recently created match wins.
HWND FindWindow(const wchar_t* className, const wchar_t* title);
std::vector<HWND> EnumWindows();

std::wstring GetClassName(HWND hwnd);
std::wstring GetWindowText(HWND hwnd);
bool SetWindowText(HWND hwnd, std::wstring_view text);

bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
bool MoveWindow(HWND hwnd, int x, int y, int cx, int cy, bool repaint = true);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool GetWindowRect(HWND hwnd, RECT* rect);
bool GetClientRect(HWND hwnd, RECT* rect);
bool ClientToScreen(HWND hwnd, POINT* pt);
bool ScreenToClient(HWND hwnd, POINT* pt);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
bool IsTopmost(HWND hwnd);
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);
HWND GetParent(HWND hwnd);
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetFocus(HWND hwnd);
HWND GetFocus();
bool BringWindowToTop(HWND hwnd);
bool FlashWindow(HWND hwnd, bool invert);
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
bool UpdateWindow(HWND hwnd);

// The thread that created the window (the thread that handles its messages).
std::thread::id GetWindowThread(HWND hwnd);
// The procedure of a window (empty when the window is gone).
WindowProc GetWindowProc(HWND hwnd);
void SetWindowSink(HWND hwnd, WindowSink* sink);
// Replaces the procedure (an empty one leaves DefWindowProc).
void SetWindowProc(HWND hwnd, WindowProc proc);
WindowSink* GetWindowSink(HWND hwnd);

// Calls the window procedure directly (same thread only).
LRESULT CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure's fallback: WM_CLOSE destroys the window, the rest gives 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace win
