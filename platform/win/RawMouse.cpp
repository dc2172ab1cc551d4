/*
 * Keeps the list of windows that get raw mouse input, plus a process-wide service made on demand.
 * Register and Unregister change the list under m_mutex and call the virtual Start or Stop outside
 * it when the list leaves or reaches empty. Deliver posts each listed window its own copy of an
 * input and drops windows whose post fails.
 */
#include "platform/win/RawMouse.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cwchar>

namespace win {
namespace {

std::mutex g_rawMouseMutex;
std::shared_ptr<RawMouseService> g_rawMouse;

} // namespace

std::wstring RawMouseDeviceName(const std::wstring& name, std::uint16_t vid, std::uint16_t pid) {
    // Keeps the path one component: separators in the device's own name
    // would read as further path parts.
    std::wstring clean;
    for (wchar_t c : name)
        clean += (c == L'#' || c == L'\\' || c == L'/') ? L'_' : c;
    // 40 wide characters hold "VID_xxxx&PID_yyyy" (17) and the terminator. Example: vid 0x1234,
    // pid 0x5678, name "USB#Mouse" gives \\?\HID#VID_1234&PID_5678#USB_Mouse.
    wchar_t ids[40];
    if (vid != 0 || pid != 0)
        std::swprintf(ids, 40, L"VID_%04X&PID_%04X", static_cast<unsigned>(vid), static_cast<unsigned>(pid));
    else
        std::swprintf(ids, 40, L"VID_0000&PID_0000");
    return L"\\\\?\\HID#" + std::wstring(ids) + L"#" + clean;
}

bool RawMouseService::Register(HWND hwnd) {
    if (!IsWindow(hwnd))
        return false;
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        // Registering twice keeps one entry and does not call Start again.
        if (std::find(m_windows.begin(), m_windows.end(), hwnd) != m_windows.end())
            return true;
        first = m_windows.empty();
    }
    // Start runs without the lock; when it fails the window is not added and the caller gets
    // false.
    if (first && !Start())
        return false;
    std::lock_guard lock(m_mutex);
    m_windows.push_back(hwnd);
    return true;
}

void RawMouseService::Unregister(HWND hwnd) {
    bool last = false;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find(m_windows.begin(), m_windows.end(), hwnd);
        if (it == m_windows.end())
            return;
        m_windows.erase(it);
        last = m_windows.empty();
    }
    if (last)
        Stop();
}

bool RawMouseService::IsRegistered(HWND hwnd) const {
    std::lock_guard lock(m_mutex);
    return std::find(m_windows.begin(), m_windows.end(), hwnd) != m_windows.end();
}

void RawMouseService::Deliver(const RawMouseInput& input) {
    std::vector<HWND> windows;
    {
        std::lock_guard lock(m_mutex);
        windows = m_windows;
    }
    std::vector<HWND> gone;
    for (HWND hwnd : windows) {
        // Each window gets its own copy owned by the message; a failed post counts as the window
        // being gone.
        if (!PostMessageOwned(hwnd, WM_INPUT, std::make_shared<RawMouseInput>(input), 0))
            gone.push_back(hwnd);
    }
    // Dropped without Stop: Deliver may run on the reading thread itself.
    if (!gone.empty()) {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_windows,
                      [&](HWND h) { return std::find(gone.begin(), gone.end(), h) != gone.end(); });
    }
}

void SetRawMouseService(std::shared_ptr<RawMouseService> service) {
    std::lock_guard lock(g_rawMouseMutex);
    g_rawMouse = std::move(service);
}

std::shared_ptr<RawMouseService> RawMouse() {
    std::lock_guard lock(g_rawMouseMutex);
    if (!g_rawMouse)
        g_rawMouse = std::make_shared<HeadlessRawMouse>();
    return g_rawMouse;
}

bool RegisterRawMouseInput(HWND hwnd) {
    return RawMouse()->Register(hwnd);
}

void UnregisterRawMouseInput(HWND hwnd) {
    RawMouse()->Unregister(hwnd);
}

} // namespace win
