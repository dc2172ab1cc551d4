/*
 * Steady-clock implementation of SoundClock; a kNoDue wait has no timeout, so only ready() ends it
 * and it reports true.
 */
#include "mouse/sound/SoundClock.h"

#include "platform/win/Time.h"

SoundClock::TimePoint SteadySoundClock::Now() {
    return std::chrono::steady_clock::now();
}

bool SteadySoundClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                                 TimePoint due, const std::function<bool()>& ready) {
    if (due == kNoDue) {
        wake.wait(lock, ready);
        return true;
    }
    return wake.wait_until(lock, due, ready);
}

void SteadySoundClock::Pause(std::chrono::milliseconds duration) {
    win::SleepAtLeast(duration);
}
