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
// Milliseconds since an arbitrary start; the 32-bit form wraps like Windows'.
std::uint32_t GetTickCount();
std::uint64_t GetTickCount64();

} // namespace win
