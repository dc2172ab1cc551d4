// The pause of the shared-lighting synchronisation against the turns a
// synchronisation writes its devices under, across threads: a pause taken
// while a turn runs waits for it, and no turn is granted while a pause is
// held.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "uikit/SharedLightingTimer.h"

namespace {

constexpr auto kLimit = std::chrono::seconds(20);

TEST(SharedLightingGuard, APauseWaitsForTheRunningTurnAndRefusesTheNext) {
    std::optional<SharedLightingTurn> turn;
    turn.emplace();
    ASSERT_TRUE(turn->Granted());
    ASSERT_FALSE(SharedLightingPaused());

    std::promise<void> release;
    std::promise<void> taken;
    std::thread apply([&] {
        SharedLightingPause pause;
        taken.set_value();
        release.get_future().wait();
    });
    // The pause is asked for at once: no further turn from here on ...
    const auto until = std::chrono::steady_clock::now() + kLimit;
    while (!SharedLightingPaused() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ASSERT_TRUE(SharedLightingPaused());
    EXPECT_FALSE(SharedLightingTurn().Granted());
    // ... but it is not held while the running turn lasts.
    auto takenFuture = taken.get_future();
    EXPECT_EQ(takenFuture.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    turn.reset();
    ASSERT_EQ(takenFuture.wait_for(kLimit), std::future_status::ready);
    EXPECT_FALSE(SharedLightingTurn().Granted());

    release.set_value();
    apply.join();
    EXPECT_FALSE(SharedLightingPaused());
    EXPECT_TRUE(SharedLightingTurn().Granted());
}

TEST(SharedLightingGuard, PausesNestAndTurnsComeBackWithTheLast) {
    {
        SharedLightingPause outer;
        {
            SharedLightingPause inner;
            EXPECT_FALSE(SharedLightingTurn().Granted());
        }
        EXPECT_TRUE(SharedLightingPaused());
        EXPECT_FALSE(SharedLightingTurn().Granted());
    }
    EXPECT_FALSE(SharedLightingPaused());
    // Turns of one synchronisation after another, and a pause between them.
    { SharedLightingTurn first; }
    { SharedLightingPause between; }
    EXPECT_TRUE(SharedLightingTurn().Granted());
}

} // namespace
