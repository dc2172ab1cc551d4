/*
 * Routes keybd_event and mouse_event to one process-wide SyntheticInputService, held in
 * g_syntheticInput under g_syntheticInputMutex and created as a RecordingSyntheticInput on first
 * use. The recording service appends each event under its own mutex, then updates the key state
 * through TrackSyntheticKey or TrackSyntheticMouse, which set key-down flags from the event's
 * flags.
 */
#include "platform/win/SyntheticInput.h"

#include "platform/win/Desktop.h"
#include "platform/win/Messages.h"

namespace win {
namespace {

std::mutex g_syntheticInputMutex;
std::shared_ptr<SyntheticInputService> g_syntheticInput;

// Key state as the synthetic mouse buttons leave it.
void TrackButtons(DWORD flags, int data) {
    if (flags & MOUSEEVENTF_LEFTDOWN)
        SetKeyDown(VK_LBUTTON, true);
    if (flags & MOUSEEVENTF_LEFTUP)
        SetKeyDown(VK_LBUTTON, false);
    if (flags & MOUSEEVENTF_RIGHTDOWN)
        SetKeyDown(VK_RBUTTON, true);
    if (flags & MOUSEEVENTF_RIGHTUP)
        SetKeyDown(VK_RBUTTON, false);
    if (flags & MOUSEEVENTF_MIDDLEDOWN)
        SetKeyDown(VK_MBUTTON, true);
    if (flags & MOUSEEVENTF_MIDDLEUP)
        SetKeyDown(VK_MBUTTON, false);
    // The data bits choose the X button: XBUTTON2 set picks VK_XBUTTON2, and anything else, even
    // 0, picks VK_XBUTTON1.
    const UINT xvk = (data & static_cast<int>(XBUTTON2)) ? VK_XBUTTON2 : VK_XBUTTON1;
    if (flags & MOUSEEVENTF_XDOWN)
        SetKeyDown(xvk, true);
    if (flags & MOUSEEVENTF_XUP)
        SetKeyDown(xvk, false);
}

} // namespace

void TrackSyntheticKey(const SyntheticKey& key) {
    // Any event without KEYEVENTF_KEYUP counts as a press.
    SetKeyDown(key.vk, (key.flags & KEYEVENTF_KEYUP) == 0);
}

void TrackSyntheticMouse(const SyntheticMouse& mouse) {
    TrackButtons(mouse.flags, mouse.data);
}

void RecordingSyntheticInput::Key(const SyntheticKey& key) {
    {
        // The lock covers only the list; key state is updated after it is released.
        std::lock_guard lock(m_mutex);
        m_events.push_back(Event{true, key, {}});
    }
    TrackSyntheticKey(key);
}

void RecordingSyntheticInput::Mouse(const SyntheticMouse& mouse) {
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(Event{false, {}, mouse});
    }
    TrackSyntheticMouse(mouse);
}

std::vector<RecordingSyntheticInput::Event> RecordingSyntheticInput::Events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

void RecordingSyntheticInput::Clear() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

void SetSyntheticInputService(std::shared_ptr<SyntheticInputService> service) {
    std::lock_guard lock(g_syntheticInputMutex);
    g_syntheticInput = std::move(service);
}

std::shared_ptr<SyntheticInputService> SyntheticInput() {
    std::lock_guard lock(g_syntheticInputMutex);
    // A service set to null is replaced here by a new recording one, so callers never get null.
    if (!g_syntheticInput)
        g_syntheticInput = std::make_shared<RecordingSyntheticInput>();
    return g_syntheticInput;
}

void keybd_event(std::uint8_t vk, std::uint8_t scan, DWORD flags, std::uintptr_t) {
    SyntheticInput()->Key(SyntheticKey{vk, scan, flags});
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, std::uintptr_t) {
    // The DWORD values are cast to int, so relative moves and wheel amounts arrive as signed
    // numbers.
    SyntheticInput()->Mouse(
        SyntheticMouse{flags, static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(data)});
}

} // namespace win
