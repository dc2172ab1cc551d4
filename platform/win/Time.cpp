#include "platform/win/Time.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace win {

void Sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SleepAtLeast(std::chrono::microseconds duration) {
    using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC
    constexpr auto kSpin = std::chrono::microseconds(500);
    const auto deadline = Clock::now() + duration;
    if (duration > kSpin) {
        const auto wakeAt = deadline - kSpin;
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(wakeAt.time_since_epoch()).count();
        timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }
    while (Clock::now() < deadline) {
    }
}

std::uint64_t GetTickCount64() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint32_t GetTickCount() {
    return static_cast<std::uint32_t>(GetTickCount64());
}

} // namespace win
