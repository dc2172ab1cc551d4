// Global hotkeys: a key combination registered for one of our windows posts
// WM_HOTKEY (wParam the id, lParam MAKELPARAM(modifiers, virtual key)) to
// that window wherever the keyboard focus is. The service keeps the table of
// registrations; a display implementation grabs the keys, the headless
// stand-in (the default) is pressed by tests.
#pragma once

#include "platform/win/WindowTypes.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace win {

struct HotkeyRegistration {
    HWND hwnd = nullptr;
    int id = 0;
    UINT modifiers = 0; // MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN (MOD_NOREPEAT kept apart)
    UINT vk = 0;
    bool noRepeat = false;
};

class HotkeyService {
public:
    virtual ~HotkeyService() = default;
    // False when the combination is taken (by us or by another program) or
    // the window does not exist. A second registration with the same window
    // and id replaces the first.
    bool Register(HWND hwnd, int id, UINT modifiers, UINT vk);
    bool Unregister(HWND hwnd, int id);
    std::vector<HotkeyRegistration> Registrations() const;

protected:
    // Takes the combination from the system; false when it cannot.
    virtual bool Grab(UINT modifiers, UINT vk) = 0;
    virtual void Ungrab(UINT modifiers, UINT vk) = 0;
    // The registration of a combination (modifiers without MOD_NOREPEAT).
    std::optional<HotkeyRegistration> Find(UINT modifiers, UINT vk) const;
    // Posts WM_HOTKEY for the combination; false when none is registered.
    bool Fire(UINT modifiers, UINT vk, bool repeat);

private:
    mutable std::mutex m_mutex;
    std::vector<HotkeyRegistration> m_table;
};

// The stand-in without a display: combinations "taken by another program"
// are set by tests, and Press acts as the user pressing the keys.
class HeadlessHotkeys : public HotkeyService {
public:
    void SetTakenElsewhere(UINT modifiers, UINT vk, bool taken);
    bool Press(UINT modifiers, UINT vk, bool repeat = false) { return Fire(modifiers, vk, repeat); }

protected:
    bool Grab(UINT modifiers, UINT vk) override;
    void Ungrab(UINT, UINT) override {}

private:
    std::mutex m_takenMutex;
    std::set<std::pair<UINT, UINT>> m_taken;
};

// Installs the service (null goes back to a headless stand-in).
void SetHotkeyService(std::shared_ptr<HotkeyService> service);
std::shared_ptr<HotkeyService> Hotkeys();

bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);
bool UnregisterHotKey(HWND hwnd, int id);

} // namespace win
