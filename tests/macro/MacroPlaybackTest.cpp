// The press and release rules of a button bound to a macro, by loop mode.
#include <gtest/gtest.h>

#include "macro/MacroPlayback.h"

namespace {

struct Flags {
    int start, stop, restart, held, toggle, latch;
    bool operator==(const Flags&) const = default;
};

Flags Read(const MacroPlayback& p) {
    return {p.g_MacroStart, p.g_MacroStop, p.g_MacroRestart, p.g_MacroHeld, p.g_MacroToggle, p.g_MacroLatch};
}

struct RuleCase {
    const char* name;
    int loopMode;
    bool playing; // a playback runs when the button goes down
    Flags afterPress;
    Flags afterRelease;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class MacroPlaybackRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(MacroPlaybackRules, PressThenRelease) {
    const RuleCase& c = GetParam();
    MacroPlayback playback;
    MacroStepTable table;
    table.rptType = static_cast<std::uint8_t>(c.loopMode);
    playback.Load(table);
    playback.g_MacroLatch = 1;
    playback.g_MacroPlaying = c.playing ? 1 : 0;
    playback.Press();
    EXPECT_EQ(Read(playback), c.afterPress) << c.name;
    playback.Release();
    EXPECT_EQ(Read(playback), c.afterRelease) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MacroPlaybackRules,
    ::testing::Values(RuleCase{"countIdle", 0, false, {1, 0, 0, 1, 0, 1}, {1, 0, 0, 0, 0, 1}},
                      RuleCase{
                          "countRestartsARunningPlayback", 0, true, {1, 1, 1, 1, 0, 1}, {1, 1, 1, 0, 0, 1}},
                      RuleCase{"whileHeld", 2, false, {1, 0, 0, 1, 0, 1}, {1, 0, 0, 0, 0, 1}},
                      RuleCase{"latchWaitsForTheRelease", 5, false, {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 1}},
                      RuleCase{"toggleFlips", 1, false, {1, 0, 0, 0, 1, 1}, {1, 0, 0, 0, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MacroPlayback, AllKeysUpStopsOnlyAHeldMacroAndTheLastDeviceStopsEverything) {
    MacroPlayback playback;
    MacroStepTable table;
    table.rptType = kLoopCount;
    playback.Load(table);
    playback.Press();
    playback.StopHeld();
    EXPECT_EQ(playback.g_MacroStart, 1); // mode 0 is not stopped by the keys going up
    table.rptType = kLoopUntilRelease;
    playback.Load(table);
    playback.StopHeld();
    EXPECT_EQ(Read(playback), (Flags{0, 1, 0, 1, 0, 0}));
    playback.g_MacroPlaying = 1;
    playback.StopAll();
    EXPECT_EQ(Read(playback), (Flags{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(playback.g_MacroPlaying, 0);
}

} // namespace
