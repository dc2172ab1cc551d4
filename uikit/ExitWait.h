// The end a main window asks for when windows may run their own loops below
// the call (a box, a popup, a write's progress): the main window and its
// pages must not go while such a loop still runs on them.
#pragma once

#include "platform/win/WindowTypes.h"

// The main window's timer that tries the end again.
inline constexpr win::UINT_PTR kExitWaitTimer = 0x4B31;

// Asks every modal window to close as if cancelled (a write's progress stays
// until the device is written). When one still runs, or `busy`, starts the
// exit-wait timer on `main` and returns true: the end is tried again when it
// fires. Otherwise stops that timer and returns false: `main` may go now.
bool ExitMustWait(win::HWND main, bool busy = false);
