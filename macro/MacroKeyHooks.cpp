/*
 * Keeps three process-wide hook targets, guarded by one mutex, and turns captured key events into
 * messages for them. The setters replace a target under the lock. Each capture procedure copies
 * its target under the lock, translates the event, then calls the copy outside it, and always
 * reports the key as handled. InstallKeyHook and RemoveKeyHook wrap the platform key-capture
 * service, with -1 marking a removed capture.
 */
#include "macro/MacroKeyHooks.h"

#include <mutex>

#include "platform/win/Messages.h"

namespace {

constexpr std::uint32_t kTabScanCode = 15;
constexpr std::uint32_t kAltGrExtraCtrl = 0x21D; // the Ctrl Windows sends with AltGr

std::mutex g_targetsLock;
MacroHookTarget g_recordTarget;
MacroHookTarget g_popTarget;
MacroHookTarget g_popSetTarget;

void SetTarget(MacroHookTarget& slot, MacroHookTarget target) {
    std::lock_guard lock(g_targetsLock);
    slot = std::move(target);
}

bool Forward(const MacroHookTarget& slot, const win::KeyEvent& event, bool dropAllSysKeyDown) {
    MacroHookTarget target;
    {
        std::lock_guard lock(g_targetsLock);
        // The target is called on a copy, outside the lock, so a target that calls one of the
        // setters does not block on this non-recursive mutex.
        target = slot;
    }
    const auto message = TranslateHookEvent(event, dropAllSysKeyDown);
    if (message && target)
        target(*message);
    return true; // the key never reaches the window while captured
}

} // namespace

std::optional<MacroHookMessage> TranslateHookEvent(const win::KeyEvent& event, bool dropAllSysKeyDown) {
    // A Tab press is matched before the system-key drop, so it always becomes WM_HOOK_TAB with
    // lParam 15. A Tab release passes as a plain key message.
    if (event.message == win::WM_KEYDOWN && event.scanCode == kTabScanCode)
        return MacroHookMessage{WM_HOOK_TAB, 0, static_cast<std::intptr_t>(kTabScanCode)};
    if (event.message == win::WM_SYSKEYDOWN && (dropAllSysKeyDown || event.scanCode == kAltGrExtraCtrl))
        return std::nullopt;
    // Extended keys keep only the low byte of their scan code, plus 0xE000. A scan code of 0x48
    // becomes 0xE048.
    const std::uint32_t scan = event.extended ? 0xE000 + (event.scanCode & 0xFF) : event.scanCode;
    return MacroHookMessage{event.message, event.vk, static_cast<std::intptr_t>(scan)};
}

void SetRecordHookTarget(MacroHookTarget target) {
    SetTarget(g_recordTarget, std::move(target));
}
void SetMacroPopHookTarget(MacroHookTarget target) {
    SetTarget(g_popTarget, std::move(target));
}
void SetPopSetHookTarget(MacroHookTarget target) {
    SetTarget(g_popSetTarget, std::move(target));
}

bool RecordKeyHookProc(const win::KeyEvent& event) {
    return Forward(g_recordTarget, event, false);
}
bool MacroPopHookProc(const win::KeyEvent& event) {
    return Forward(g_popTarget, event, false);
}
bool PopSetHookProc(const win::KeyEvent& event) {
    return Forward(g_popSetTarget, event, true);
}

int InstallKeyHook(bool (*procedure)(const win::KeyEvent&)) {
    return win::AddKeyCapture(procedure);
}

void RemoveKeyHook(int& id) {
    // Calling this again on the same id does nothing more, because the id is already -1.
    if (id != -1)
        win::RemoveKeyCapture(id);
    id = -1;
}
