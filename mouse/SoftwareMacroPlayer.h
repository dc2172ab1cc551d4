// Brisling's software macro player: one thread for the life of the main
// window (SoftWareMacroSendThd) that waits for a start request of the
// playback flags (MacroPlayback), takes a copy of the macro to play and
// plays it by its loop mode, either as synthetic key and mouse events or,
// when the selected device plays macros itself, as input reports to the
// device. Whatever a playback pressed is released when it ends: when its
// loop is over, when it is stopped, when the device goes (the main window
// stops every playback) and when the player ends with the program.
//
// Loop modes: 0 plays the macro's repeat count of passes; 1 repeats while
// toggled on; 2 repeats while the button is held, at most 10000 passes; 5
// plays one pass while the latch is set; any other mode one pass. A pass
// ends at the next step (or during a step's delay) when a stop is asked
// for or the run flag of its mode drops. Macros without steps are not
// played.
//
// Step delays are kept against a monotonic clock: each step is due at the
// start of the playback plus the delays of the steps before it, so the
// lateness of one wake-up is not carried into the next. Key and button
// steps get the random part of the settings (PlaybackDelay.h); each
// step's delay is logged ("delay_t:%d").
#pragma once

#include "macro/MacroPlayback.h"
#include "macro/PlaybackClock.h"
#include "macro/PlaybackDelay.h"
#include "mouse/MouseApply4th.h"

#include <atomic>
#include <functional>
#include <random>
#include <set>
#include <thread>

inline constexpr int kMaxHeldPasses = 10000; // loop mode 2

class SoftwareMacroPlayer {
public:
    // `playsOnDevice` tells, when a playback begins, whether the selected
    // device plays macros itself (its entry's IsStore is not 0); it is
    // called on the player's thread.
    SoftwareMacroPlayer(const EditionProfile& edition, MacroPlayback& playback, PlaybackClock& clock,
                        std::function<bool()> playsOnDevice);
    ~SoftwareMacroPlayer(); // Stop
    SoftwareMacroPlayer(const SoftwareMacroPlayer&) = delete;
    SoftwareMacroPlayer& operator=(const SoftwareMacroPlayer&) = delete;

    // Starts the thread once; false (nothing starts) for a program without
    // software playback, and when it already runs.
    bool Start();
    // Ends a running playback (releasing what it holds), then the thread,
    // and joins it. Safe to call more than once.
    void Stop();
    bool Running() const { return m_thread.joinable(); }

    // Takes a pending start request and plays it on the calling thread as
    // the player's thread does; false when none was pending.
    bool PlayPending();
    // One pass of a step table; the held keys and buttons of software
    // playback are added to and removed from `heldKeys`. The number of
    // steps it started.
    int PlayMacroOnce(const MacroStepTable& table, std::set<int>& heldKeys);

    // The device-side input state (key slots, buttons, report buffer).
    const MouseApply4th& DeviceInput() const { return m_deviceInput; }

private:
    void SoftWareMacroSendThd();
    void Play(const MacroStepTable& table);
    void PlayLoops(const MacroStepTable& table, std::set<int>& heldKeys);
    void ReleaseHeld(std::set<int>& heldKeys);
    // The current pass ends: a stop, the run flag of the loop mode dropped,
    // or the player's end.
    bool PassEnds() const;

    MacroPlayback& m_playback;
    PlaybackClock& m_clock;
    PlaybackDelaySettings m_randomDelay;
    std::function<bool()> m_playsOnDevice;
    std::mt19937 m_random;
    MouseApply4th m_deviceInput;

    // The playback running now (player's thread only).
    int m_loopMode = 0;
    bool m_onDevice = false;
    PlaybackClock::TimePoint m_due{};

    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};
