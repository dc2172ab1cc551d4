// The loudness level of a peak history: silence, every band of the level
// formula, histories whose loud and quiet ends are the same (no range to
// scale by), and how readings enter the history.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "mouse/sound/SoundLevel.h"

namespace {

// A history of runs (count, percent), newest first; the rest is `rest`.
PeakHistory History(std::initializer_list<std::pair<int, int>> runs, int rest = 0) {
    PeakHistory h;
    h.fill(rest);
    int i = 0;
    for (const auto& [count, value] : runs)
        for (int n = 0; n < count; ++n)
            h[i++] = value;
    return h;
}

TEST(SoundLevel, LevelsOfTheBandsOfTheFormula) {
    struct Case {
        const char* what;
        PeakHistory history;
        int level;
    };
    const Case cases[] = {
        {"nothing plays", History({}), 0},
        {"trimmed sum 100: four loud readings are dropped as the loudest", History({{4, 100}}), 0},
        {"trimmed sum 199 is still silence", History({{4, 100}, {1, 99}}), 0},
        // t <= 10: 5 * current / (high + 3).
        {"t 2: newest at the top", History({{5, 100}}), 4},
        {"t 2: newest silent behind loud ones", History({{1, 0}, {5, 100}}), 1},
        // 10 < t <= 25: 1 + 7 (v - low) / (high + 5 - low).
        {"t 17", History({{20, 100}}), 7},
        // 25 < t <= 50: 1 + 9 (v - low) / (high - low).
        {"t 37", History({{40, 100}}), 10},
        // 50 < t <= 75: 2 + 8 (v - low) / (high - low).
        {"t 56, newest at half", History({{1, 50}, {59, 100}}), 6},
        // t > 75: 3 + 7 (v - low) / (high - low); above the top is 11.
        {"t 80, newest above the two loudest's mean", History({{1, 100}}, 80), 11},
        {"t 80, newest twice at the top", History({{2, 100}}, 80), 10},
        // t >= 83: v is the smaller of the two newest; below low truncates towards zero.
        {"t 90, v under the quiet end", History({{1, 100}, {1, 85}}, 90), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoundLevel(c.history), c.level) << c.what;
}

TEST(SoundLevel, EqualReadingsNeverDivideByZero) {
    // Every reading the same: the loudest and the quietest are equal, so the
    // formula's scale has no range. The newest then stands at its bottom.
    struct Case {
        int value;
        int level;
    };
    const Case cases[] = {{1, 0}, {2, 2}, {10, 3}, {20, 1}, {50, 1}, {60, 2}, {80, 3}, {100, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(SoundLevel(History({}, c.value)), c.level) << "all readings " << c.value;
}

TEST(SoundLevel, EveryLevelStaysWithinZeroToEleven) {
    // Newest reading swept against every constant background.
    for (int background = 0; background <= 100; background += 5)
        for (int newest = 0; newest <= 100; newest += 5) {
            const int level = SoundLevel(History({{1, newest}}, background));
            EXPECT_GE(level, 0);
            EXPECT_LE(level, kLoudestLevel);
        }
}

TEST(SoundLevel, ReadingsEnterAsRoundedPercentNewestTwice) {
    PeakHistory h{};
    for (float peak : {0.1f, 0.2f, 0.3f})
        PushPeak(h, peak);
    EXPECT_EQ((std::vector<int>(h.begin(), h.begin() + 6)), (std::vector<int>{30, 30, 20, 10, 0, 0}));

    struct Case {
        float peak;
        int percent;
    };
    const Case cases[] = {{0.0f, 0},    {0.126f, 13}, {0.5f, 50},
                          {1.0f, 100},  {1.7f, 100}, // beyond full scale
                          {-0.2f, 0},                // below silence
                          {NAN, 0},                  // no number
                          {INFINITY, 0}};
    for (const Case& c : cases) {
        PushPeak(h, c.peak);
        EXPECT_EQ(h[0], c.percent) << c.peak;
        EXPECT_EQ(h[1], c.percent) << c.peak;
    }
}

TEST(SoundLevel, TheOldestReadingLeavesAfter106) {
    PeakHistory h{};
    PushPeak(h, 0.9f);
    for (int i = 0; i < kPeakHistory - 2; ++i)
        PushPeak(h, 0.0f);
    EXPECT_EQ(h[kPeakHistory - 1], 90) << "the first reading, in the last entry";
    PushPeak(h, 0.0f);
    EXPECT_EQ(h[kPeakHistory - 1], 0) << "and gone one reading later";
}

} // namespace
