/*
 * Keeps one process-wide Guard: a mutex and a condition variable around two counts. pauses counts
 * live SharedLightingPause objects; turns counts granted SharedLightingTurn objects. A pause
 * raises pauses first, so no new turn is granted, then waits until turns reaches 0. Each granted
 * turn lowers turns and wakes the waiters when it ends.
 */
#include "uikit/SharedLightingTimer.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "platform/win/Timers.h"

namespace {

struct Guard {
    std::mutex mutex;
    std::condition_variable turnGivenBack;
    int pauses = 0;
    int turns = 0;
};

Guard& TheGuard() {
    static Guard guard;
    return guard;
}

} // namespace

SharedLightingPause::SharedLightingPause() {
    Guard& g = TheGuard();
    std::unique_lock lock(g.mutex);
    ++g.pauses; // no turn is granted from here on
    g.turnGivenBack.wait(lock, [&] { return g.turns == 0; });
}

SharedLightingPause::~SharedLightingPause() {
    Guard& g = TheGuard();
    std::lock_guard lock(g.mutex);
    --g.pauses;
}

bool SharedLightingPaused() {
    Guard& g = TheGuard();
    std::lock_guard lock(g.mutex);
    return g.pauses > 0;
}

SharedLightingTurn::SharedLightingTurn() {
    Guard& g = TheGuard();
    std::lock_guard lock(g.mutex);
    if (g.pauses == 0) {
        ++g.turns;
        m_Granted = true;
    }
}

SharedLightingTurn::~SharedLightingTurn() {
    if (!m_Granted)
        return;
    Guard& g = TheGuard();
    {
        std::lock_guard lock(g.mutex);
        --g.turns;
    }
    g.turnGivenBack.notify_all();
}

unsigned StartSharedLightingTimer(win::HWND mainWindow, unsigned periodMs) {
    // A periodMs of 0 becomes 1000, while 1500 stays 1500.
    const unsigned period = std::max(periodMs, kSharedLightingMinPeriodMs);
    // Returns 0 when SetTimer fails, as well as when there is no window.
    return mainWindow && win::SetTimer(mainWindow, kSharedLightingTimerId, period) != 0 ? period : 0;
}

void StopSharedLightingTimer(win::HWND mainWindow) {
    if (mainWindow)
        win::KillTimer(mainWindow, kSharedLightingTimerId);
}
