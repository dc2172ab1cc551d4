// Window timers: SetTimer/KillTimer per window, delivered as WM_TIMER (wParam
// the timer id) on the window's thread when its queue has nothing posted.
#pragma once

#include "platform/win/WindowTypes.h"

namespace win {

// Starts or restarts timer id of the window; elapse 0 counts as 10 ms.
// Returns id, or 0 when the window does not exist.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
bool KillTimer(HWND hwnd, UINT_PTR id);

} // namespace win
