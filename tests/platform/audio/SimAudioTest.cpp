// The sim sound server: blocks give their peaks to readings in order, a
// signal plays for the time between readings, and a server that stops
// answering means no default output and meters whose source is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "support/ScopedSimAudio.h"

namespace {

using namespace std::chrono_literals;

TEST(SimAudio, BlocksGiveTheirPeaksInOrderThenSilence) {
    testsupport::ScopedSimAudio sim;
    std::string error;
    auto meter = audio::OpenDefaultOutputMeter(&error);
    ASSERT_TRUE(meter) << error;
    struct Case {
        std::vector<float> block;
        float peak;
    };
    const Case cases[] = {
        {{0.1f, -0.5f, 0.25f}, 0.5f},  // the largest absolute value
        {{}, 0.0f},                    // an empty block is silence
        {{2.0f, -0.1f}, 1.0f},         // beyond full scale counts as full scale
        {{NAN, 0.3f, INFINITY}, 0.3f}, // samples that are no numbers are skipped
    };
    for (const Case& c : cases)
        sim->Play(c.block);
    for (const Case& c : cases) {
        const auto peak = meter->ReadPeak();
        ASSERT_TRUE(peak);
        EXPECT_FLOAT_EQ(*peak, c.peak);
    }
    EXPECT_EQ(meter->ReadPeak(), 0.0f) << "nothing waiting, no signal: silence";
    EXPECT_EQ(sim->Readings(), 5u);
}

TEST(SimAudio, ASignalPlaysForTheTimeBetweenReadings) {
    testsupport::ScopedSimAudio sim;
    // A sine of amplitude 0.75 at 1 kHz: every 20 ms holds whole periods.
    sim->SetSignal([](std::uint64_t n) {
        return 0.75f * static_cast<float>(
                           std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(n) / 48000.0));
    });
    auto meter = audio::OpenDefaultOutputMeter(nullptr);
    ASSERT_TRUE(meter);
    std::this_thread::sleep_for(20ms); // lets some of the signal play
    const auto peak = meter->ReadPeak();
    ASSERT_TRUE(peak);
    EXPECT_NEAR(*peak, 0.75f, 0.01f);
    sim->Play({0.2f});
    EXPECT_EQ(meter->ReadPeak(), 0.2f) << "a block waiting goes before the signal";
}

TEST(SimAudio, AServerThatDoesNotAnswerHasNoOutputAndEndsOpenMeters) {
    testsupport::ScopedSimAudio sim;
    auto meter = audio::OpenDefaultOutputMeter(nullptr);
    ASSERT_TRUE(meter);
    EXPECT_TRUE(audio::HasDefaultOutput());
    sim->SetServerRunning(false);
    EXPECT_FALSE(audio::HasDefaultOutput());
    EXPECT_FALSE(meter->ReadPeak()) << "the source is gone";
    std::string error;
    EXPECT_FALSE(audio::OpenDefaultOutputMeter(&error));
    EXPECT_NE(error.find("no sound server"), std::string::npos) << error;
}

} // namespace
