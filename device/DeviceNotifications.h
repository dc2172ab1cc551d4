// Device-interface notifications for a window: every arrival and removal
// of a HID interface reaches the window as WM_DEVICECHANGE, posted from the
// transport's thread. wParam points to a DeviceChange record owned by the
// message (valid while it is handled); lParam is the event code.
#pragma once

#include "platform/hid/Hid.h"
#include "platform/win/WindowTypes.h"

#include <cstdint>

struct DeviceChange {
    std::uint32_t event = 0; // DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE
    hid::HotplugEvent record;
};

// Registers the window (once: a second call for the same window changes
// nothing, another window replaces it). False for a window that does not exist.
bool RegisterDeviceNotifications(win::HWND hwnd);
// Stops the notifications (the end of the program).
void UnregisterDeviceNotifications();
win::HWND DeviceNotificationWindow();

inline const DeviceChange* DeviceChangeFromMessage(win::WPARAM wParam) {
    return reinterpret_cast<const DeviceChange*>(wParam);
}
