#include "platform/win/Hotkey.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

#include <algorithm>

namespace win {
namespace {

// MOD_NOREPEAT lies outside this mask, so it is kept only in noRepeat and never takes part in
// matching a combination.
constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

std::mutex g_hotkeysMutex;
std::shared_ptr<HotkeyService> g_hotkeys;

} // namespace

bool HotkeyService::Register(HWND hwnd, int id, UINT modifiers, UINT vk) {
    // Only virtual keys 1 to 255 are accepted.
    if (!IsWindow(hwnd) || vk == 0 || vk > 0xFF)
        return false;
    const UINT mods = modifiers & kModifierMask;
    std::optional<HotkeyRegistration> replaced;
    {
        std::lock_guard lock(m_mutex);
        // A combination held by any other window or id refuses the call, while the same window and
        // id is a replacement. Example: window A id 1 holds Ctrl+K, so A id 2 asking for Ctrl+K
        // fails, but A id 1 asking again passes.
        for (const auto& r : m_table) {
            if (r.modifiers == mods && r.vk == vk && !(r.hwnd == hwnd && r.id == id))
                return false;
        }
        auto it = std::find_if(m_table.begin(), m_table.end(),
                               [&](const HotkeyRegistration& r) { return r.hwnd == hwnd && r.id == id; });
        if (it != m_table.end()) {
            replaced = *it;
            m_table.erase(it);
        }
    }
    // Registering the same keys again under the same window and id keeps the existing grab instead
    // of releasing it and taking it again.
    const bool sameKeys = replaced && replaced->modifiers == mods && replaced->vk == vk;
    if (replaced && !sameKeys)
        Ungrab(replaced->modifiers, replaced->vk);
    // Grab runs without m_mutex held, and the entry is added only after Grab succeeds.
    if (!sameKeys && !Grab(mods, vk))
        return false;
    std::lock_guard lock(m_mutex);
    // The stored modifiers are masked, and the caller's MOD_NOREPEAT becomes the noRepeat flag.
    m_table.push_back(HotkeyRegistration{hwnd, id, mods, vk, (modifiers & MOD_NOREPEAT) != 0});
    return true;
}

bool HotkeyService::Unregister(HWND hwnd, int id) {
    HotkeyRegistration removed;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_table.begin(), m_table.end(),
                               [&](const HotkeyRegistration& r) { return r.hwnd == hwnd && r.id == id; });
        if (it == m_table.end())
            return false;
        removed = *it;
        m_table.erase(it);
    }
    // The key is released after the table lock is dropped, the same way Register calls Grab.
    Ungrab(removed.modifiers, removed.vk);
    return true;
}

std::vector<HotkeyRegistration> HotkeyService::Registrations() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy, so callers can read it without holding the lock.
    return m_table;
}

std::optional<HotkeyRegistration> HotkeyService::Find(UINT modifiers, UINT vk) const {
    std::lock_guard lock(m_mutex);
    for (const auto& r : m_table)
        if (r.modifiers == (modifiers & kModifierMask) && r.vk == vk)
            return r;
    return std::nullopt;
}

bool HotkeyService::Fire(UINT modifiers, UINT vk, bool repeat) {
    auto r = Find(modifiers, vk);
    if (!r)
        return false;
    // A repeat of a no-repeat hotkey is swallowed: true is returned, but nothing is posted.
    if (repeat && r->noRepeat)
        return true;
    // lParam carries the stored (masked) modifiers and the virtual key. The result is
    // PostMessage's.
    return PostMessage(r->hwnd, WM_HOTKEY, static_cast<WPARAM>(r->id),
                       MAKELPARAM(static_cast<int>(r->modifiers), static_cast<int>(r->vk)));
}

void HeadlessHotkeys::SetTakenElsewhere(UINT modifiers, UINT vk, bool taken) {
    std::lock_guard lock(m_takenMutex);
    // The modifiers are masked so that the key matches the masked modifiers that Register passes
    // to Grab.
    const auto key = std::make_pair(modifiers & kModifierMask, vk);
    if (taken)
        m_taken.insert(key);
    else
        m_taken.erase(key);
}

bool HeadlessHotkeys::Grab(UINT modifiers, UINT vk) {
    std::lock_guard lock(m_takenMutex);
    return m_taken.count(std::make_pair(modifiers, vk)) == 0;
}

void SetHotkeyService(std::shared_ptr<HotkeyService> service) {
    std::lock_guard lock(g_hotkeysMutex);
    g_hotkeys = std::move(service);
}

std::shared_ptr<HotkeyService> Hotkeys() {
    std::lock_guard lock(g_hotkeysMutex);
    // Created on first request, and also after SetHotkeyService(nullptr).
    if (!g_hotkeys)
        g_hotkeys = std::make_shared<HeadlessHotkeys>();
    return g_hotkeys;
}

bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk) {
    return Hotkeys()->Register(hwnd, id, modifiers, vk);
}

bool UnregisterHotKey(HWND hwnd, int id) {
    return Hotkeys()->Unregister(hwnd, id);
}

} // namespace win
