/*
 * Implements the recursive, timed mutex: a std::mutex guards owner_ and depth_, and a condition
 * variable wakes a waiter once depth_ falls to zero.
 */
#include "platform/win/Sync.h"

#include <chrono>

namespace win {

bool Mutex::Wait(std::uint32_t timeoutMs) {
    const auto self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(lock_);
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return true;
    }
    const auto isFree = [this] { return depth_ == 0; };
    if (timeoutMs == kInfinite) {
        released_.wait(guard, isFree);
    } else if (!released_.wait_for(guard, std::chrono::milliseconds(timeoutMs), isFree)) {
        return false;
    }
    owner_ = self;
    depth_ = 1;
    return true;
}

bool Mutex::Release() {
    std::unique_lock<std::mutex> guard(lock_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id())
        return false;
    if (--depth_ == 0) {
        owner_ = std::thread::id();
        // Unlocking before notify_one lets the woken waiter take lock_ at once; only one waiter is
        // woken because only one can become owner.
        guard.unlock();
        released_.notify_one();
    }
    return true;
}

} // namespace win
