/*
 * Holds the process-wide DesktopServices and forwards the free functions to it. Until
 * SetDesktopServices installs services, or after it is given null, Current lazily creates a
 * DefaultDesktop. The forwarding functions hold a copy of the shared pointer for the whole call.
 * Key state is kept apart, in atomic flags set by SetKeyDown.
 */
#include "platform/win/Desktop.h"

#include <array>
#include <atomic>
#include <mutex>

namespace win {
namespace {

class DefaultDesktop : public DesktopServices {
public:
    POINT GetCursorPos() override { return POINT{0, 0}; }
    RECT GetWorkArea() override { return RECT{0, 0, 1920, 1080}; }
    UINT GetDoubleClickTime() override { return 500; }
    std::optional<std::wstring> FileDialog(const FileDialogRequest&) override { return std::nullopt; }
    int MessageBox(HWND, const std::wstring&, const std::wstring&, UINT) override { return IDOK; }
};

std::mutex g_desktopMutex;
std::shared_ptr<DesktopServices> g_services;
std::array<std::atomic<bool>, 256> g_keys{};

// The default is created under the lock, so two first callers get the same object. A null
// installed by SetDesktopServices is replaced here at the next call.
std::shared_ptr<DesktopServices> Current() {
    std::lock_guard lock(g_desktopMutex);
    if (!g_services)
        g_services = std::make_shared<DefaultDesktop>();
    return g_services;
}

} // namespace

void SetDesktopServices(std::shared_ptr<DesktopServices> services) {
    std::lock_guard lock(g_desktopMutex);
    g_services = std::move(services);
}

DesktopServices& Desktop() {
    return *Current();
}

// Opposite corners share one diagonal cursor, so top-left and bottom-right both give IDC_SIZENWSE.
int CursorOfHitTest(LRESULT hitTest) {
    switch (hitTest) {
    case HTLEFT:
    case HTRIGHT:
        return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
        return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return IDC_SIZENESW;
    default:
        return 0;
    }
}

int GetDisplayScalePercent() {
    return Current()->GetScalePercent();
}

void SetWindowCursor(HWND hwnd, int cursor) {
    Current()->SetWindowCursor(hwnd, cursor);
}

void ShowToolTip(HWND owner, POINT screenPt, const std::wstring& text) {
    Current()->ShowToolTip(owner, screenPt, text);
}

void HideToolTip(HWND owner) {
    Current()->HideToolTip(owner);
}

bool ActivateProcessWindow(int pid, const std::wstring& title) {
    return Current()->ActivateProcessWindow(pid, title);
}

// A null pointer gives false and asks no service.
bool GetCursorPos(POINT* pt) {
    if (!pt)
        return false;
    *pt = Current()->GetCursorPos();
    return true;
}

bool GetWorkArea(RECT* rc) {
    if (!rc)
        return false;
    *rc = Current()->GetWorkArea();
    return true;
}

UINT GetDoubleClickTime() {
    return Current()->GetDoubleClickTime();
}

// Works on a copy, so the save flag set here overrides whatever request.save held.
std::optional<std::wstring> GetOpenFileName(const FileDialogRequest& request) {
    FileDialogRequest r = request;
    r.save = false;
    return Current()->FileDialog(r);
}

std::optional<std::wstring> GetSaveFileName(const FileDialogRequest& request) {
    FileDialogRequest r = request;
    r.save = true;
    return Current()->FileDialog(r);
}

int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    return Current()->MessageBox(owner, text, caption, type);
}

// Keys of 256 and above are ignored when set and read as up, which keeps every index inside
// g_keys.
void SetKeyDown(UINT vk, bool down) {
    if (vk < g_keys.size())
        g_keys[vk] = down;
}

bool IsKeyDown(UINT vk) {
    return vk < g_keys.size() && g_keys[vk];
}

// Only the down bit is ever reported, never a toggle bit, so the result is 0x8000 or 0. Negative
// keys read as up.
short GetKeyState(int vk) {
    return (vk >= 0 && IsKeyDown(static_cast<UINT>(vk))) ? static_cast<short>(0x8000) : 0;
}
short GetAsyncKeyState(int vk) {
    return GetKeyState(vk);
}

} // namespace win
