// Key capture for recording and for the step popups. While installed, a
// capture takes every key delivered to our windows and forwards it as a
// window message to its target: the key's own message with wParam = virtual
// key and lParam = scan code (0xE000 added for extended keys), a Tab press
// as WM_HOOK_TAB. The macro page sets the targets (they post to the main
// window, to "MacroMotifyWnd" or to "PopSetWnd").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/win/KeyCapture.h"

inline constexpr std::uint32_t WM_HOOK_TAB = 2029;

struct MacroHookMessage {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};
using MacroHookTarget = std::function<void(const MacroHookMessage&)>;

// The message a key event becomes, or nothing when it is dropped (the extra
// Ctrl of AltGr; with dropAllSysKeyDown every WM_SYSKEYDOWN).
std::optional<MacroHookMessage> TranslateHookEvent(const win::KeyEvent& event, bool dropAllSysKeyDown);

void SetRecordHookTarget(MacroHookTarget target);   // main window
void SetMacroPopHookTarget(MacroHookTarget target); // "MacroMotifyWnd"
void SetPopSetHookTarget(MacroHookTarget target);   // "PopSetWnd"

// Capture procedures: forward the event to their target and swallow it.
bool RecordKeyHookProc(const win::KeyEvent& event);
bool MacroPopHookProc(const win::KeyEvent& event);
bool PopSetHookProc(const win::KeyEvent& event);

// Installs a procedure with the key-capture service; returns its id.
int InstallKeyHook(bool (*procedure)(const win::KeyEvent&));
// Removes a capture installed before and sets the id to -1.
void RemoveKeyHook(int& id);
