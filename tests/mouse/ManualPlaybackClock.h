// A playback clock the test moves: a wait jumps to its due time at once
// (unless the playback is to end already), a pause adds its length. Before
// each wait and pause the test may look and change the flags, as another
// thread would during that time. For a player driven on the test's thread.
#pragma once

#include "macro/PlaybackClock.h"

#include <chrono>
#include <functional>
#include <vector>

class ManualPlaybackClock final : public PlaybackClock {
public:
    using ms = std::chrono::milliseconds;

    // Called before each wait with its number (from 0).
    std::function<void(int)> onWait;
    // Called before each pause.
    std::function<void()> onPause;
    // The due time of every wait, as milliseconds since the start.
    std::vector<long> dues;
    std::vector<ms> pauses;

    TimePoint Now() override { return m_now; }
    bool WaitUntil(MacroPlayback&, TimePoint due, const std::function<bool()>& interrupted) override {
        if (onWait)
            onWait(static_cast<int>(dues.size()));
        dues.push_back(static_cast<long>(std::chrono::duration_cast<ms>(due - TimePoint{}).count()));
        if (interrupted())
            return true;
        if (due > m_now)
            m_now = due;
        return false;
    }
    void Pause(ms duration) override {
        if (onPause)
            onPause();
        pauses.push_back(duration);
        m_now += duration;
    }
    long Elapsed() const {
        return static_cast<long>(std::chrono::duration_cast<ms>(m_now - TimePoint{}).count());
    }

private:
    TimePoint m_now{};
};
