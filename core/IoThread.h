// A worker thread that runs three callables in order (before, the work
// loop, after) and counts its completions; a stopper waits for the count
// and joins the thread. Started at most once.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace core {

class IoThread {
public:
    using Task = std::function<void()>;

    IoThread() = default;
    ~IoThread(); // joins a started thread (the loop must have been told to end)
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    // Starts the thread unless it was started before; false then.
    bool start(Task before, Task loop, Task after);
    // Waits until the thread has run its three callables, then joins it.
    void join();
    bool started() const;
    int completions() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool started_ = false;
    int completions_ = 0;
    std::thread thread_;
};

} // namespace core
