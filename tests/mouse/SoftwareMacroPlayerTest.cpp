// Brisling's software macro player with a recording input sink and a
// manual clock: the loop modes and what ends them, the release of whatever
// a playback still holds (synthetic events, or the device's two reports
// 10 ms apart), the device's key slots and move reports, the random delay,
// and start requests that survive a burst of starts and stops.
#include <gtest/gtest.h>

#include "ManualPlaybackClock.h"
#include "MouseFixture.h"
#include "device/CommandCodes.h"
#include "mouse/SoftwareMacroPlayer.h"
#include "platform/hid/Hid.h"
#include "platform/win/Desktop.h"
#include "platform/win/SyntheticInput.h"
#include "support/EditionProfiles.h"
#include "support/RegisterSim.h"
#include "support/ScopedTempDir.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Report = std::vector<std::uint8_t>;

using mousefixture::Step;

MacroStepTable Table(std::uint8_t loop, std::uint16_t repeat, std::initializer_list<Step> steps) {
    return mousefixture::Macro(L"m", loop, repeat, steps).MacData;
}

constexpr std::uint8_t kUsageA = 4, kUsageB = 5;
constexpr std::uint8_t kVkA = 0x41;
// A press and a release of A, 5 ms each: one pass, one key press.
MacroStepTable TapA(int loop, int repeat) {
    return Table(static_cast<std::uint8_t>(loop), static_cast<std::uint16_t>(repeat),
                 {{kUsageA, 1, 0, 0, 5}, {kUsageA, 2, 0, 0, 5}});
}

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() { win::SetSyntheticInputService(input); }
    ~PlayerTest() override {
        win::SetSyntheticInputService(nullptr);
        g_hDevWr = hid::kInvalidHandle;
    }

    // Asks for a playback of `table` and plays it on this thread.
    void Play(const MacroStepTable& table) {
        playback.Load(table);
        playback.g_MacroStart = 1;
        ASSERT_TRUE(player.PlayPending());
    }
    int Count(bool isKey, win::DWORD flags) const {
        int n = 0;
        for (const auto& e : input->Events())
            n += e.isKey == isKey && (isKey ? e.key.flags : e.mouse.flags) == flags;
        return n;
    }
    int KeyDowns() const { return Count(true, 0); }
    int KeyUps() const { return Count(true, win::KEYEVENTF_KEYUP); }

    testsupport::ScopedTempDir dir{true}; // no res/Set.ini: no random delay
    std::shared_ptr<win::RecordingSyntheticInput> input = std::make_shared<win::RecordingSyntheticInput>();
    ManualPlaybackClock clock;
    MacroPlayback playback;
    bool onDevice = false;
    SoftwareMacroPlayer player{testsupport::CurrentProfile(), playback, clock, [this] { return onDevice; }};
};

