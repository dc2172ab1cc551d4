#include "platform/win/Time.h"

#include <csignal>
#include <sys/time.h>

#include <gtest/gtest.h>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

extern "C" void IgnoreAlarm(int) {}

// A device pause is never shorter than asked, also when signals arrive
// while it sleeps (a lower bound only: how much longer is for bench/).
TEST(SleepAtLeast, NeverReturnsEarlyEvenWhenSignalsInterruptIt) {
    struct sigaction action {};
    action.sa_handler = IgnoreAlarm; // no SA_RESTART: the sleep sees EINTR
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    itimerval every{{0, 1000}, {0, 1000}}; // a signal every millisecond
    ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);

    for (const microseconds pause :
         {microseconds(0), microseconds(300), microseconds(2000), microseconds(12000)}) {
        const auto start = std::chrono::steady_clock::now();
        win::SleepAtLeast(pause);
        EXPECT_GE(std::chrono::steady_clock::now() - start, pause) << pause.count();
    }

    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
}

} // namespace
