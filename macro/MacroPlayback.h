// What the device-event reader and the software macro player share: the
// playback flags and the player slot (the step table of the macro to play).
// The flags are atomic; the slot is copied in and out under its own lock.
// The reader applies the press and release rules when a button bound to a
// macro goes down or up; the player (its own thread) reads the flags.
#pragma once

#include "macro/MacroRecords.h"

#include <atomic>
#include <mutex>

class MacroPlayback {
public:
    std::atomic<int> g_MacroStart{0};   // start request
    std::atomic<int> g_MacroStop{0};    // stop request
    std::atomic<int> g_MacroRestart{0}; // play again after the current playback
    std::atomic<int> g_MacroPlaying{0}; // a playback runs
    std::atomic<int> g_MacroHeld{0};    // the button is held (loop modes 0 and 2)
    std::atomic<int> g_MacroToggle{0};  // toggled on (loop mode 1 and others)
    std::atomic<int> g_MacroLatch{0};   // latch (loop mode 5)

    // The process's player.
    static MacroPlayback& Instance();

    // Copies a macro's step table into the slot.
    void Load(const MacroStepTable& table);
    MacroStepTable Slot() const;
    int LoopMode() const;

    // Press rule by the loop mode of the macro in the slot: modes 0 and 2
    // start and hold (a running playback is stopped and restarted), mode 5
    // clears the latch, other modes start and toggle.
    void Press();
    // Release rule: modes 0 and 2 release the hold, mode 5 starts and flips
    // the latch; other modes nothing.
    void Release();
    // All keys of an older device went up: a held macro (mode 2) stops.
    void StopHeld();
    // Every flag to 0 and a stop request (the last device went away).
    void StopAll();

private:
    mutable std::mutex m_slotMutex;
    MacroStepTable m_slot{};
};
