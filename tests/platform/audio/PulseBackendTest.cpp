// The PulseAudio backend. With no server at all there is no default output
// and no meter, with a reason. Against a private server (a
// pulseaudio of the test's own with a null sink as the default output): the
// meter reads silence, then the peak of a tone played to the default
// output, and reports its source gone when the server ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/pulse/PulseBackend.h"
#include "support/PrivateSoundServer.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// PULSE_SERVER for one test.
class ScopedServerAddress {
public:
    explicit ScopedServerAddress(const std::string& address) {
        if (const char* old = std::getenv("PULSE_SERVER"))
            previous_ = old;
        setenv("PULSE_SERVER", address.c_str(), 1);
    }
    ~ScopedServerAddress() {
        if (previous_.empty())
            unsetenv("PULSE_SERVER");
        else
            setenv("PULSE_SERVER", previous_.c_str(), 1);
    }

private:
    std::string previous_;
};

class PulseBackendTest : public ::testing::Test {
protected:
    void SetUp() override { previous = audio::SetBackend(audio::pulse::MakeBackend()); }
    void TearDown() override { audio::SetBackend(std::move(previous)); }
    std::shared_ptr<audio::Backend> previous;
};

TEST_F(PulseBackendTest, NoServerMeansNoOutputAndNoMeter) {
    testsupport::ScopedTempDir dir;
    ScopedServerAddress address("unix:" + (dir.path() / "no-server").string());
    EXPECT_FALSE(audio::HasDefaultOutput());
    std::string error;
    EXPECT_FALSE(audio::OpenDefaultOutputMeter(&error));
    EXPECT_NE(error.find("no sound server"), std::string::npos) << error;
}

TEST_F(PulseBackendTest, TheMeterFollowsTheDefaultOutputUntilTheServerEnds) {
    testsupport::PrivateSoundServer server;
    if (!server.Running())
        GTEST_SKIP() << "the pulseaudio program is not installed";
    ScopedServerAddress address(server.Address());
    ASSERT_TRUE(WaitFor([] { return audio::HasDefaultOutput(); })) << "the private server did not start";

    std::string error;
    auto meter = audio::OpenDefaultOutputMeter(&error);
    ASSERT_TRUE(meter) << error;
    std::this_thread::sleep_for(200ms);
    const auto quiet = meter->ReadPeak();
    ASSERT_TRUE(quiet);
    EXPECT_EQ(*quiet, 0.0f) << "nothing plays";

    float loudest = 0;
    {
        testsupport::Tone tone(server.Address(), 0.5f);
        ASSERT_TRUE(WaitFor([&] {
            const auto peak = meter->ReadPeak();
            loudest = std::max(loudest, peak.value_or(0.0f));
            return loudest > 0.45f;
        })) << "loudest reading "
            << loudest;
    }
    EXPECT_LT(loudest, 0.55f) << "the tone's amplitude, not more";

    server.Stop();
    EXPECT_TRUE(WaitFor([&] { return !meter->ReadPeak(); })) << "the meter did not notice the server end";
}

} // namespace