struct LoopCase {
    const char* name;
    int loop, repeat;
    std::atomic<int> MacroPlayback::*flag; // set to 1 before the playback (null: none)
    int dropAtWait;                        // the flag (or, without one, a stop) at this wait; -1 never
    int passes;                            // key presses seen
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayerLoops : public PlayerTest, public ::testing::WithParamInterface<LoopCase> {};

// Passes past any bound a loop mode has: a playback still running then is
// stopped by the test, so a bound that is gone fails the count of passes
// instead of playing for ever. Each pass of TapA waits twice.
constexpr int kRunawayPasses = 10000 + 50;

TEST_P(PlayerLoops, PassesAndEveryKeyReleased) {
    const LoopCase& c = GetParam();
    if (c.flag)
        playback.*c.flag = 1;
    clock.onWait = [&](int wait) {
        if (wait >= 2 * kRunawayPasses)
            playback.g_MacroStop = 1;
        if (wait != c.dropAtWait)
            return;
        if (c.flag)
            playback.*c.flag = 0;
        else
            playback.g_MacroStop = 1;
    };
    Play(TapA(c.loop, c.repeat));
    EXPECT_EQ(KeyDowns(), c.passes) << c.name;
    EXPECT_EQ(KeyUps(), c.passes) << c.name << ": a key cut off is released at the end";
    EXPECT_EQ(playback.g_MacroPlaying, 0);
    EXPECT_EQ(playback.g_MacroStop, 0);
    EXPECT_EQ(playback.g_MacroStart, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PlayerLoops,
    ::testing::Values(
        LoopCase{"count 0 plays nothing", kLoopCount, 0, nullptr, -1, 0},
        LoopCase{"count 3", kLoopCount, 3, nullptr, -1, 3},
        // The stop during the second pass's first delay ends it there.
        LoopCase{"count 3 stopped", kLoopCount, 3, nullptr, 2, 2},
        LoopCase{"held up to the cap", kLoopUntilRelease, 0, &MacroPlayback::g_MacroHeld, -1, 10000},
        LoopCase{"held, let go in pass 4", kLoopUntilRelease, 0, &MacroPlayback::g_MacroHeld, 6, 4},
        LoopCase{"toggled off in pass 3", kLoopUntilClick, 0, &MacroPlayback::g_MacroToggle, 4, 3},
        LoopCase{"latch set", kLoopLatch, 0, &MacroPlayback::g_MacroLatch, -1, 1},
        LoopCase{"latch cleared in the pass", kLoopLatch, 0, &MacroPlayback::g_MacroLatch, 0, 1},
        LoopCase{"latch not set", kLoopLatch, 0, nullptr, -1, 0},
        LoopCase{"other mode: one pass", 7, 9, nullptr, -1, 1}));

TEST_F(PlayerTest, EmptyMacroIsSkippedAndItsStartTaken) {
    Play(Table(kLoopCount, 3, {}));
    EXPECT_TRUE(input->Events().empty());
    EXPECT_TRUE(clock.dues.empty());
    EXPECT_EQ(playback.g_MacroPlaying, 0);
    EXPECT_FALSE(player.PlayPending());
}

TEST_F(PlayerTest, StepsAreDueByTheSumOfTheDelaysBefore) {
    const long t0 = clock.Elapsed();
    Play(Table(kLoopCount, 2, {{kUsageA, 1, 0, 0, 30}, {kUsageA, 2, 0, 0, 70}}));
    const std::vector<long> expected{30, 100, 130, 200};
    ASSERT_EQ(clock.dues.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(clock.dues[i] - t0, expected[i]);
}

TEST_F(PlayerTest, KeysAndButtonsStillHeldAreReleasedInCodeOrder) {
    // Left button, then A pressed and never released by the macro.
    Play(Table(kLoopCount, 1, {{241, 1, 0, 0, 1}, {kUsageA, 1, 0, 0, 1}}));
    const auto events = input->Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].mouse.flags, win::MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(events[1].key, (win::SyntheticKey{kVkA, 0x1E, 0}));
    // A (0x41) before the left button (0xF0).
    EXPECT_EQ(events[2].key, (win::SyntheticKey{kVkA, 0x1E, win::KEYEVENTF_KEYUP}));
    EXPECT_FALSE(events[3].isKey);
    EXPECT_EQ(events[3].mouse.flags, win::MOUSEEVENTF_LEFTUP);
}

TEST_F(PlayerTest, RandomDelayIsCappedAndNeverAddedToAMove) {
    dir.Write("res/Set.ini", "[Macro]\r\nUseRandomDelay=1\r\nMinRandomDelay=25\r\nMaxRandomDelay=100\r\n");
    const long t0 = clock.Elapsed();
    Play(Table(kLoopCount, 1,
               {{kUsageA, 1, 0, 0, 9990}, {246, 3, 4, 4, 9990}, {kUsageA, 2, 0, 0, 50}, {246, 5, 4, 4, 0}}));
    ASSERT_EQ(clock.dues.size(), 4u);
    EXPECT_EQ(clock.dues[0] - t0, 10000) << "9990 + at least 25, capped";
    EXPECT_EQ(clock.dues[1] - clock.dues[0], 9990) << "a move keeps its own delay";
    const long release = clock.dues[2] - clock.dues[1];
    EXPECT_GE(release, 75);
    EXPECT_LE(release, 150);
    EXPECT_EQ(clock.dues[3], clock.dues[2]);
}

TEST_F(PlayerTest, RandomDelaySettingsAreTakenUpWhenTheFileChanges) {
    dir.Write("res/Set.ini", "[Macro]\r\nUseRandomDelay=0\r\n");
    Play(Table(kLoopCount, 1, {{kUsageA, 1, 0, 0, 10}}));
    ASSERT_TRUE(WriteRandomDelayBounds({500, 500}));
    ASSERT_TRUE(WriteRandomDelaySwitch(true));
    Play(Table(kLoopCount, 1, {{kUsageA, 2, 0, 0, 10}}));
    ASSERT_EQ(clock.dues.size(), 2u);
    EXPECT_EQ(clock.dues[1] - clock.dues[0], 510);
}

// ---- device-side playback ----

class DevicePlayerTest : public PlayerTest {
protected:
    DevicePlayerTest() {
        id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1040, L"Demo Mouse"));
        g_hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
        onDevice = true;
    }
    ~DevicePlayerTest() override {
        hid::CloseHandle(g_hDevWr);
        g_hDevWr = hid::kInvalidHandle;
    }
    std::vector<Report> Reports() { return sim->Registers(id).DirectCommands(); }

