/*
 * Keeps every window of the process in one map, guarded by a recursive mutex and keyed by handles
 * made from a counter that starts at 0x10000 and steps by 4. Destroying, retitling, showing,
 * moving, restyling, enabling and foregrounding go through OnWindowThread to the creating thread,
 * and their bodies work in two phases: table state is read and changed under the lock, and the
 * window procedure, the sink and further window calls run only after the lock is released. Those
 * callbacks may destroy the window, so later steps check IsWindow again. Foreground and focus are
 * process-wide handles that are cleared when their window is destroyed. A creation sequence number
 * decides which match FindWindow prefers and the order EnumWindows returns.
 */
#include "platform/win/Window.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace win {
namespace {

// One window's state. rect is the window in screen coordinates and also, moved to 0,0, its client
// area, since no frame is kept. minimized is mirrored into the WS_MINIMIZE style by
// ShowWindowHere.
struct WindowRecord {
    std::wstring className;
    std::wstring title;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};
    bool minimized = false;
    // Set once destruction starts; a second DestroyWindow then returns false, and FindWindow and
    // EnumWindows skip the window.
    bool destroying = false;
    HWND parent = nullptr;
    // Where OnWindowThread sends calls that come from other threads.
    std::thread::id thread;
    WindowProc proc;
    WindowSink* sink = nullptr;
    // Creation sequence number from g_nextOrder; a larger number means a newer window.
    std::uint64_t order = 0;
};

// Guards g_windows, both counters and the foreground and focus handles; recursive, so a nested
// lock by the same thread does not deadlock.
std::recursive_mutex g_windowsMutex;
std::map<HWND, WindowRecord> g_windows;
// The next handle value; e.g. the first three windows get 0x10000, 0x10004 and 0x10008. It only
// goes up, so a destroyed window's handle is not handed out again.
std::intptr_t g_nextId = 0x10000;
// Starts at 1, so FindWindow's starting bestOrder of 0 lies below every window.
std::uint64_t g_nextOrder = 1;
HWND g_foreground = nullptr;
HWND g_focus = nullptr;

// The caller must hold g_windowsMutex; the pointer stays usable only while the lock is held and
// the entry is not erased.
WindowRecord* Find(HWND hwnd) {
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : &it->second;
}

// The pointer is read under the lock but used by callers after it is released.
WindowSink* SinkOf(HWND hwnd) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    return w ? w->sink : nullptr;
}

int Width(const RECT& rc) {
    return rc.right - rc.left;
}
int Height(const RECT& rc) {
    return rc.bottom - rc.top;
}

// Sends WM_SIZE with the width in the low word and the height in the high word; e.g. rect
// {10,20,110,70} gives 100 and 50. Only SIZE_MINIMIZED or SIZE_RESTORED is reported.
void NotifySize(HWND hwnd, const RECT& rc, bool minimized) {
    CallWindowProc(hwnd, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                   MAKELPARAM(Width(rc), Height(rc)));
}

} // namespace

