// Key capture: callbacks that see the keys delivered to the program's own
// windows before the windows do, and may swallow them. This takes the place
// of a low-level keyboard hook, but never sees or swallows another
// program's keys. Hosts (and tests) hand every key event to DeliverKeyEvent.
#pragma once

#include <cstdint>
#include <functional>

namespace win {

struct KeyEvent {
    std::uint32_t message = 0;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
    std::uint32_t vk = 0;       // virtual-key code
    std::uint32_t scanCode = 0; // scan code without the 0xE000 part
    bool extended = false;
};

// Returns an id (> 0) for RemoveKeyCapture. The callback returns true to
// swallow the key. Thread-safe.
int AddKeyCapture(std::function<bool(const KeyEvent&)> capture);
// Unknown ids are ignored. A capture removed while a delivery runs is not
// called afterwards by that delivery.
void RemoveKeyCapture(int id);
// Calls the captures in the order they were added until one swallows the
// key; true when one did (the window must then not see the key). Captures
// may add or remove captures while they run.
bool DeliverKeyEvent(const KeyEvent& event);

} // namespace win
