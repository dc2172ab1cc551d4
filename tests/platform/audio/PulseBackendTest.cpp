// The PulseAudio backend. With no server at all there is no default output
// and no meter, with a reason. Against a private server (a
// pulseaudio of the test's own with a null sink as the default output): the
// meter reads silence, then the peak of a tone played to the default
// output, and reports its source gone when the server ends; it takes what
// the server sends when it is read, on no thread of its own.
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

// The threads of this process.
int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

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

// The server sends the level fifty times a second: a meter that woke a
// thread of its own for each would cost more than the readings it serves.
// What the server sent waits for the next reading, which takes the
// loudest of it.
TEST_F(PulseBackendTest, TheMeterTakesTheLevelWhenItIsReadOnNoThreadOfItsOwn) {
    testsupport::PrivateSoundServer server;
    if (!server.Running())
        GTEST_SKIP() << "the pulseaudio program is not installed";
    ScopedServerAddress address(server.Address());
    ASSERT_TRUE(WaitFor([] { return audio::HasDefaultOutput(); })) << "the private server did not start";
    testsupport::Tone tone(server.Address(), 0.5f);
    ASSERT_TRUE(WaitFor([&] { return tone.Playing(); }));

    const int threads = ThreadCount();
    std::string error;
    auto meter = audio::OpenDefaultOutputMeter(&error);
    ASSERT_TRUE(meter) << error;
    EXPECT_EQ(ThreadCount(), threads) << "the meter started a thread";
    // Nothing is read meanwhile: the tone's level waits for the reading.
    float loudest = 0;
    ASSERT_TRUE(WaitFor([&] {
        loudest = std::max(loudest, meter->ReadPeak().value_or(0.0f));
        return loudest > 0.45f;
    })) << "loudest reading "
        << loudest;
    std::this_thread::sleep_for(300ms);
    const auto waited = meter->ReadPeak();
    ASSERT_TRUE(waited);
    EXPECT_GT(*waited, 0.45f) << "what came while nobody read is in the next reading";
    EXPECT_EQ(ThreadCount(), threads) << "the meter started a thread";
}

} // namespace
