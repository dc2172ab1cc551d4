// Sleeping and monotonic millisecond ticks.
#pragma once

#include <chrono>
#include <cstdint>

namespace win {

void Sleep(std::uint32_t ms);
// Sleeps at least the duration and not much longer, for pauses a device
// protocol demands: an absolute monotonic sleep to just before the end,
// then a short spin to it. Signals do not cut it short.
void SleepAtLeast(std::chrono::microseconds duration);
// The same up to a moment of the monotonic clock fixed beforehand, so that
// what the caller does before it sleeps falls inside the pause.
void SleepUntil(std::chrono::steady_clock::time_point end);
// For the calling thread only, so that it wakes close to the end of its
// sleeps: the smallest timer slack (1 us instead of 50 us) and a short
// scheduler slice request, which lets a waking thread take a busy core
// sooner without giving it a larger share of the processor. Best effort:
// where the kernel refuses either, the thread keeps what it had. Meant for
// threads that spend their time in SleepAtLeast.
void PreferPreciseWakeups();
// PreferPreciseWakeups for as long as the object lives, on the thread that
// made it (a UI thread while it drives something time-bound, such as an
// Apply); the thread's own timer slack and slice come back after it.
class PreciseWakeupsScope {
public:
    PreciseWakeupsScope();
    ~PreciseWakeupsScope();
    PreciseWakeupsScope(const PreciseWakeupsScope&) = delete;
    PreciseWakeupsScope& operator=(const PreciseWakeupsScope&) = delete;

private:
    std::uint64_t slackNs_ = 0;
    std::uint64_t sliceNs_ = 0; // 0: the slice could not be read, it is left alone
};
// The calling thread's timer slack in nanoseconds.
std::uint64_t ThreadTimerSlackNs();
// The calling thread's scheduler slice in nanoseconds; 0 when it cannot be
// read or the thread is not an ordinary one.
std::uint64_t ThreadSliceNs();
// Milliseconds since an arbitrary start; the 32-bit form wraps like Windows'.
std::uint32_t GetTickCount();
std::uint64_t GetTickCount64();

} // namespace win