// The bodies of the thread-bound calls; the public wrappers at the end of the file run them
// through OnWindowThread.
static bool DestroyWindowHere(HWND hwnd);
static bool SetWindowTextHere(HWND hwnd, std::wstring_view text);
static bool ShowWindowHere(HWND hwnd, int command);
static bool SetWindowPosHere(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
static LONG SetWindowLongHere(HWND hwnd, int index, LONG value);
static bool EnableWindowHere(HWND hwnd, bool enable);
static bool SetForegroundWindowHere(HWND hwnd);

// Windows belong to the thread that created them: a call from that thread
// runs at once, a call from another thread is sent to it and waited for (the
// result is 0 or false when the window or its thread is gone).
template <class Task> static auto OnWindowThread(HWND hwnd, Task task) -> decltype(task()) {
    using Result = decltype(task());
    // An unknown handle yields a default thread id, which equals no running thread's id, so it
    // takes the cross-thread path.
    if (GetWindowThread(hwnd) == std::this_thread::get_id())
        return task();
    // The result travels as an LRESULT and is cast back, so bool and LONG results both pass
    // through. The lambda captures task by reference, which works because the call waits for the
    // task.
    return static_cast<Result>(
        detail::CallOnWindowThread(hwnd, [&]() -> LRESULT { return static_cast<LRESULT>(task()); }));
}

// Overlap of two rects; e.g. {0,0,10,10} and {5,5,20,20} give {5,5,10,10}. An empty overlap, as
// IsRectEmpty judges it, is stored as an all-zero rect and gives false.
bool IntersectRect(RECT* out, const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (IsRectEmpty(r)) {
        *out = RECT{};
        return false;
    }
    *out = r;
    return true;
}

// An empty input is ignored instead of stretching the union toward it; e.g. {0,0,10,10} and
// {20,5,30,15} give {0,0,30,15}.
bool UnionRect(RECT* out, const RECT& a, const RECT& b) {
    if (IsRectEmpty(a)) {
        *out = b;
    } else if (IsRectEmpty(b)) {
        *out = a;
    } else {
        *out = RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
    }
    return !IsRectEmpty(*out);
}

HWND CreateWindowEx(const WindowCreateParams& params) {
    // The creating thread handles the window's messages from now on.
    detail::EnsureThreadQueue();
    HWND hwnd = nullptr;
    {
        std::lock_guard lock(g_windowsMutex);
        // The handle is taken before the counter moves on, so each window gets the value current
        // at its creation.
        hwnd = HandleFromValue(g_nextId);
        g_nextId += 4;
        WindowRecord rec;
        rec.className = params.className;
        rec.title = params.title;
        // The window starts hidden even when WS_VISIBLE is asked for; the ShowWindow call below
        // then sends WM_SHOWWINDOW and activation as for any other show.
        rec.style = params.style & ~WS_VISIBLE;
        rec.exStyle = params.exStyle;
        // CW_USEDEFAULT gives 0 for position and size, and a negative size becomes 0; e.g. cx -5
        // gives a width of 0.
        const int x = params.x == CW_USEDEFAULT ? 0 : params.x;
        const int y = params.y == CW_USEDEFAULT ? 0 : params.y;
        const int cx = params.cx == CW_USEDEFAULT ? 0 : std::max(0, params.cx);
        const int cy = params.cy == CW_USEDEFAULT ? 0 : std::max(0, params.cy);
        rec.rect = RECT{x, y, x + cx, y + cy};
        rec.parent = params.parent;
        rec.thread = std::this_thread::get_id();
        rec.proc = params.proc;
        rec.order = g_nextOrder++;
        g_windows.emplace(hwnd, std::move(rec));
    }
    // WM_CREATE is sent after the lock is released, so the procedure can call back into the table;
    // a result of -1 destroys the window again.
    if (CallWindowProc(hwnd, WM_CREATE, 0, params.createParam) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The procedure may have destroyed the window itself during WM_CREATE.
    if (!IsWindow(hwnd))
        return nullptr;
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    // The first WM_SIZE carries the created size and is never a minimized one.
    NotifySize(hwnd, rc, false);
    if ((params.style & WS_VISIBLE) && IsWindow(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    // Checked again because handlers of WM_SIZE or of the show may have destroyed the window.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

static bool DestroyWindowHere(HWND hwnd) {
    std::vector<HWND> owned;
    {
        std::lock_guard lock(g_windowsMutex);
        auto* w = Find(hwnd);
        // A window already being destroyed returns false, which stops a repeated destroy from a
        // WM_DESTROY handler or from the owned-window loop.
        if (!w || w->destroying)
            return false;
        w->destroying = true;
        // Owned windows are only collected under the lock; each is destroyed after the lock is
        // released through DestroyWindow, on its own thread, and its owned windows follow in the
        // same way.
        for (auto& [h, rec] : g_windows)
            if (rec.parent == hwnd && !rec.destroying)
                owned.push_back(h);
    }
    for (HWND h : owned)
        DestroyWindow(h);
    {
        std::lock_guard lock(g_windowsMutex);
        auto* w = Find(hwnd);
        // Hidden without WM_SHOWWINDOW or any sink call.
        if (w)
            w->style &= ~WS_VISIBLE;
    }
    // The record stays in the table through WM_DESTROY and WM_NCDESTROY, so the procedure can
    // still query the window. The order is WM_DESTROY, the sink's OnDestroy, clearing,
    // WM_NCDESTROY, dropping queued messages, erasing.
    CallWindowProc(hwnd, WM_DESTROY, 0, 0);
    if (WindowSink* sink = SinkOf(hwnd))
        sink->OnDestroy();
    {
        std::lock_guard lock(g_windowsMutex);
        // The sink pointer is cleared so no later call reaches the sink after OnDestroy.
        // Foreground and focus are cleared without WM_ACTIVATE or WM_KILLFOCUS.
        if (auto* w = Find(hwnd))
            w->sink = nullptr;
        if (g_foreground == hwnd)
            g_foreground = nullptr;
        if (g_focus == hwnd)
            g_focus = nullptr;
    }
    CallWindowProc(hwnd, WM_NCDESTROY, 0, 0);
    // Queued messages are dropped before the record is erased.
    detail::DropWindowMessages(hwnd);
    {
        std::lock_guard lock(g_windowsMutex);
        g_windows.erase(hwnd);
    }
    return true;
}

bool IsWindow(HWND hwnd) {
    std::lock_guard lock(g_windowsMutex);
    return Find(hwnd) != nullptr;
}

HWND FindWindow(const wchar_t* className, const wchar_t* title) {
    std::lock_guard lock(g_windowsMutex);
    HWND best = nullptr;
    std::uint64_t bestOrder = 0;
    for (auto& [h, rec] : g_windows) {
        // bestOrder starts at 0, below every window, so the first match is always taken and any
        // newer match replaces it.
        if (rec.destroying)
            continue;
        if (className && *className && rec.className != className)
            continue;
        if (title && *title && rec.title != title)
            continue;
        if (rec.order > bestOrder) {
            best = h;
            bestOrder = rec.order;
        }
    }
    return best;
}

std::vector<HWND> EnumWindows() {
    std::lock_guard lock(g_windowsMutex);
    std::vector<std::pair<std::uint64_t, HWND>> all;
    for (auto& [h, rec] : g_windows)
        if (!rec.destroying)
            all.emplace_back(rec.order, h);
    // Sorted by creation order, oldest window first.
    std::sort(all.begin(), all.end());
    std::vector<HWND> out;
    for (auto& [o, h] : all)
        out.push_back(h);
    return out;
}

// Tells the old and the new foreground window about the change.
static void NotifyActivation(HWND previous, HWND current) {
    if (previous == current)
        return;
    // Each side is checked with IsWindow, since a handler may have destroyed either window. The
    // deactivated window gets the new one as lParam.
    if (previous && IsWindow(previous))
        CallWindowProc(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(current));
    // wParam has WA_ACTIVE in the low word and 1 in the high word when the window is minimized;
    // lParam is the window that lost activation.
    if (current && IsWindow(current))
        CallWindowProc(current, WM_ACTIVATE,
                       MAKEWPARAM(static_cast<int>(WA_ACTIVE), IsIconic(current) ? 1 : 0),
                       reinterpret_cast<LPARAM>(previous));
}

std::wstring GetClassName(HWND hwnd) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    return w ? w->className : std::wstring();
}

std::wstring GetWindowText(HWND hwnd) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    return w ? w->title : std::wstring();
}

static bool SetWindowTextHere(HWND hwnd, std::wstring_view text) {
    WindowSink* sink = nullptr;
    // The view is copied into an owned string, so the sink gets a string that does not depend on
    // the caller's buffer. No WM_SETTEXT is sent.
    std::wstring title(text);
    {
        std::lock_guard lock(g_windowsMutex);
        auto* w = Find(hwnd);
        if (!w)
            return false;
        w->title = title;
        sink = w->sink;
    }
    if (sink)
        sink->OnText(title);
    return true;
}

static bool ShowWindowHere(HWND hwnd, int command) {
    bool wasVisible = false;
    bool visible = false;
    bool activate = false;
    bool minimizedBefore = false;
    bool minimized = false;
    WindowSink* sink = nullptr;
    RECT rc{};
    HWND previousForeground = nullptr;
    bool becameForeground = false;
    bool takeFocus = false;
    {
        std::lock_guard lock(g_windowsMutex);
        auto* w = Find(hwnd);
        if (!w)
            return false;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        minimizedBefore = w->minimized;
        // SW_HIDE only hides. The minimize commands show and minimize without activating. Restore,
        // normal and maximized show, activate and un-minimize, with no maximized state kept. The
        // no-activate commands show and keep the minimized state. Any other command shows and
        // activates and keeps the minimized state.
        switch (command) {
        case SW_HIDE:
            visible = false;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            visible = true;
            w->minimized = true;
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWMAXIMIZED:
            visible = true;
            activate = true;
            w->minimized = false;
            break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
            visible = true;
            break;
        default:
            visible = true;
            activate = true;
            break;
        }
        minimized = w->minimized;
        if (visible)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        if (minimized)
            w->style |= WS_MINIMIZE;
        else
            w->style &= ~WS_MINIMIZE;
        // A window shown with activation becomes the foreground window and
        // takes the keyboard focus; a no-activate window never does.
        takeFocus = activate && !minimized && (w->exStyle & WS_EX_NOACTIVATE) == 0;
        // The foreground can move to a minimized window, while takeFocus above excludes it, so
        // such a window becomes foreground without the keyboard focus.
        if (activate && (w->exStyle & WS_EX_NOACTIVATE) == 0 && g_foreground != hwnd) {
            previousForeground = g_foreground;
            g_foreground = hwnd;
            becameForeground = true;
        }
        sink = w->sink;
        rc = w->rect;
    }
    // WM_SHOWWINDOW is sent only when visibility actually changes.
    if (wasVisible != visible)
        CallWindowProc(hwnd, WM_SHOWWINDOW, visible ? 1 : 0, 0);
    // A WM_SIZE with SIZE_MINIMIZED or SIZE_RESTORED is sent only when the minimized state flips.
    if (minimizedBefore != minimized)
        NotifySize(hwnd, rc, minimized);
    if (becameForeground)
        NotifyActivation(previousForeground, hwnd);
    // IsWindow again because activation handlers may have destroyed the window.
    if (takeFocus && IsWindow(hwnd) && GetFocus() != hwnd)
        SetFocus(hwnd);
    if (sink && IsWindow(hwnd)) {
        // The sink hears of every show call, even one that changes nothing.
        sink->OnShow(visible, activate);
        if (minimizedBefore != minimized)
            sink->OnMinimize(minimized);
    }
    // Returns the visibility before the call, not success.
    return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    return w && (w->style & WS_VISIBLE) != 0;
}

bool IsIconic(HWND hwnd) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    return w && w->minimized;
}

bool MoveWindow(HWND hwnd, int x, int y, int cx, int cy, bool repaint) {
    (void)repaint;
    // repaint is ignored; position and size change, while z-order and activation do not.
    return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

static bool SetWindowPosHere(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    RECT before{};
    RECT after{};
    WindowSink* sink = nullptr;
    bool zChanged = false;
    bool topmost = false;
    {
        std::lock_guard lock(g_windowsMutex);
        auto* w = Find(hwnd);
        if (!w)
            return false;
        before = w->rect;
        after = before;
        // A move keeps the size; e.g. {10,10,110,60} moved to 50,0 becomes {50,0,150,50}.
        if (!(flags & SWP_NOMOVE)) {
            after.left = x;
            after.top = y;
            after.right = x + Width(before);
            after.bottom = y + Height(before);
        }
        // The size is applied after the move, anchored at the new top-left corner; a negative size
        // becomes 0.
        if (!(flags & SWP_NOSIZE)) {
            after.right = after.left + std::max(0, cx);
            after.bottom = after.top + std::max(0, cy);
        }
        w->rect = after;
        // Only HWND_TOPMOST, HWND_NOTOPMOST and HWND_TOP count as a z-order change; any other
        // insertAfter handle changes nothing, since no order between windows is stored.
        if (!(flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOPMOST) {
                w->exStyle |= WS_EX_TOPMOST;
                zChanged = true;
            } else if (insertAfter == HWND_NOTOPMOST) {
                w->exStyle &= ~WS_EX_TOPMOST;
                zChanged = true;
            } else if (insertAfter == HWND_TOP) {
                zChanged = true;
            }
        }
        topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
        sink = w->sink;
    }
    // WM_MOVE carries the new left and top.
    if (after.left != before.left || after.top != before.top)
        CallWindowProc(hwnd, WM_MOVE, 0, MAKELPARAM(after.left, after.top));
    // WM_SIZE keeps reporting SIZE_MINIMIZED while the window is minimized.
    if (Width(after) != Width(before) || Height(after) != Height(before))
        NotifySize(hwnd, after, IsIconic(hwnd));
    if (sink && IsWindow(hwnd)) {
        if (after != before)
            sink->OnMove(after);
        if (zChanged) {
            sink->OnZOrder(topmost);
            if (insertAfter == HWND_TOP)
                sink->OnRaise();
        }
    }
    // Show and hide run after the move; with SWP_NOACTIVATE the window is shown with SW_SHOWNA.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    return true;
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    if (!w || !rect)
        return false;
    *rect = w->rect;
    return true;
}

bool GetClientRect(HWND hwnd, RECT* rect) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    if (!w || !rect)
        return false;
    *rect = RECT{0, 0, Width(w->rect), Height(w->rect)};
    return true;
}

bool ClientToScreen(HWND hwnd, POINT* pt) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    if (!w || !pt)
        return false;
    // The client origin is the rect's top-left corner; e.g. a window at (100,50) maps client (5,5)
    // to (105,55). ScreenToClient below is the reverse.
    pt->x += w->rect.left;
    pt->y += w->rect.top;
    return true;
}

bool ScreenToClient(HWND hwnd, POINT* pt) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    if (!w || !pt)
        return false;
    pt->x -= w->rect.left;
    pt->y -= w->rect.top;
    return true;
}

