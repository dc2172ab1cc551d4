// One step of the sender loop per sound mode, on a sim mouse: the commands
// in order with the pauses between them (recorded, not slept), the mode 2
// bar falling and rising to the level heard after the fall, its stop when
// the sender flag drops inside a run,
// the mode 3 beat with its colour cycle of four, and the mode 4 look per
// level.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "device/FindDev.h"
#include "mouse/sound/SoundSender.h"
#include "mouse/sound/SoundWave.h"
#include "support/RegisterSim.h"

namespace {

using hid::sim::ToHex;

// What a step is given and what the engine hears when it starts.
struct StepInputs {
    SenderInputs in;
    SoundReading heard;
};

// A mouse with its write handle selected; the engine is not started, the
// steps run on this thread.
class SoundSenderTest : public ::testing::Test {
protected:
    SoundSenderTest() {
        id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX1"));
        g_hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    }
    ~SoundSenderTest() override {
        hid::CloseHandle(g_hDevWr.load());
        g_hDevWr = hid::kInvalidHandle;
    }

    // Runs one step; the pause that is number `dropAt` (1 = the first)
    // reports the sender flag dropped, and during pause k the engine comes
    // to hear `heardFrom[k]`. Returns the reports and pauses in order:
    // "07 13 ..." or "pause N".
    std::vector<std::string> Step(SoundSender& sender, const StepInputs& step) {
        sim->ClearLog(id);
        heard = step.heard;
        std::vector<std::string> pauses;
        std::vector<std::size_t> pauseAfter; // reports sent before each pause
        pausesTaken = 0;
        current = [&](int ms) {
            pauseAfter.push_back(sim->SetReports(id).size());
            pauses.push_back("pause " + std::to_string(ms));
            ++pausesTaken;
            if (const auto now = heardFrom.find(pausesTaken); now != heardFrom.end())
                heard = now->second;
            return pausesTaken != dropAt;
        };
        sender.Step(step.in);
        current = nullptr;
        std::vector<std::string> out;
        const auto reports = sim->SetReports(id);
        std::size_t p = 0;
        for (std::size_t r = 0; r <= reports.size(); ++r) {
            while (p < pauses.size() && pauseAfter[p] == r)
                out.push_back(pauses[p++]);
            if (r < reports.size())
                out.push_back(ToHex(reports[r].bytes));
        }
        return out;
    }
    SoundSender MakeSender(int previousLevel = 0) {
        return SoundSender(
            engine, [this](int ms) { return current(ms); }, [this] { return heard; }, previousLevel);
    }

