// A mutex object with the behaviour of a Win32 mutex: the owning thread may
// wait on it again (each wait needs its own release), a wait can time out,
// and a release by a thread that does not own it changes nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace win {

constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
constexpr std::uint32_t INFINITE = kInfinite;

class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // True once the calling thread owns the mutex; false after timeoutMs
    // passed without it (kInfinite waits for ever).
    bool Wait(std::uint32_t timeoutMs = kInfinite);
    // Gives up one level of ownership; false (and nothing changes) when the
    // calling thread does not own the mutex.
    bool Release();

private:
    std::mutex lock_;
    std::condition_variable released_;
    std::thread::id owner_;
    std::uint32_t depth_ = 0;
};

// Owns the mutex (infinite wait) for the guard's lifetime.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.Wait(); }
    ~MutexLock() { mutex_.Release(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
};

} // namespace win