    testsupport::RegisterSim sim;
    hid::sim::DeviceId id = 0;
};

TEST_F(DevicePlayerTest, EndReleasesButtonsThenKeysTenMillisecondsApart) {
    // The clock time at which each report went out.
    std::vector<long> sentAt;
    auto note = [&] {
        while (sentAt.size() < Reports().size())
            sentAt.push_back(clock.Elapsed());
    };
    clock.onPause = note;
    clock.onWait = [&](int) { note(); };
    Play(Table(kLoopCount, 1, {{kUsageA, 1, 0, 0, 7}, {kUsageB, 1, 0, 0, 7}, {241, 1, 0, 0, 7}}));
    note();
    const std::vector<Report> reports = Reports();
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports[0], (Report{7, 0x15, kUsageA, 0, 0, 0, 0, 0}));
    EXPECT_EQ(reports[1], (Report{7, 0x15, kUsageA, kUsageB, 0, 0, 0, 0}));
    // A buttons report keeps the other bytes of the one before: byte 3,
    // B's slot in the keys report, is the button byte.
    EXPECT_EQ(reports[2], (Report{7, 0x16, kUsageA, 0xFE, 0, 0, 0, 0})) << "left pressed: bit 0 clear";
    EXPECT_EQ(reports[3], (Report{7, 0x16, kUsageA, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(reports[4], (Report{7, 0x15, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(sentAt.size(), 5u);
    EXPECT_EQ(sentAt[3] - sentAt[2], 7 + 10) << "the last step's delay, then 10 ms";
    EXPECT_EQ(sentAt[4] - sentAt[3], 10);
    EXPECT_TRUE(input->Events().empty()) << "no synthetic events for a device that plays itself";
}

TEST_F(DevicePlayerTest, NoDeviceSelectedSendsNothingButKeepsTheDelays) {
    hid::CloseHandle(g_hDevWr);
    g_hDevWr = hid::kInvalidHandle;
    Play(Table(kLoopCount, 1, {{kUsageA, 1, 0, 0, 40}, {kUsageA, 2, 0, 0, 60}}));
    EXPECT_TRUE(Reports().empty());
    ASSERT_EQ(clock.dues.size(), 2u);
    EXPECT_EQ(clock.dues[1] - clock.dues[0], 60);
    EXPECT_EQ(clock.pauses.size(), 2u);
}

struct DeviceStep {
    int code, state, x, y;
    Report after; // the report the step sends
};

TEST_F(DevicePlayerTest, KeySlotsButtonsAndMoves) {
    MouseApply4th model{testsupport::CurrentProfile()};
    const DeviceStep steps[] = {
        {4, 1, 0, 0, {7, 0x15, 4, 0, 0, 0, 0, 0}},
        {5, 1, 0, 0, {7, 0x15, 4, 5, 0, 0, 0, 0}},
        {4, 1, 0, 0, {7, 0x15, 4, 5, 0, 0, 0, 0}}, // held already
        {6, 1, 0, 0, {7, 0x15, 4, 5, 6, 0, 0, 0}},
        {7, 1, 0, 0, {7, 0x15, 4, 5, 6, 7, 0, 0}},
        {8, 1, 0, 0, {7, 0x15, 4, 5, 6, 7, 8, 0}},
        {9, 1, 0, 0, {7, 0x15, 4, 5, 6, 7, 8, 9}},
        {10, 1, 0, 0, {7, 0x15, 4, 5, 6, 7, 8, 9}}, // a seventh key is dropped
        {11, 2, 0, 0, {7, 0x15, 4, 5, 6, 7, 8, 9}}, // not held: nothing changes
        {5, 2, 0, 0, {7, 0x15, 4, 6, 7, 8, 9, 0}},  // the later keys move down
        // The button byte starts at 0xFF: only the pressed buttons' bits
        // are clear, bits 3..7 always stay set.
        {243, 1, 0, 0, {7, 0x16, 4, 0xFD, 7, 8, 9, 0}},
        {242, 1, 0, 0, {7, 0x16, 4, 0xF9, 7, 8, 9, 0}},
        {243, 2, 0, 0, {7, 0x16, 4, 0xFB, 7, 8, 9, 0}},
        {244, 1, 0, 0, {7, 0x16, 4, 0xFB, 7, 8, 9, 0}}, // no such button
        {241, 1, 0, 0, {7, 0x16, 4, 0xFA, 7, 8, 9, 0}},
        {242, 2, 0, 0, {7, 0x16, 4, 0xFE, 7, 8, 9, 0}},
        {241, 2, 0, 0, {7, 0x16, 4, 0xFF, 7, 8, 9, 0}},
        {246, 3, 0x10, 0x20, {7, 0x0B, 0xFF, 0xF0, 0x00, 0x20, 0, 0}},
        {246, 4, 0x10, 0x20, {7, 0x0B, 0xFF, 0xF0, 0xFF, 0xE0, 0, 0}},
        {246, 5, 0x10, 0x20, {7, 0x0B, 0x00, 0x10, 0x00, 0x20, 0, 0}},
        {246, 6, 0x10, 0x20, {7, 0x0B, 0x00, 0x10, 0xFF, 0xE0, 0, 0}},
        {246, 9, 0x10, 0x20, {7, 0x0B, 0, 0, 0, 0, 0, 0}},
        // Beyond the signed 16-bit range: clamped.
        {246, 5, 40000, 65535, {7, 0x0B, 0x7F, 0xFF, 0x7F, 0xFF, 0, 0}},
        {246, 4, 40000, 65535, {7, 0x0B, 0x80, 0x00, 0x80, 0x00, 0, 0}},
    };
    for (const DeviceStep& s : steps) {
        model.SendDeviceInput(s.code, s.state, s.x, s.y, 0, 0);
        ASSERT_FALSE(Reports().empty());
        EXPECT_EQ(Reports().back(), s.after) << s.code << "/" << s.state;
    }
    EXPECT_EQ(Reports().size(), std::size(steps));
    // The vertical step is added while it is enabled.
    model.SendDeviceInput(246, 5, 1, 2, 3, 1);
    EXPECT_EQ(Reports().back(), (Report{7, 0x0B, 0, 1, 0, 5, 0, 0}));
}

// ---- the player's own thread ----

// Counts key presses and lets a test wait for a number of them.
class CountingInput : public win::SyntheticInputService {
public:
    void Key(const win::SyntheticKey& key) override {
        win::TrackSyntheticKey(key);
        if (key.flags & win::KEYEVENTF_KEYUP)
            return;
        std::lock_guard lock(m_mutex);
        ++m_presses;
        m_changed.notify_all();
    }
    void Mouse(const win::SyntheticMouse& mouse) override { win::TrackSyntheticMouse(mouse); }
    int Presses() {
        std::lock_guard lock(m_mutex);
        return m_presses;
    }
    bool WaitFor(int presses) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_presses >= presses; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_presses = 0;
};

// The player on its own thread with the monotonic clock.
class SoftwareMacroPlayerThread : public ::testing::Test {
protected:
    SoftwareMacroPlayerThread() { win::SetSyntheticInputService(input); }
    ~SoftwareMacroPlayerThread() override { win::SetSyntheticInputService(nullptr); }

    testsupport::ScopedTempDir dir{true};
    std::shared_ptr<CountingInput> input = std::make_shared<CountingInput>();
    SteadyPlaybackClock clock;
    MacroPlayback playback;
};

TEST_F(SoftwareMacroPlayerThread, AStartAfterABurstOfStartsAndStopsIsPlayed) {
    // Loop mode 3: each start plays one pass.
    playback.Load(Table(3, 0, {{kUsageA, 1, 0, 0, 0}, {kUsageA, 2, 0, 0, 1}}));
    SoftwareMacroPlayer player(testsupport::CurrentProfile(), playback, clock, nullptr);
    ASSERT_TRUE(player.Start());
    for (int round = 0; round < 20; ++round) {
        std::thread starter([&] {
            for (int i = 0; i < 200; ++i)
                playback.Press();
        });
        std::thread stopper([&] {
            for (int i = 0; i < 200; ++i)
                playback.StopAll();
        });
        starter.join();
        stopper.join();
        // Whatever the burst left, the start made after it plays.
        const int before = input->Presses();
        playback.Press();
        ASSERT_TRUE(input->WaitFor(before + 1)) << "round " << round;
    }
    player.Stop();
    EXPECT_EQ(playback.g_MacroPlaying, 0);
}

TEST_F(SoftwareMacroPlayerThread, StopEndsAPlaybackAndReleasesWhatItHolds) {
    // Held key, then a delay far longer than the test.
    playback.Load(Table(kLoopCount, 1, {{kUsageA, 1, 0, 0, 10000}, {kUsageA, 2, 0, 0, 0}}));
    {
        SoftwareMacroPlayer player(testsupport::CurrentProfile(), playback, clock, nullptr);
        ASSERT_TRUE(player.Start());
        playback.Press();
        ASSERT_TRUE(input->WaitFor(1));
    } // the player ends with its owner
    EXPECT_EQ(win::GetAsyncKeyState(kVkA) & 0x8000, 0);
}

} // namespace
