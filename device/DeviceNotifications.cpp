/*
 * Forwards hotplug events to one window. Registering stores the window and installs a callback
 * that posts each arrival or removal as a WM_DEVICECHANGE message carrying the event record.
 * Unregistering clears the window and the callback.
 */
#include "device/DeviceNotifications.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

#include <atomic>
#include <memory>

namespace {

std::atomic<win::HWND> g_window{nullptr};

} // namespace

bool RegisterDeviceNotifications(win::HWND hwnd) {
    if (!win::IsWindow(hwnd))
        return false;
    // Registering the window already stored returns at once and keeps the existing callback. Any
    // other window becomes the new target.
    if (g_window.exchange(hwnd) == hwnd)
        return true;
    hid::SetHotplugCallback([](const hid::HotplugEvent& event) {
        // The callback reads the target at each event, so it follows a later registration and
        // drops events once the window is cleared.
        const win::HWND target = g_window.load();
        if (!target)
            return;
        auto change = std::make_shared<DeviceChange>();
        change->event = event.arrival ? win::DBT_DEVICEARRIVAL : win::DBT_DEVICEREMOVECOMPLETE;
        change->record = event;
        const auto code = static_cast<win::LPARAM>(change->event);
        win::PostMessageOwned(target, win::WM_DEVICECHANGE, std::move(change), code);
    });
    return true;
}

void UnregisterDeviceNotifications() {
    g_window = nullptr;
    hid::SetHotplugCallback(nullptr);
}

win::HWND DeviceNotificationWindow() {
    return g_window.load();
}
