/*
 * Counts live pauses in one atomic so any thread can hold one, and starts or stops timer 1 on the
 * main window.
 */
#include "shell/uikit/SharedLightingTimer.h"

#include <algorithm>

#include "platform/win/Timers.h"

namespace {

std::atomic<int> g_pauses{0};

} // namespace

SharedLightingPause::SharedLightingPause() {
    g_pauses.fetch_add(1);
}

SharedLightingPause::~SharedLightingPause() {
    g_pauses.fetch_sub(1);
}

bool SharedLightingPaused() {
    return g_pauses.load() > 0;
}

unsigned StartSharedLightingTimer(win::HWND mainWindow, unsigned periodMs) {
    // Periods below the minimum are raised, so 200 ms becomes 1000 ms. The function returns 0
    // without a window or when SetTimer fails.
    const unsigned period = std::max(periodMs, kSharedLightingMinPeriodMs);
    return mainWindow && win::SetTimer(mainWindow, kSharedLightingTimerId, period) != 0 ? period : 0;
}

void StopSharedLightingTimer(win::HWND mainWindow) {
    if (mainWindow)
        win::KillTimer(mainWindow, kSharedLightingTimerId);
}