LONG GetWindowLong(HWND hwnd, int index) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    if (!w)
        return 0;
    if (index == GWL_STYLE)
        return static_cast<LONG>(w->style);
    if (index == GWL_EXSTYLE)
        return static_cast<LONG>(w->exStyle);
    // Only style and extended style are kept; any other index gives 0, the same as a missing
    // window.
    return 0;
}

static LONG SetWindowLongHere(HWND hwnd, int index, LONG value) {
    LONG old = 0;
    WindowSink* sink = nullptr;
    DWORD style = 0;
    DWORD ex = 0;
    {
        std::lock_guard lock(g_windowsMutex);
        auto* w = Find(hwnd);
        if (!w)
            return 0;
        if (index == GWL_STYLE) {
            old = static_cast<LONG>(w->style);
            // Visibility changes go through ShowWindow.
            w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
        } else if (index == GWL_EXSTYLE) {
            old = static_cast<LONG>(w->exStyle);
            // The extended style is replaced wholesale, WS_EX_TOPMOST included, without OnZOrder;
            // the sink gets only OnStyle with the final values.
            w->exStyle = static_cast<DWORD>(value);
        } else {
            // Returns 0 for an unknown index, which cannot be told apart from an old value of 0.
            return 0;
        }
        sink = w->sink;
        style = w->style;
        ex = w->exStyle;
    }
    if (sink)
        sink->OnStyle(style, ex);
    return old;
}

