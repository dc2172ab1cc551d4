#include "platform/win/Time.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <thread>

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
        // The same to an end fixed before, also one already past.
        const auto end = std::chrono::steady_clock::now() + pause;
        win::SleepUntil(end);
        EXPECT_GE(std::chrono::steady_clock::now(), end) << pause.count();
        win::SleepUntil(start);
    }

    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
}

// Only the calling thread wakes more precisely: the others keep their timer
// slack, and no thread gets another nice value (no larger share of the
// processor).
TEST(PreferPreciseWakeups, TouchesOnlyTheCallingThreadsTimerSlack) {
    const std::uint64_t mainSlack = win::ThreadTimerSlackNs();
    ASSERT_GT(mainSlack, 0u);
    const int mainNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    std::uint64_t before = 0, after = 0;
    int niceBefore = 0, niceAfter = 0;
    std::thread worker([&] {
        before = win::ThreadTimerSlackNs();
        niceBefore = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        win::PreferPreciseWakeups();
        after = win::ThreadTimerSlackNs();
        niceAfter = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        // Its pauses keep their lower bound.
        const auto start = std::chrono::steady_clock::now();
        win::SleepAtLeast(microseconds(2000));
        EXPECT_GE(std::chrono::steady_clock::now() - start, microseconds(2000));
    });
    worker.join();
    EXPECT_EQ(before, mainSlack);
    EXPECT_EQ(after, 1000u);
    EXPECT_EQ(niceAfter, niceBefore);
    EXPECT_EQ(win::ThreadTimerSlackNs(), mainSlack);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), mainNice);
}

// A UI thread asks for precise wake-ups only while it drives an Apply: its
// own timer slack and slice come back afterwards; its nice value stays, and
// other threads keep theirs.
TEST(PreciseWakeupsScope, LastsAsLongAsTheScopeOnTheCallingThreadOnly) {
    const std::uint64_t mainSlack = win::ThreadTimerSlackNs();
    const std::uint64_t mainSlice = win::ThreadSliceNs();
    std::uint64_t slackBefore = 0, slackInside = 0, slackAfter = 0;
    std::uint64_t sliceBefore = 0, sliceInside = 0, sliceAfter = 0;
    int niceBefore = 0, niceInside = 0;
    std::thread ui([&] {
        // A thread with a slack of its own, not the default.
        ASSERT_EQ(::prctl(PR_SET_TIMERSLACK, 200000ul, 0, 0, 0), 0);
        slackBefore = win::ThreadTimerSlackNs();
        sliceBefore = win::ThreadSliceNs();
        niceBefore = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        {
            win::PreciseWakeupsScope precise;
            slackInside = win::ThreadTimerSlackNs();
            sliceInside = win::ThreadSliceNs();
            niceInside = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        }
        slackAfter = win::ThreadTimerSlackNs();
        sliceAfter = win::ThreadSliceNs();
    });
    ui.join();
    EXPECT_EQ(slackBefore, 200000u);
    EXPECT_EQ(slackInside, 1000u);
    EXPECT_EQ(slackAfter, 200000u);
    EXPECT_EQ(niceInside, niceBefore);
    if (sliceBefore > 0) { // the kernel tells the slice
        EXPECT_LE(sliceInside, sliceBefore);
        EXPECT_EQ(sliceAfter, sliceBefore);
    }
    EXPECT_EQ(win::ThreadTimerSlackNs(), mainSlack);
    EXPECT_EQ(win::ThreadSliceNs(), mainSlice);
}

} // namespace
