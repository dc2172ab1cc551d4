// Time as the sound-reactive lighting engine keeps it: a monotonic clock,
// waits of its loops (to a due time, or until the engine wakes them for a
// reason of their own) and plain pauses. The engine runs on the steady
// clock of the process; tests put a manual clock in its place and check
// the engine's timeline with it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class SoundClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // A wait without a due time: only its condition ends it.
    static constexpr TimePoint kNoDue = TimePoint::max();

    virtual ~SoundClock() = default;
    // The engine's mutex and condition variable, given once by the engine
    // before any loop runs; every wait below is on them.
    virtual void Attach(std::mutex& mutex, std::condition_variable& wake) {
        (void)mutex;
        (void)wake;
    }
    virtual TimePoint Now() = 0;
    // Waits, with `lock` held on the engine's mutex, until `due` or until
    // `ready()` holds (looked at again whenever `wake` is notified). True
    // when `ready()` ended the wait.
    virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint due,
                           const std::function<bool()>& ready) = 0;
    // How many of the engine's loops run now (called with the engine's
    // mutex held, whenever the number changes).
    virtual void LoopsRunning(int count) { (void)count; }
    // A pause that nothing cuts short.
    virtual void Pause(std::chrono::milliseconds duration) = 0;
};

// The steady (monotonic) clock of the process.
class SteadySoundClock final : public SoundClock {
public:
    TimePoint Now() override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint due,
                   const std::function<bool()>& ready) override;
    void Pause(std::chrono::milliseconds duration) override;
};
