#include "platform/win/Time.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace win {

void Sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SleepAtLeast(std::chrono::microseconds duration) {
    SleepUntil(std::chrono::steady_clock::now() + duration);
}

void SleepUntil(std::chrono::steady_clock::time_point deadline) {
    using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC
    // The spin is shorter than the slice a precise sleeper asks for: a
    // thread that spins past its slice on a busy machine is put behind the
    // other runnable threads and wakes a whole slice of theirs late.
    constexpr auto kSpin = std::chrono::microseconds(80);
    if (deadline - Clock::now() > kSpin) {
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

namespace {

// The kernel's sched_attr (first version, 48 bytes); glibc has no wrapper.
struct SchedAttr {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;
    std::uint64_t deadline;
    std::uint64_t period;
};

constexpr unsigned long kPreciseSlackNs = 1000;
// The shortest slice the kernel takes for an ordinary thread.
constexpr std::uint64_t kShortSliceNs = 100000;

// Asks for a slice for the calling thread; only ordinary threads: the
// policy and nice value stay as they are.
void RequestSlice(std::uint64_t sliceNs) {
#if defined(SYS_sched_getattr) && defined(SYS_sched_setattr)
    SchedAttr attr{};
    if (::syscall(SYS_sched_getattr, 0, &attr, static_cast<unsigned>(sizeof attr), 0u) != 0)
        return;
    if (attr.policy != SCHED_OTHER && attr.policy != SCHED_BATCH)
        return;
    attr.size = sizeof attr;
    attr.flags = 0;
    attr.runtime = sliceNs;
    static_cast<void>(::syscall(SYS_sched_setattr, 0, &attr, 0u));
#else
    static_cast<void>(sliceNs);
#endif
}

} // namespace

void PreferPreciseWakeups() {
    static_cast<void>(::prctl(PR_SET_TIMERSLACK, kPreciseSlackNs, 0, 0, 0));
    RequestSlice(kShortSliceNs);
}

PreciseWakeupsScope::PreciseWakeupsScope() : slackNs_(ThreadTimerSlackNs()), sliceNs_(ThreadSliceNs()) {
    PreferPreciseWakeups();
}

PreciseWakeupsScope::~PreciseWakeupsScope() {
    if (slackNs_ > 0)
        static_cast<void>(::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slackNs_), 0, 0, 0));
    if (sliceNs_ > 0)
        RequestSlice(sliceNs_);
}

std::uint64_t ThreadSliceNs() {
#if defined(SYS_sched_getattr)
    SchedAttr attr{};
    if (::syscall(SYS_sched_getattr, 0, &attr, static_cast<unsigned>(sizeof attr), 0u) != 0)
        return 0;
    if (attr.policy != SCHED_OTHER && attr.policy != SCHED_BATCH)
        return 0;
    return attr.runtime;
#else
    return 0;
#endif
}

std::uint64_t ThreadTimerSlackNs() {
    const int slack = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    return slack < 0 ? 0 : static_cast<std::uint64_t>(slack);
}

std::uint64_t GetTickCount64() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint32_t GetTickCount() {
    return static_cast<std::uint32_t>(GetTickCount64());
}

} // namespace win
