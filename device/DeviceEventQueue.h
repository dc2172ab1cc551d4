// The queue between the input-report readers and the event consumer. It
// holds at most `capacity` events: a reader that finds it full drops the
// new event (and says so on the debugger output) instead of growing it
// without limit. Every access happens under the queue's lock; the consumer
// waits on it without polling and is woken by a new event or by Close.
#pragma once

#include "device/DevEvent.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

class DeviceEventQueue {
public:
    static constexpr std::size_t kDefaultCapacity = 100;

    explicit DeviceEventQueue(std::size_t capacity = kDefaultCapacity);

    // False when the queue is full or closed (the event is dropped).
    bool Push(const DevEvent& event);
    // Waits for the next event; nullopt once the queue is closed.
    std::optional<DevEvent> Pop();
    // Takes the next event if there is one.
    std::optional<DevEvent> TryPop();
    // Wakes every waiter; Push refuses from now on.
    void Close();
    std::size_t Size() const;
    std::size_t Dropped() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<DevEvent> m_events;
    std::size_t m_capacity;
    std::size_t m_dropped = 0;
    bool m_closed = false;
};
