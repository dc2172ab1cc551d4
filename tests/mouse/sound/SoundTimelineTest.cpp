// The engine's timeline on a manual clock, with a sim audio source whose
// readings are given one by one and a sim mouse: every report of sound
// modes 2, 3 and 4 at its due millisecond, a stop in the middle of a run,
// the mode 2 bar that a new start finds where the stop left it, the restore
// with its pause, and the spectrum frames with the readings they were
// computed from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ManualSoundClock.h"
#include "device/FindDev.h"
#include "mouse/sound/SoundWave.h"
#include "mouse/sound/Spectrum.h"
#include "support/PumpUntil.h"
#include "support/RegisterSim.h"
#include "support/ScopedSimAudio.h"

namespace {

using hid::sim::ToHex;
using Lines = std::vector<std::string>;

// A history of twenty readings of 13 % and silence before them: level 4,
// and more readings of 13 % keep it there.
PeakHistory Steady13() {
    PeakHistory history{};
    for (int i = 0; i < 20; ++i)
        history[static_cast<std::size_t>(i)] = 13;
    return history;
}

std::vector<SpectrumFrame> g_Frames;
void CollectFrame(DuiLib::CPaintManagerUI*, const SpectrumFrame& frame) {
    g_Frames.push_back(frame);
}

struct TimelineCase {
    const char* what;
    int mode;
    PeakHistory history;
    std::vector<int> readings; // percent, one per reading; silence after them
    long stopAt;
    bool restore;      // stop with SendLightSettings (else Stop)
    long restartUntil; // 0: no new start; else start again and stop there
    Lines timeline;    // "ms: report"
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const TimelineCase& c, std::ostream* os) {
    *os << c.what;
}

class SoundTimelineTest : public ::testing::TestWithParam<TimelineCase> {
protected:
    SoundTimelineTest() {
        id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX1"));
        g_hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
        SoundWaveSettings page;
        page.ledCount = 6;
        page.curDpiLevel = 1;
        page.dpiColours[1] = {1, 2, 3};
        page.lightMask = 0x15;
        page.ledMode = 3;
        page.speed = 2;
        page.direction = 1;
        page.brightness = 4;
        page.symmetry = 1;
        engine.SetLightSettings(page);
        clock.onQuiet = [this](long now) { Stamp(now); };
    }
    ~SoundTimelineTest() override {
        SetSpectrumPresenter(nullptr);
        hid::CloseHandle(g_hDevWr.load());
        g_hDevWr = hid::kInvalidHandle;
    }

    // Every report not stamped yet went out at `now`.
    void Stamp(long now) {
        const auto reports = sim->SetReports(id);
        for (std::size_t i = timeline.size(); i < reports.size(); ++i)
            timeline.push_back(std::to_string(now) + ": " + ToHex(reports[i].bytes));
    }

    testsupport::RegisterSim sim;
    testsupport::ScopedSimAudio audio;
    hid::sim::DeviceId id = 0;
    ManualSoundClock clock;
    SoundWave engine{clock};
    Lines timeline;
};

TEST_P(SoundTimelineTest, EveryReportAtItsDueMillisecond) {
    const TimelineCase& c = GetParam();
    for (int percent : c.readings)
        audio->Play(std::vector<float>(48, static_cast<float>(percent) / 100.0f));
    g_Frames.clear();
    SetSpectrumPresenter(&CollectFrame);
    int paintManager = 0; // the presenter here never looks at it
    engine.SetPaintManager(reinterpret_cast<DuiLib::CPaintManagerUI*>(&paintManager));
    engine.SetSoundMode(c.mode);

    SoundWaveState state;
    state.history = c.history;
    ASSERT_TRUE(engine.Start(state));
    ASSERT_TRUE(clock.RunUntil(c.stopAt));
    if (c.restore)
        engine.SendLightSettings();
    else
        engine.Stop();
    Stamp(clock.Elapsed());

    // The spectrum of every 100 ms of the run reached the UI thread, each
    // from the history of the readings its frame names.
    const std::size_t frames = static_cast<std::size_t>(c.stopAt / 100 + 1);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return g_Frames.size() >= frames; }));
    SpectrumCalculator calculator;
    for (std::size_t k = 0; k < frames; ++k) {
        const SpectrumFrame& frame = g_Frames[k];
        // The frame of time 100 k is computed with the reading of that time
        // or just before it.
        EXPECT_TRUE(frame.reads == k || frame.reads == k + 1) << k << ": " << frame.reads;
        PeakHistory history = c.history;
        for (std::uint64_t r = 0; r < frame.reads; ++r)
            PushPeak(history, r < c.readings.size() ? static_cast<float>(c.readings[r]) / 100.0f : 0.0f);
        const SpectrumValues expected = calculator.Compute(history);
        ASSERT_EQ(frame.values.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(frame.values[i], expected[i], 1e-3f * (1.0f + std::fabs(expected[i])))
                << k << "/" << i;
    }

    if (c.restartUntil > 0) {
        ASSERT_TRUE(engine.Start());
        ASSERT_TRUE(clock.RunUntil(c.restartUntil));
        engine.Stop();
        Stamp(clock.Elapsed());
    }
    EXPECT_EQ(timeline, c.timeline);
}

