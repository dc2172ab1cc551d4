/*
 * Holds the one shared playback state. The device reader calls Press, Release, StopHeld and
 * StopAll, which change the atomic flags under m_mutex and then notify the condition variable. The
 * player thread loops through WaitForStart, TakeStart (clear the request, take a slot copy),
 * playing with WaitUntil between steps, and FinishPlayback. The rules of every command depend on
 * the rptType of the table last loaded into the slot. Notifying after the lock is released lets
 * woken waiters take the mutex at once.
 */
#include "macro/MacroPlayback.h"

MacroPlayback& MacroPlayback::Instance() {
    static MacroPlayback playback;
    return playback;
}

void MacroPlayback::Load(const MacroStepTable& table) {
    std::lock_guard lock(m_mutex);
    m_slot = table;
}

MacroStepTable MacroPlayback::Slot() const {
    std::lock_guard lock(m_mutex);
    return m_slot;
}

void MacroPlayback::Press() {
    {
        std::lock_guard lock(m_mutex);
        switch (LoopModeLocked()) {
        case kLoopCount:
        case kLoopUntilRelease:
            g_MacroStart = 1;
            g_MacroHeld = 1;
            g_MacroToggle = 0;
            // A press during a playback asks it to stop and sets restart. FinishPlayback then
            // turns the restart into a new start.
            if (g_MacroPlaying) {
                g_MacroStop = 1;
                g_MacroRestart = 1;
            }
            break;
        case kLoopLatch:
            g_MacroLatch = 0;
            break;
        default:
            g_MacroStart = 1;
            g_MacroToggle = g_MacroToggle ? 0 : 1;
            break;
        }
    }
    m_changed.notify_all();
}

void MacroPlayback::Release() {
    {
        std::lock_guard lock(m_mutex);
        switch (LoopModeLocked()) {
        case kLoopCount:
        case kLoopUntilRelease:
            g_MacroHeld = 0;
            g_MacroToggle = 0;
            break;
        case kLoopLatch:
            g_MacroStart = 1;
            // In latch mode a release both starts and flips the latch, so alternate releases turn
            // playback on and off.
            g_MacroLatch = g_MacroLatch ? 0 : 1;
            break;
        default:
            break;
        }
    }
    m_changed.notify_all();
}

void MacroPlayback::StopHeld() {
    {
        std::lock_guard lock(m_mutex);
        if (LoopModeLocked() != kLoopUntilRelease)
            return;
        // Clearing start and restart keeps a pending request from playing the held macro again
        // after it stops.
        g_MacroStart = 0;
        g_MacroStop = 1;
        g_MacroRestart = 0;
    }
    m_changed.notify_all();
}

void MacroPlayback::StopAll() {
    {
        std::lock_guard lock(m_mutex);
        g_MacroStart = 0;
        g_MacroRestart = 0;
        g_MacroPlaying = 0;
        g_MacroHeld = 0;
        g_MacroToggle = 0;
        g_MacroLatch = 0;
        g_MacroStop = 1;
    }
    m_changed.notify_all();
}

void MacroPlayback::WaitForStart(const std::function<bool()>& quit) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return g_MacroStart != 0 || quit(); });
}

std::optional<MacroStepTable> MacroPlayback::TakeStart() {
    std::lock_guard lock(m_mutex);
    if (!g_MacroStart)
        return std::nullopt;
    g_MacroStart = 0;
    // A stop made while nothing was playing is dropped here, so it cannot end the playback that
    // starts now.
    g_MacroStop = 0;
    g_MacroPlaying = 1;
    return m_slot;
}

void MacroPlayback::FinishPlayback() {
    {
        std::lock_guard lock(m_mutex);
        g_MacroPlaying = 0;
        g_MacroStop = 0;
        // The exchange clears restart in the same step that reads it, so one restart yields
        // exactly one start.
        if (g_MacroRestart.exchange(0))
            g_MacroStart = 1;
    }
    m_changed.notify_all();
}

bool MacroPlayback::WaitUntil(TimePoint due, const std::function<bool()>& interrupted) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_until(lock, due, interrupted);
}

void MacroPlayback::Wake() {
    { std::lock_guard lock(m_mutex); }
    m_changed.notify_all();
}
