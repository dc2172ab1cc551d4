// What the device-event reader and the software macro player share: the
// playback flags and the player slot (the step table of the macro to play).
//
// The reader applies the press and release rules when a button bound to a
// macro goes down or up; the player (its own thread) waits for a start
// request, takes a copy of the slot and plays it while the flags allow.
//
// Every change of the flags is a command made under one lock, which also
// wakes the player: a start request stays set until the player takes it
// when it begins a playback, so no request is lost between the end of one
// playback and the next; a stop request only ends a playback that is
// running when it is made (one made while the player is idle is void when
// the next playback begins). The flags are atomic so that the player can
// look at them between steps without the lock.
#pragma once

#include "macro/MacroRecords.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class MacroPlayback {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    std::atomic<int> g_MacroStart{0};   // start request
    std::atomic<int> g_MacroStop{0};    // stop request
    std::atomic<int> g_MacroRestart{0}; // play again after the current playback
    std::atomic<int> g_MacroPlaying{0}; // a playback runs
    std::atomic<int> g_MacroHeld{0};    // the button is held: loop mode 2 repeats while it is 1
    std::atomic<int> g_MacroToggle{0};  // toggled on: loop mode 1 repeats while it is 1
    std::atomic<int> g_MacroLatch{0};   // latch: loop mode 5 plays only while it is 1

    // The process's player.
    static MacroPlayback& Instance();

    // Copies a macro's step table into the slot.
    void Load(const MacroStepTable& table);
    MacroStepTable Slot() const;

    // Press rule by the loop mode of the macro in the slot: modes 0 and 2
    // start and hold (a running playback is stopped and restarted), mode 5
    // clears the latch, other modes start and toggle.
    void Press();
    // Release rule: modes 0 and 2 release the hold, mode 5 starts and flips
    // the latch; other modes nothing.
    void Release();
    // All keys of an older device went up: a held macro (mode 2) stops.
    void StopHeld();
    // Every flag to 0 and a stop request (the device went away, the
    // program ends); a running playback ends at its next step.
    void StopAll();

    // ---- the player's side ----
    // Waits until a start is asked for or `quit()` holds (looked at again
    // whenever a command arrives or Wake is called).
    void WaitForStart(const std::function<bool()>& quit);
    // Takes a pending start request: the request is cleared, a stop request
    // made before it is void, the playback counts as running, and the
    // slot's step table is returned. Nothing when no start is pending.
    std::optional<MacroStepTable> TakeStart();
    // The playback is over: nothing runs and no stop is pending; a restart
    // request becomes a start request.
    void FinishPlayback();
    // Waits until `due` or until `interrupted()` holds (looked at again
    // whenever a command arrives). True when it was interrupted.
    bool WaitUntil(TimePoint due, const std::function<bool()>& interrupted);
    // Wakes every wait to look at its condition again (for conditions
    // outside the flags, such as the player's end).
    void Wake();

private:
    int LoopModeLocked() const { return m_slot.rptType; }

    mutable std::mutex m_mutex; // guards the slot and every change of the flags
    std::condition_variable m_changed;
    MacroStepTable m_slot{};
};
