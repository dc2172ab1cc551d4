// Message queues: one per UI thread (the thread that created the windows).
// PostMessage works from any thread and keeps FIFO order per UI thread, across
// all of its windows. SendMessage runs the handler on the window's thread; a
// calling worker blocks until it has run, also while that thread sits in a
// nested modal loop (every GetMessage/PeekMessage handles pending sends
// first). Timers (Timers.h) come out of the same queue as WM_TIMER when no
// posted message is waiting.
#pragma once

#include "platform/win/WindowTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace win {

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts with a payload owned by the message; the handler sees wParam as the
// payload's address. The payload is released after dispatch, or when the
// message is dropped (window destroyed, queue gone).
bool PostMessageOwned(HWND hwnd, UINT message, std::shared_ptr<void> payload, LPARAM lParam);
// Posts a wide text; wParam is its const wchar_t* while the handler runs.
bool PostMessageText(HWND hwnd, UINT message, std::wstring text, LPARAM lParam);
// Posts to the calling thread's queue without a window (hwnd null at dispatch).
bool PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Ends the thread's message loop: GetMessage returns false once the posted
// messages before it have been taken.
void PostQuitMessage(int exitCode);

// Waits for the next message of the calling thread; false for WM_QUIT
// (msg.wParam is then the exit code).
bool GetMessage(MSG& msg);
// Takes the next message if one is ready (sends are handled first). With
// remove false the message stays queued.
bool PeekMessage(MSG& msg, bool remove = true);
LRESULT DispatchMessage(const MSG& msg);
inline bool TranslateMessage(const MSG&) {
    return false;
}
// Handles the sends waiting for the calling thread; true when one ran.
bool ProcessPendingSends();
// Number of posted messages waiting for the calling thread.
std::size_t PendingMessageCount();

// The clock of timers and message times, in milliseconds. Null restores the
// monotonic system clock. With a custom clock the queue never sleeps on a
// deadline: timers fire when the clock has moved and the queue is woken.
void SetMessageClock(std::function<std::uint64_t()> clock);
std::uint64_t MessageClockNow();
// Wakes every thread that waits in GetMessage (after the clock moved).
void WakeAllMessageQueues();

// Called by GetMessage on the calling thread when nothing is ready, before it
// blocks; a handler returns true when it did something (injected input, for
// instance) so that the queue is looked at again.
void SetThreadIdleHandler(std::function<bool()> handler);

// Hooks for a native event loop: wait is called instead of the plain
// condition wait (with the longest time it may sleep, or -1 for no limit),
// wake from any thread when a message arrives.
struct NativeWaitHooks {
    std::function<void(int maxWaitMs)> wait;
    std::function<void()> wake;
};
void SetThreadNativeWaitHooks(NativeWaitHooks hooks);

namespace detail {
// Window-table hooks used by Window.cpp and Timers.cpp.
void EnsureThreadQueue();
// Runs the task on the thread of the window (at once on that thread, else as
// a send the caller waits for); 0 when the window or its thread is gone.
LRESULT CallOnWindowThread(HWND hwnd, const std::function<LRESULT()>& task);
void DropWindowMessages(HWND hwnd);
void SetQueueTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
bool KillQueueTimer(HWND hwnd, UINT_PTR id);
} // namespace detail

} // namespace win
