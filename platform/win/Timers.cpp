/*
 * Forwards window timers to the message queue's timer table once the window is known to exist,
 * turning a zero elapse into 10 ms.
 */
#include "platform/win/Timers.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace win {

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
    if (!IsWindow(hwnd))
        return 0;
    detail::SetQueueTimer(hwnd, id, elapseMs == 0 ? 10 : elapseMs);
    return id;
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
    return detail::KillQueueTimer(hwnd, id);
}

} // namespace win
