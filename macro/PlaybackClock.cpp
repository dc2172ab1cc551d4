#include "macro/PlaybackClock.h"

#include <thread>

PlaybackClock::TimePoint SteadyPlaybackClock::Now() {
    return std::chrono::steady_clock::now();
}

bool SteadyPlaybackClock::WaitUntil(MacroPlayback& playback, TimePoint due,
                                    const std::function<bool()>& interrupted) {
    return playback.WaitUntil(due, interrupted);
}

void SteadyPlaybackClock::Pause(std::chrono::milliseconds duration) {
    std::this_thread::sleep_until(Now() + duration);
}
