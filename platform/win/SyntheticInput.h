// Synthetic key and mouse input, as keybd_event and mouse_event send it: the
// events go to whatever window has the focus or lies under the pointer. A
// display implementation sends them through the X server; the headless
// stand-in (the default) records them for tests and keeps the key state
// (GetAsyncKeyState) as the events leave it.
#pragma once

#include "platform/win/WindowTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace win {

constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
constexpr DWORD KEYEVENTF_SCANCODE = 0x0008;

constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;
constexpr DWORD MOUSEEVENTF_MIDDLEDOWN = 0x0020;
constexpr DWORD MOUSEEVENTF_MIDDLEUP = 0x0040;
constexpr DWORD MOUSEEVENTF_XDOWN = 0x0080;
constexpr DWORD MOUSEEVENTF_XUP = 0x0100;
constexpr DWORD MOUSEEVENTF_WHEEL = 0x0800;
constexpr DWORD MOUSEEVENTF_HWHEEL = 0x1000;
constexpr DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;
constexpr int WHEEL_DELTA = 120;
constexpr DWORD XBUTTON1 = 0x0001;
constexpr DWORD XBUTTON2 = 0x0002;

struct SyntheticKey {
    std::uint8_t vk = 0;
    std::uint8_t scan = 0;
    DWORD flags = 0; // KEYEVENTF_*
    bool operator==(const SyntheticKey&) const = default;
};

struct SyntheticMouse {
    DWORD flags = 0; // MOUSEEVENTF_*
    int dx = 0;      // relative pixels, or 0..65535 across the screen with MOUSEEVENTF_ABSOLUTE
    int dy = 0;
    int data = 0; // wheel amount (multiples of WHEEL_DELTA) or XBUTTON1/XBUTTON2
    bool operator==(const SyntheticMouse&) const = default;
};

class SyntheticInputService {
public:
    virtual ~SyntheticInputService() = default;
    virtual void Key(const SyntheticKey& key) = 0;
    virtual void Mouse(const SyntheticMouse& mouse) = 0;
};

// The stand-in without a display. Thread-safe.
class RecordingSyntheticInput : public SyntheticInputService {
public:
    struct Event {
        bool isKey = false;
        SyntheticKey key;
        SyntheticMouse mouse;
    };
    void Key(const SyntheticKey& key) override;
    void Mouse(const SyntheticMouse& mouse) override;
    std::vector<Event> Events() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

// The key state (GetAsyncKeyState) as an event leaves it; every service
// calls these for the events it sends.
void TrackSyntheticKey(const SyntheticKey& key);
void TrackSyntheticMouse(const SyntheticMouse& mouse);

// Installs the service (null goes back to a recording stand-in).
void SetSyntheticInputService(std::shared_ptr<SyntheticInputService> service);
std::shared_ptr<SyntheticInputService> SyntheticInput();

void keybd_event(std::uint8_t vk, std::uint8_t scan, DWORD flags, std::uintptr_t extraInfo = 0);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, std::uintptr_t extraInfo = 0);

} // namespace win
