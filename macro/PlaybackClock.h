// Time as the software macro player keeps it: a monotonic clock, waits to
// a due time that commands of the playback can cut short, and plain pauses.
// Tests put a manual clock in its place.
#pragma once

#include "macro/MacroPlayback.h"

#include <chrono>
#include <functional>

class PlaybackClock {
public:
    using TimePoint = MacroPlayback::TimePoint;
    virtual ~PlaybackClock() = default;
    virtual TimePoint Now() = 0;
    // Waits until `due`, or until `interrupted()` holds (looked at again
    // whenever a command of the playback arrives). True when interrupted.
    virtual bool WaitUntil(MacroPlayback& playback, TimePoint due,
                           const std::function<bool()>& interrupted) = 0;
    // A pause that nothing cuts short.
    virtual void Pause(std::chrono::milliseconds duration) = 0;
};

// The steady (monotonic) clock of the process.
class SteadyPlaybackClock final : public PlaybackClock {
public:
    TimePoint Now() override;
    bool WaitUntil(MacroPlayback& playback, TimePoint due, const std::function<bool()>& interrupted) override;
    void Pause(std::chrono::milliseconds duration) override;
};
