/*
 * Bounded queue of DevEvents shared by many producers and one waiting consumer. Push appends under
 * the mutex and wakes one waiter. Pop blocks on the condition variable until an event arrives or
 * Close is called, and TryPop never blocks. Close only sets the flag, so events already queued are
 * still handed out.
 */
#include "device/DeviceEventQueue.h"

#include "platform/win/Debug.h"

#include <string>

// A capacity of 0 becomes 1, so Push can still succeed.
DeviceEventQueue::DeviceEventQueue(std::size_t capacity) : m_capacity(capacity == 0 ? 1 : capacity) {}

bool DeviceEventQueue::Push(const DevEvent& event) {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        if (m_events.size() >= m_capacity) {
            ++m_dropped;
            win::OutputDebugStringA("device event queue full: event of device " +
                                    std::to_string(event.devId) + " dropped\n");
            return false;
        }
        m_events.push_back(event);
    }
    m_arrived.notify_one();
    return true;
}

std::optional<DevEvent> DeviceEventQueue::Pop() {
    std::unique_lock lock(m_mutex);
    // After Close, Pop still returns queued events and gives nullopt only once the deque is empty:
    // two queued events and then Close give two events, then nullopt.
    m_arrived.wait(lock, [&] { return m_closed || !m_events.empty(); });
    if (m_events.empty())
        return std::nullopt;
    const DevEvent event = m_events.front();
    m_events.pop_front();
    return event;
}

std::optional<DevEvent> DeviceEventQueue::TryPop() {
    std::lock_guard lock(m_mutex);
    if (m_events.empty())
        return std::nullopt;
    const DevEvent event = m_events.front();
    m_events.pop_front();
    return event;
}

void DeviceEventQueue::Close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_arrived.notify_all();
}

std::size_t DeviceEventQueue::Size() const {
    std::lock_guard lock(m_mutex);
    return m_events.size();
}

std::size_t DeviceEventQueue::Dropped() const {
    std::lock_guard lock(m_mutex);
    return m_dropped;
}