    testsupport::RegisterSim sim;
    hid::sim::DeviceId id = 0;
    SoundWave engine;
    std::function<bool(int)> current;
    SoundReading heard;
    std::map<int, SoundReading> heardFrom; // pause number -> what is heard from then on
    int pausesTaken = 0;
    int dropAt = 0; // none
};

StepInputs Inputs(int mode, int level, int ledCount = 5, bool tick = true, int newestPeak = 50) {
    StepInputs step;
    step.in.mode = mode;
    step.in.ledCount = ledCount;
    step.in.tick = tick;
    step.in.curDpiLevel = 1;
    step.heard.level = level;
    step.heard.newestPeak = newestPeak;
    return step;
}

using Lines = std::vector<std::string>;

TEST_F(SoundSenderTest, Mode4SendsTheLookOfTheLevelOnATick) {
    engine.SetSoundMode(4);
    SoundSender sender = MakeSender();
    struct Case {
        int level;
        const char* bytes;
    };
    const Case cases[] = {
        {0, "07 13 FF C0 45 03 03 FF"},  {1, "07 13 FF 00 05 02 83 FF"}, {2, "07 13 FF 01 05 02 83 FF"},
        {3, "07 13 FF 01 05 01 83 FF"},  {4, "07 13 FF 02 05 01 83 FF"}, {5, "07 13 FF 03 05 00 83 FF"},
        {6, "07 13 FF 04 05 00 83 FF"},  {7, "07 13 FF 05 05 01 83 FF"}, {9, "07 13 FF 05 05 01 83 FF"},
        {11, "07 13 FF 05 05 01 83 FF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Step(sender, Inputs(4, c.level)), Lines{c.bytes}) << "level " << c.level;
    EXPECT_EQ(Step(sender, Inputs(4, 11, 5, false)), Lines{}) << "no tick, nothing";
}

TEST_F(SoundSenderTest, Mode2BarRisesToTheLevelAndFallsFromThePreviousOne) {
    engine.SetSoundMode(2);
    SoundSender sender = MakeSender();
    // Rising to 3 of 8 LEDs: 87/3 ms, then each LED after a further 87/3.
    EXPECT_EQ(Step(sender, Inputs(2, 3, 8)),
              (Lines{"pause 29", "pause 29", "07 13 FF E1 10 00 03 FF", "pause 29", "07 13 FF E1 11 00 03 FF",
                     "pause 29", "07 13 FF E1 12 00 03 FF"}));
    EXPECT_EQ(sender.PreviousLevel(), 3);
    // Falling from 3 (LEDs 3..0, 392/2 ms after each); then level 0 is
    // quiet: dimmed and the bar at 0.
    EXPECT_EQ(Step(sender, Inputs(2, 0, 8)),
              (Lines{"07 13 FF E1 13 00 03 FF", "pause 196", "07 13 FF E1 12 00 03 FF", "pause 196",
                     "07 13 FF E1 11 00 03 FF", "pause 196", "07 13 FF E1 10 00 03 FF", "pause 196",
                     "pause 240", "07 13 FF 52 08 00 83 EB", "pause 240", "07 13 FF E1 10 00 03 FF"}));
    EXPECT_EQ(sender.PreviousLevel(), 0);
    EXPECT_EQ(Step(sender, Inputs(2, 5, 8, false)), Lines{}) << "no tick, nothing";
}

TEST_F(SoundSenderTest, Mode2RisesToTheLevelHeardAfterTheFall) {
    // The bar stands at 3 of 8 LEDs and falls first (392/2 ms after each
    // LED); the level and the newest peak are read only then, so what the
    // engine comes to hear during the fall is what the bar rises to.
    const Lines fall{"07 13 FF E1 13 00 03 FF", "pause 196", "07 13 FF E1 12 00 03 FF", "pause 196",
                     "07 13 FF E1 11 00 03 FF", "pause 196", "07 13 FF E1 10 00 03 FF", "pause 196"};
    struct Case {
        const char* what;
        int heardAtPause;
        SoundReading later;
        Lines rise;
        int previous;
    };
    const Case cases[] = {
        {"louder during the fall: up to 5",
         2,
         {5, 50},
         {"pause 17", "pause 17", "07 13 FF E1 10 00 03 FF", "pause 17", "07 13 FF E1 11 00 03 FF",
          "pause 17", "07 13 FF E1 12 00 03 FF", "pause 17", "07 13 FF E1 13 00 03 FF", "pause 17",
          "07 13 FF E1 14 00 03 FF"},
         5},
        {"silent at the end of the fall: dimmed",
         4,
         {0, 0},
         {"pause 240", "07 13 FF 52 08 00 83 EB", "pause 240", "07 13 FF E1 10 00 03 FF"},
         0},
        {"a newest peak of 1 heard with the level: the rise, then dimmed",
         1,
         {1, 1},
         {"pause 87", "pause 87", "07 13 FF E1 10 00 03 FF", "pause 240", "07 13 FF 52 08 00 83 EB",
          "pause 240", "07 13 FF E1 10 00 03 FF"},
         1},
        {"nothing changes: the level heard at the start",
         0,
         {2, 50},
         {"pause 43", "pause 43", "07 13 FF E1 10 00 03 FF", "pause 43", "07 13 FF E1 11 00 03 FF"},
         2},
    };
    engine.SetSoundMode(2);
    for (const Case& c : cases) {
        SoundSender sender = MakeSender(3);
        heardFrom.clear();
        if (c.heardAtPause > 0)
            heardFrom[c.heardAtPause] = c.later;
        Lines expected = fall;
        expected.insert(expected.end(), c.rise.begin(), c.rise.end());
        EXPECT_EQ(Step(sender, Inputs(2, 2, 8)), expected) << c.what;
        EXPECT_EQ(sender.PreviousLevel(), c.previous) << c.what;
    }
}

TEST_F(SoundSenderTest, Mode2BarAboveTheLedsLightsThemAllWithALongerRise) {
    engine.SetSoundMode(2);
    SoundSender sender = MakeSender();
    // Level 7 of 6 LEDs (7 >= 6 - 1): every bar command names the LED count;
    // above 6 the rise ends with one more pause. A newest peak of 1 dims.
    const Lines lines = Step(sender, Inputs(2, 7, 6, true, 1));
    Lines expected{"pause 12"};
    for (int i = 0; i < 7; ++i) {
        expected.push_back("pause 12");
        expected.push_back("07 13 FF E1 16 00 03 FF");
    }
    for (const char* tail :
         {"pause 12", "pause 240", "07 13 FF 52 06 00 83 EB", "pause 240", "07 13 FF E1 10 00 03 FF"})
        expected.push_back(tail);
    EXPECT_EQ(lines, expected);
}

TEST_F(SoundSenderTest, Mode2StopsTheBarWhenTheSenderFlagDropsInARun) {
    engine.SetSoundMode(2);
    struct Case {
        const char* what;
        int previous;
        int dropAt;
        Lines lines;
    };
    const Case cases[] = {
        {"in the fall",
         3,
         2,
         {"07 13 FF E1 13 00 03 FF", "pause 196", "07 13 FF E1 12 00 03 FF", "pause 196",
          "07 13 FF 11 1B 03 83 FF"}},
        {"before the rise", 0, 1, {"pause 43", "07 13 FF 11 1B 03 83 FF"}},
        {"in the rise", 0, 2, {"pause 43", "pause 43", "07 13 FF 11 1B 03 83 FF"}},
    };
    for (const Case& c : cases) {
        SoundSender sender = MakeSender();
        if (c.previous > 0) {
            dropAt = 0;
            Step(sender, Inputs(2, c.previous, 8));
        }
        dropAt = c.dropAt;
        EXPECT_EQ(Step(sender, Inputs(2, 2, 8)), c.lines) << c.what;
        EXPECT_EQ(sender.PreviousLevel(), c.previous) << c.what << ": the left run keeps the previous level";
    }
}

TEST_F(SoundSenderTest, Mode3BeatsAtThePaceOfTheLevelAndCyclesFourColours) {
    engine.SetSoundMode(3);
    SoundSender sender = MakeSender();
    // Level 2: on, 480/3 ms, the DPI level's next colour; off, 480/3 ms.
    // The colours of DPI level 1: green, blue, yellow, cyan, then again.
    const char* colours[] = {"07 14 2F 00 00 00 00 00", "07 14 20 0F 00 00 00 00", "07 14 2F F0 00 00 00 00",
                             "07 14 2F 0F 00 00 00 00", "07 14 2F 00 00 00 00 00"};
    for (const char* colour : colours) {
        EXPECT_EQ(Step(sender, Inputs(3, 2, 5, false)),
                  (Lines{"07 13 FF A2 05 00 03 FF", "pause 160", colour}));
        EXPECT_EQ(Step(sender, Inputs(3, 2, 5, false)), (Lines{"07 13 FF 52 05 00 83 EB", "pause 160"}));
    }
    EXPECT_EQ(engine.GetLightSettings().dpiColours[1], (ChannelValues{0, 15, 0}))
        << "the stored colour is replaced";
    // Level 0: two quiet commands 480 ms apart, the colour after the bright one.
    EXPECT_EQ(Step(sender, Inputs(3, 0, 5, false)), (Lines{"07 13 FF 52 05 03 83 FF", "pause 480"}));
    EXPECT_EQ(Step(sender, Inputs(3, 0, 5, false)),
              (Lines{"07 13 FF A2 05 04 03 FF", "pause 480", "07 14 20 0F 00 00 00 00"}));
}

TEST_F(SoundSenderTest, CycleColorOutsideMode3SetsCyanAndRefusesUnknownLevels) {
    engine.SetSoundMode(4);
    sim->ClearLog(id);
    EXPECT_TRUE(engine.CycleColor(5, true));
    EXPECT_FALSE(engine.CycleColor(6, true));
    EXPECT_FALSE(engine.CycleColor(-1, true));
    std::vector<std::string> sent;
    for (const auto& r : sim->SetReports(id))
        sent.push_back(ToHex(r.bytes));
    EXPECT_EQ(sent, Lines{"07 14 AF 0F 00 00 00 00"});
    EXPECT_EQ(engine.GetLightSettings().dpiColours[5], (ChannelValues{0, 15, 15}));
}

} // namespace