// A reading that leaves the history as it was changes no bar: the UI thread
// gets no frame for it. From a silent history, silence brings the first
// frame of the run only; a sound brings one with each reading until the
// history holds it alone (a steady sound), and silence one with each
// reading again until the history is silent.
TEST_F(SoundTimelineTest, OnlyAReadingThatChangesTheHistoryReachesTheUiThread) {
    for (int i = 0; i < 5; ++i)
        audio->Play(std::vector<float>(48, 0.0f));
    // A full history of 30 %: the readings of it stand in a steady sound's place.
    for (int i = 0; i < kPeakHistory + 5; ++i)
        audio->Play(std::vector<float>(48, 0.3f));
    g_Frames.clear();
    SetSpectrumPresenter(&CollectFrame);
    int paintManager = 0; // the presenter here never looks at it
    engine.SetPaintManager(reinterpret_cast<DuiLib::CPaintManagerUI*>(&paintManager));
    engine.SetSoundMode(4);
    ASSERT_TRUE(engine.Start(SoundWaveState{}));
    // Readings 1..5 silence, 6..116 the sound (the history holds it alone
    // from reading 110 on: a reading stands in its first two entries), then
    // silence again.
    ASSERT_TRUE(clock.RunUntil(13000));
    engine.Stop();

    std::vector<std::uint64_t> reads;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !g_Frames.empty() && g_Frames.back().reads >= 131; }))
        << g_Frames.size() << " frames";
    for (const SpectrumFrame& frame : g_Frames)
        reads.push_back(frame.reads);
    std::vector<std::uint64_t> expected{1};
    for (std::uint64_t r = 6; r <= 110; ++r)
        expected.push_back(r);
    for (std::uint64_t r = 117; r <= 131; ++r)
        expected.push_back(r);
    EXPECT_EQ(reads, expected);
}

// Mode 2 bar command with LED value n, and the stop command.
std::string Bar(long at, int n) {
    static const char* const kHex = "0123456789ABCDEF";
    return std::to_string(at) + ": 07 13 FF E1 1" + kHex[n] + " 00 03 FF";
}
std::string At(long at, const char* report) {
    return std::to_string(at) + ": " + report;
}
constexpr const char* kBarStop = "07 13 FF 11 1B 03 83 FF";

INSTANTIATE_TEST_SUITE_P(
    Modes, SoundTimelineTest,
    ::testing::Values(
        // Mode 2 at level 4 of 6 LEDs. The first tick finds the bar at 0: it
        // rises at once, 87/4 ms apart after a first pause of 87/4. Each
        // later tick lets it fall from 4 (392/3 ms apart) and rise again; a
        // tick that comes during a run is taken when the run ends. The stop
        // at 800 cuts the fall; the new start finds the bar at 4 and lets
        // it fall first.
        TimelineCase{"mode 2: rise, fall, stop in the fall, a new start falls from 4",
                     2,
                     Steady13(),
                     std::vector<int>(40, 13),
                     800,
                     false,
                     1600,
                     {Bar(42, 0), Bar(63, 1), Bar(84, 2), Bar(105, 3), Bar(480, 4), Bar(610, 3), Bar(740, 2),
                      At(800, kBarStop), Bar(800, 4), Bar(930, 3), Bar(1060, 2), Bar(1190, 1), Bar(1320, 0),
                      Bar(1492, 0), Bar(1513, 1), Bar(1534, 2), Bar(1555, 3), Bar(1555, 4),
                      At(1600, kBarStop)}},
        // Mode 3 at level 4: a beat of 480/5 ms, the DPI level's colour
        // cycling green, blue, yellow, cyan after each bright half. The
        // stop at 700 cuts a beat; the restore sends the colour as the cycle
        // left it and the page's light settings, 100 ms, save and close.
        TimelineCase{"mode 3: beats, stop in a beat, restore",
                     3,
                     Steady13(),
                     std::vector<int>(40, 13),
                     700,
                     true,
                     0,
                     {At(0, "07 13 FF A2 06 00 03 FF"), At(96, "07 14 2F 00 00 00 00 00"),
                      At(96, "07 13 FF 52 06 00 83 EB"), At(192, "07 13 FF A2 06 00 03 FF"),
                      At(288, "07 14 20 0F 00 00 00 00"), At(288, "07 13 FF 52 06 00 83 EB"),
                      At(384, "07 13 FF A2 06 00 03 FF"), At(480, "07 14 2F F0 00 00 00 00"),
                      At(480, "07 13 FF 52 06 00 83 EB"), At(576, "07 13 FF A2 06 00 03 FF"),
                      At(672, "07 14 2F 0F 00 00 00 00"), At(672, "07 13 FF 52 06 00 83 EB"),
                      At(700, "07 14 2F 0F 00 00 00 00"), At(700, "07 13 95 B2 57 04 03 FF"),
                      At(800, "07 18 10 00 00 00 00 00"), At(800, "07 18 00 00 00 00 00 00")}},
        // Mode 4 from silence with full-scale readings: one look per tick
        // (every 480 ms) for the level of the readings up to then: silence
        // (one reading), 4 (five and ten readings), 7 (fifteen and twenty).
        TimelineCase{"mode 4: a look per tick as the level climbs, stop between ticks",
                     4,
                     PeakHistory{},
                     std::vector<int>(20, 100),
                     2000,
                     false,
                     0,
                     {At(0, "07 13 FF C0 46 03 03 FF"), At(480, "07 13 FF 02 06 01 83 FF"),
                      At(960, "07 13 FF 02 06 01 83 FF"), At(1440, "07 13 FF 05 06 01 83 FF"),
                      At(1920, "07 13 FF 05 06 01 83 FF")}}),
    [](const ::testing::TestParamInfo<TimelineCase>& info) {
        return "Mode" + std::to_string(info.param.mode);
    });

} // namespace
