// The shared-lighting synchronisation timer of Wrenfold's main window and
// the pause that keeps it quiet while an apply writes to a device.
//
// The shared-lighting page keeps every device's effect in step: timer 1 of
// the main window ticks, the main window asks the page for a
// synchronisation (WM_PUBLICLED_SYNC), and the page sends the live frames to
// every present device from the UI thread. An apply's register transfer
// must never be interleaved with those frames, so:
//
//   - Whoever runs an apply holds a SharedLightingPause for its whole length.
//     The apply progress window (shell/apply) holds one for its life, so
//     every apply through it is covered; code that writes to a device some
//     other way holds its own:
//
//         SharedLightingPause pause; // no synchronisation until it goes
//
//   - The shared-lighting page asks SharedLightingPaused() before each
//     synchronisation and sends nothing while a pause is held.
//
//   - A page whose Apply or Reset gives a device settings of its own (the
//     keyboard and pad pages) also stops the timer for good with
//     StopSharedLightingTimer(mainWindow): the scheme no longer holds for
//     that device, and only the shared-lighting page's own Apply starts the
//     timer again.
//
// Pauses may nest and may be held on any thread; the timer calls belong to
// the UI thread.
#pragma once

#include <atomic>

#include "platform/win/WindowTypes.h"

// Timer id of the synchronisation on the main window.
inline constexpr win::UINT_PTR kSharedLightingTimerId = 1;
// The shortest synchronisation period. Each synchronisation blocks the UI
// thread for the protocol's pauses (about 25 ms for each device), so a
// shorter period would leave the window unresponsive; a period the effect
// computes as 0 (top speed, no effect length) would fire without pause.
inline constexpr unsigned kSharedLightingMinPeriodMs = 1000;

class SharedLightingPause {
public:
    SharedLightingPause();
    ~SharedLightingPause();
    SharedLightingPause(const SharedLightingPause&) = delete;
    SharedLightingPause& operator=(const SharedLightingPause&) = delete;
};

// True while at least one SharedLightingPause exists.
bool SharedLightingPaused();

// (Re)starts the timer on the main window with the period, held to at least
// kSharedLightingMinPeriodMs; returns the period used (0 without a window).
unsigned StartSharedLightingTimer(win::HWND mainWindow, unsigned periodMs);
// Stops the timer; nothing happens when it is not running.
void StopSharedLightingTimer(win::HWND mainWindow);
