// Raw mouse input: button transitions of every mouse on the system, also
// while none of our windows has the focus. A window registers for it and
// then receives WM_INPUT; wParam is the address of a RawMouseInput owned by
// the message (RawMouseInputFromMessage). A display implementation reads
// the X server's raw events; the headless stand-in (the default) is fed by
// tests.
#pragma once

#include "platform/win/WindowTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace win {

constexpr UINT RI_MOUSE_LEFT_BUTTON_DOWN = 0x0001;
constexpr UINT RI_MOUSE_LEFT_BUTTON_UP = 0x0002;
constexpr UINT RI_MOUSE_RIGHT_BUTTON_DOWN = 0x0004;
constexpr UINT RI_MOUSE_RIGHT_BUTTON_UP = 0x0008;
constexpr UINT RI_MOUSE_MIDDLE_BUTTON_DOWN = 0x0010;
constexpr UINT RI_MOUSE_MIDDLE_BUTTON_UP = 0x0020;
constexpr UINT RI_MOUSE_BUTTON_4_DOWN = 0x0040;
constexpr UINT RI_MOUSE_BUTTON_4_UP = 0x0080;
constexpr UINT RI_MOUSE_BUTTON_5_DOWN = 0x0100;
constexpr UINT RI_MOUSE_BUTTON_5_UP = 0x0200;
constexpr UINT RI_MOUSE_WHEEL = 0x0400;
constexpr UINT RI_MOUSE_HWHEEL = 0x0800;

struct RawMouseInput {
    // The source device, named as a Windows device path that carries
    // "VID_xxxx&PID_yyyy" when the device's USB ids are known.
    std::wstring deviceName;
    UINT buttonFlags = 0; // RI_MOUSE_*
    int wheelDelta = 0;   // with RI_MOUSE_WHEEL / RI_MOUSE_HWHEEL, in WHEEL_DELTA units
};

// The device path for a device name and its USB ids (0 when unknown).
std::wstring RawMouseDeviceName(const std::wstring& name, std::uint16_t vid, std::uint16_t pid);

class RawMouseService {
public:
    virtual ~RawMouseService() = default;
    // False when the window does not exist or raw input is not available.
    bool Register(HWND hwnd);
    void Unregister(HWND hwnd);
    bool IsRegistered(HWND hwnd) const;
    // Posts the input to every registered window (any thread); windows that
    // are gone are dropped from the list.
    void Deliver(const RawMouseInput& input);

protected:
    // Called when the first window registers (also again while running) and
    // after the last one unregistered.
    virtual bool Start() { return true; }
    virtual void Stop() {}

private:
    mutable std::mutex m_mutex;
    std::vector<HWND> m_windows;
};

// The stand-in without a display: tests feed it with Inject.
class HeadlessRawMouse : public RawMouseService {
public:
    void Inject(const RawMouseInput& input) { Deliver(input); }
};

// Installs the service (null goes back to a headless stand-in).
void SetRawMouseService(std::shared_ptr<RawMouseService> service);
std::shared_ptr<RawMouseService> RawMouse();

bool RegisterRawMouseInput(HWND hwnd);
void UnregisterRawMouseInput(HWND hwnd);
// The input carried by a WM_INPUT message (valid while it is handled).
inline const RawMouseInput* RawMouseInputFromMessage(WPARAM wParam) {
    return reinterpret_cast<const RawMouseInput*>(wParam);
}

} // namespace win
