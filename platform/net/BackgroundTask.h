// One piece of blocking work (a request, a download, a network query) on a
// thread of its own, so that the UI thread never waits for the network. The
// work gets a cancel flag; it reports by posting a message to a window. Stop
// (and the destructor) cancels and joins.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace net {

class BackgroundTask {
public:
    using Work = std::function<void(const std::atomic<bool>& cancel)>;

    BackgroundTask() = default;
    ~BackgroundTask() { Stop(); }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Starts the work; false (and nothing started) while an earlier work
    // still runs.
    bool Start(Work work);
    bool Running() const { return m_running.load(); }
    // Cancels a running work and waits for its thread.
    void Stop();

private:
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

} // namespace net
