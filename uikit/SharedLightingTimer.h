// The shared-lighting synchronisation timer of Wrenfold's main window and
// the pause that keeps it quiet while an apply writes to a device.
//
// The shared-lighting page keeps every device's effect in step: timer 1 of
// the main window ticks, the main window asks the page for a
// synchronisation (WM_PUBLICLED_SYNC), and the page's worker thread sends
// the live frames to every present device, so the protocol's pauses never
// hold the UI thread. An apply's register transfer must never be
// interleaved with those frames, so:
//
//   - Whoever runs an apply holds a SharedLightingPause for its whole length.
//     The apply progress window (apply/) holds one for its life, so
//     every apply through it is covered; code that writes to a device some
//     other way holds its own:
//
//         SharedLightingPause pause; // no synchronisation until it goes
//
//   - A synchronisation writes each device under a SharedLightingTurn, on
//     whichever thread it runs. A turn is refused while a pause is held (the
//     synchronisation ends there and sends nothing more), and taking a pause
//     waits until the turn that runs is given back: once the pause exists,
//     no frame of a synchronisation is on its way.
//
//   - A page whose Apply or Reset gives a device settings of its own (the
//     keyboard and pad pages) also stops the timer for good with
//     StopSharedLightingTimer(mainWindow): the scheme no longer holds for
//     that device, and only the shared-lighting page's own Apply starts the
//     timer again.
//
// Pauses may nest and may be held on any thread, but never by a thread that
// holds a turn; the timer calls belong to the UI thread.
#pragma once

#include "platform/win/WindowTypes.h"

// Timer id of the synchronisation on the main window.
inline constexpr win::UINT_PTR kSharedLightingTimerId = 1;
// The shortest synchronisation period. Each synchronisation keeps the
// devices busy for the protocol's pauses (about 25 ms for each device), and
// a period the effect computes as 0 (top speed, no effect length) would
// fire without pause.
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

// One device's part of a synchronisation: granted unless a pause is held.
class SharedLightingTurn {
public:
    SharedLightingTurn();
    ~SharedLightingTurn();
    SharedLightingTurn(const SharedLightingTurn&) = delete;
    SharedLightingTurn& operator=(const SharedLightingTurn&) = delete;
    // False: a pause is held and the device must not be written.
    bool Granted() const { return m_Granted; }

private:
    bool m_Granted = false;
};

// (Re)starts the timer on the main window with the period, held to at least
// kSharedLightingMinPeriodMs; returns the period used (0 without a window).
unsigned StartSharedLightingTimer(win::HWND mainWindow, unsigned periodMs);
// Stops the timer; nothing happens when it is not running.
void StopSharedLightingTimer(win::HWND mainWindow);
