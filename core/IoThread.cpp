/*
 * Runs the before, loop and after callables on one thread, each only when set, and counts a
 * completion after them; join waits for that count before joining.
 */
#include "core/IoThread.h"

namespace core {

IoThread::~IoThread() {
    join();
}

bool IoThread::start(Task before, Task loop, Task after) {
    std::lock_guard lock(mutex_);
    if (started_)
        return false;
    // Set under the lock before the thread exists, so a second start returns false at once.
    started_ = true;
    thread_ =
        std::thread([this, before = std::move(before), loop = std::move(loop), after = std::move(after)] {
            if (before)
                before();
            if (loop)
                loop();
            if (after)
                after();
            {
                std::lock_guard done(mutex_);
                ++completions_;
            }
            done_.notify_all();
        });
    return true;
}

void IoThread::join() {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable())
        return;
    done_.wait(lock, [this] { return completions_ > 0; });
    // Taking the thread out under the lock means a concurrent second join finds nothing joinable
    // and returns.
    std::thread t = std::move(thread_);
    lock.unlock();
    t.join();
}

bool IoThread::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

int IoThread::completions() const {
    std::lock_guard lock(mutex_);
    return completions_;
}

} // namespace core