bool IsTopmost(HWND hwnd) {
    return (static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0;
}

static bool EnableWindowHere(HWND hwnd, bool enable) {
    bool wasDisabled = false;
    {
        std::lock_guard lock(g_windowsMutex);
        auto* w = Find(hwnd);
        if (!w)
            return false;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    // WM_ENABLE is sent only on a real change: a disabled window being enabled, or an enabled one
    // being disabled.
    if (wasDisabled == enable)
        CallWindowProc(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    // Returns whether the window was disabled before the call.
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    return w && (w->style & WS_DISABLED) == 0;
}

HWND GetParent(HWND hwnd) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    return w ? w->parent : nullptr;
}

static bool SetForegroundWindowHere(HWND hwnd) {
    WindowSink* sink = nullptr;
    HWND previous = nullptr;
    {
        std::lock_guard lock(g_windowsMutex);
        auto* w = Find(hwnd);
        if (!w)
            return false;
        // Unlike ShowWindowHere, there is no WS_EX_NOACTIVATE or visibility check, and the focus
        // is not moved. NotifyActivation does nothing when the window already was foreground, but
        // OnRaise is always called.
        previous = g_foreground;
        g_foreground = hwnd;
        sink = w->sink;
    }
    NotifyActivation(previous, hwnd);
    if (sink)
        sink->OnRaise();
    return true;
}

HWND GetForegroundWindow() {
    std::lock_guard lock(g_windowsMutex);
    return g_foreground;
}

// Runs on the calling thread, not through OnWindowThread. A null handle clears the focus; an
// unknown handle returns null and leaves the focus as it was.
HWND SetFocus(HWND hwnd) {
    HWND old = nullptr;
    {
        std::lock_guard lock(g_windowsMutex);
        if (hwnd && !Find(hwnd))
            return nullptr;
        old = g_focus;
        g_focus = hwnd;
    }
    // Setting the focus to the window that already has it sends no messages.
    if (old == hwnd)
        return old;
    if (old && IsWindow(old))
        CallWindowProc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd)
        CallWindowProc(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    std::lock_guard lock(g_windowsMutex);
    return g_focus;
}

// Changes neither the foreground nor the stored z-order; the sink alone is told to raise.
bool BringWindowToTop(HWND hwnd) {
    WindowSink* sink = SinkOf(hwnd);
    if (!IsWindow(hwnd))
        return false;
    if (sink)
        sink->OnRaise();
    return true;
}

// FlashWindow, InvalidateRect and UpdateWindow only pass the request to the sink and report
// whether the window exists; invert and erase are ignored.
bool FlashWindow(HWND hwnd, bool invert) {
    (void)invert;
    WindowSink* sink = SinkOf(hwnd);
    if (sink)
        sink->OnFlash();
    return IsWindow(hwnd);
}

bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase) {
    (void)erase;
    WindowSink* sink = SinkOf(hwnd);
    if (sink)
        sink->OnInvalidate(rect);
    return IsWindow(hwnd);
}

bool UpdateWindow(HWND hwnd) {
    WindowSink* sink = SinkOf(hwnd);
    if (sink)
        sink->OnUpdate();
    return IsWindow(hwnd);
}

bool DestroyWindow(HWND hwnd) {
    // The lambdas capture the arguments by reference, which holds because OnWindowThread returns
    // only after the task has run.
    return OnWindowThread(hwnd, [&] { return DestroyWindowHere(hwnd); });
}

bool SetWindowText(HWND hwnd, std::wstring_view text) {
    return OnWindowThread(hwnd, [&] { return SetWindowTextHere(hwnd, text); });
}

bool ShowWindow(HWND hwnd, int command) {
    return OnWindowThread(hwnd, [&] { return ShowWindowHere(hwnd, command); });
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return OnWindowThread(hwnd, [&] { return SetWindowPosHere(hwnd, insertAfter, x, y, cx, cy, flags); });
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    return OnWindowThread(hwnd, [&] { return SetWindowLongHere(hwnd, index, value); });
}

bool EnableWindow(HWND hwnd, bool enable) {
    return OnWindowThread(hwnd, [&] { return EnableWindowHere(hwnd, enable); });
}

bool SetForegroundWindow(HWND hwnd) {
    return OnWindowThread(hwnd, [&] { return SetForegroundWindowHere(hwnd); });
}

std::thread::id GetWindowThread(HWND hwnd) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    return w ? w->thread : std::thread::id();
}

WindowProc GetWindowProc(HWND hwnd) {
    std::lock_guard lock(g_windowsMutex);
    auto* w = Find(hwnd);
    return w ? w->proc : WindowProc();
}

// Only the pointer is stored; destruction clears it after OnDestroy.
void SetWindowSink(HWND hwnd, WindowSink* sink) {
    std::lock_guard lock(g_windowsMutex);
    if (auto* w = Find(hwnd))
        w->sink = sink;
}

WindowSink* GetWindowSink(HWND hwnd) {
    return SinkOf(hwnd);
}

void SetWindowProc(HWND hwnd, WindowProc proc) {
    std::lock_guard lock(g_windowsMutex);
    if (auto* w = Find(hwnd))
        w->proc = std::move(proc);
}

LRESULT CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A copy: the procedure's owner may destroy the window while it runs.
    WindowProc proc = GetWindowProc(hwnd);
    if (!proc)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return proc(hwnd, message, wParam, lParam);
}

// Routed through DestroyWindow, so a WM_CLOSE handled on another thread still destroys the window
// on its own thread.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)wParam;
    (void)lParam;
    if (message == WM_CLOSE)
        DestroyWindow(hwnd);
    return 0;
}

} // namespace win
