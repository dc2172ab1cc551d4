// A thread that waits for a file descriptor to become readable and calls a
// handler each time, until the watcher ends (a pipe wakes the thread then;
// the destructor joins it). The descriptor stays the caller's.
#pragma once

#include <functional>
#include <thread>

namespace win {

class FdWatcher {
public:
    // False from the handler ends the watching.
    FdWatcher(int fd, std::function<bool()> onReadable);
    ~FdWatcher();
    FdWatcher(const FdWatcher&) = delete;
    FdWatcher& operator=(const FdWatcher&) = delete;

    bool Running() const { return m_thread.joinable(); }

private:
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace win
