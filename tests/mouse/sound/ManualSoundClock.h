// A sound clock the test moves. The engine's loops run one at a time: a
// loop leaves its wait only when every running loop waits and it is the
// first whose wait is over (due, or its condition holds), by due time and
// then by the order the waits began. When none can leave, time jumps to
// the next due time, but never beyond the limit the test set with RunUntil.
// So every report goes out at its due millisecond, in an order that does
// not depend on how the threads are scheduled.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "mouse/sound/SoundClock.h"

class ManualSoundClock final : public SoundClock {
public:
    using ms = std::chrono::milliseconds;

    // Called just before time moves on (every loop waiting), and when
    // RunUntil returns: the time now, in ms since the start.
    std::function<void(long)> onQuiet;

    void Attach(std::mutex& mutex, std::condition_variable& wake) override {
        m_mutex = &mutex;
        m_wake = &wake;
    }
    TimePoint Now() override { return Current(); }
    long Elapsed() const {
        return static_cast<long>(std::chrono::duration_cast<ms>(TimePoint::duration(m_now.load())).count());
    }

    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint due,
                   const std::function<bool()>& ready) override {
        Waiter self{due, m_sequence++, &ready};
        m_waiters.push_back(&self);
        wake.notify_all(); // the others look again: this may be the last loop to wait
        for (;;) {
            const Waiter* next = Next();
            if (next == &self)
                break;
            if (!next && Advance())
                continue;
            wake.wait(lock);
        }
        m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &self));
        return ready();
    }

    void LoopsRunning(int count) override {
        m_running = count;
        if (m_wake)
            m_wake->notify_all();
    }

    void Pause(std::chrono::milliseconds duration) override {
        if (onQuiet)
            onQuiet(Elapsed());
        m_now += std::chrono::duration_cast<TimePoint::duration>(duration).count();
    }

    // Lets time run up to `limit` (ms since the start) and returns once
    // every loop waits there with none able to go on; false when that did
    // not happen within a generous real-time bound.
    bool RunUntil(long limit) {
        std::unique_lock lock(*m_mutex);
        m_limit = TimePoint(std::chrono::duration_cast<TimePoint::duration>(ms(limit)));
        m_wake->notify_all();
        const bool quiet = m_wake->wait_for(lock, std::chrono::seconds(30), [&] {
            return Now() >= m_limit && static_cast<int>(m_waiters.size()) == m_running && !Next();
        });
        if (quiet && onQuiet)
            onQuiet(Elapsed());
        return quiet;
    }

private:
    struct Waiter {
        TimePoint due;
        std::uint64_t sequence;
        const std::function<bool()>* ready;
    };

    TimePoint Current() const { return TimePoint(TimePoint::duration(m_now.load())); }
    bool AllWaiting() const { return static_cast<int>(m_waiters.size()) == m_running; }

    // The waiter to leave its wait now, or null.
    const Waiter* Next() const {
        if (!AllWaiting())
            return nullptr;
        const Waiter* first = nullptr;
        for (const Waiter* w : m_waiters) {
            if (w->due > Current() && !(*w->ready)())
                continue;
            if (!first || w->due < first->due || (w->due == first->due && w->sequence < first->sequence))
                first = w;
        }
        return first;
    }

    // Every loop waits and none can go on: time moves to the next due time
    // within the limit. True when it moved.
    bool Advance() {
        if (!AllWaiting() || m_waiters.empty())
            return false;
        TimePoint next = m_limit;
        for (const Waiter* w : m_waiters)
            next = std::min(next, w->due);
        if (next <= Now())
            return false;
        if (onQuiet)
            onQuiet(Elapsed());
        m_now = next.time_since_epoch().count();
        m_wake->notify_all();
        return true;
    }

    std::mutex* m_mutex = nullptr;
    std::condition_variable* m_wake = nullptr;
    std::atomic<TimePoint::rep> m_now{0};
    TimePoint m_limit{};
    int m_running = 0;
    std::uint64_t m_sequence = 0;
    std::vector<Waiter*> m_waiters;
};
