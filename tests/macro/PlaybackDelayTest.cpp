// The delay after a step of software playback: the random part only for
// key and button steps, the sum capped at 10000 ms, bounds from the file
// made usable, the settings taken up when the file changes.
#include <gtest/gtest.h>

#include "macro/PlaybackDelay.h"
#include "support/ScopedTempDir.h"

#include <random>

namespace {

struct DelayCase {
    int own, state;
    RandomDelaySettings settings;
    int low, high;
};

TEST(PlaybackDelay, RandomPartOnlyForKeysAndButtonsAndCapped) {
    const DelayCase cases[] = {
        {9990, 1, {true, {25, 100}}, 10000, 10000}, {9990, 3, {true, {25, 100}}, 9990, 9990}, // a move
        {50, 2, {true, {25, 100}}, 75, 150},        {50, 1, {false, {25, 100}}, 50, 50},
        {50, 9, {true, {25, 100}}, 50, 50},         {10000, 2, {true, {0, 0}}, 10000, 10000},
        {65535, 4, {false, {0, 0}}, 65535, 65535}, // a step's own delay is kept as stored
    };
    std::mt19937 engine(7);
    for (const DelayCase& c : cases)
        for (int draw = 0; draw < 50; ++draw) {
            const int delay = StepDelay(static_cast<std::uint16_t>(c.own), static_cast<std::uint8_t>(c.state),
                                        c.settings, engine);
            ASSERT_GE(delay, c.low) << c.own << "/" << c.state;
            ASSERT_LE(delay, c.high) << c.own << "/" << c.state;
        }
}

TEST(PlaybackDelay, BoundsFromTheFileAreMadeUsable) {
    const std::pair<RandomDelayBounds, RandomDelayBounds> cases[] = {
        {{25, 100}, {25, 100}},
        {{300, 100}, {100, 300}}, // crossed
        {{-5, 20000}, {0, 10000}},
        {{20000, -5}, {0, 10000}},
    };
    for (const auto& [read, valid] : cases)
        EXPECT_EQ(ValidPlaybackDelay({true, read}).bounds, valid) << read.min << "," << read.max;
}

TEST(PlaybackDelay, SettingsAreTakenUpWhenTheFileChanges) {
    testsupport::ScopedTempDir dir(true);
    PlaybackDelaySettings settings;
    EXPECT_FALSE(settings.Current().use) << "no file";
    dir.Write("res/Set.ini", "[Macro]\r\nUseRandomDelay=1\r\nMinRandomDelay=400\r\nMaxRandomDelay=30\r\n");
    RandomDelaySettings now = settings.Current();
    EXPECT_TRUE(now.use);
    EXPECT_EQ(now.bounds, (RandomDelayBounds{30, 400}));
    dir.Write("res/Set.ini", "[Macro]\r\nUseRandomDelay=0\r\n");
    EXPECT_FALSE(settings.Current().use);
    // Written by the macro page of this program.
    ASSERT_TRUE(WriteRandomDelaySwitch(true));
    EXPECT_TRUE(settings.Current().use);
    std::filesystem::remove(dir.path() / "res/Set.ini");
    EXPECT_FALSE(settings.Current().use);
}

} // namespace
