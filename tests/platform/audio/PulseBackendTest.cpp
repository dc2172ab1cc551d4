// The PulseAudio backend. With no server at all there is no default output
// and no meter, with a reason. Against a private server (a
// pulseaudio of the test's own with a null sink as the default output): the
// meter reads silence, then the peak of a tone played to the default
// output, and reports its source gone when the server ends.
#include <gtest/gtest.h>

#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/pulse/PulseBackend.h"
#include "support/ScopedTempDir.h"

extern char** environ;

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

std::string FindProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (fs::exists(candidate))
            return candidate.string();
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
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

// A pulseaudio of this test: a null sink "test" (the default output) and
// a socket in a folder of its own.
class PrivateServer {
public:
    PrivateServer() : dir_(true) {
        const std::string program = FindProgram("pulseaudio");
        if (program.empty())
            return;
        fs::create_directories(dir_.path() / "runtime");
        fs::permissions(dir_.path() / "runtime", fs::perms::owner_all);
        socket_ = (dir_.path() / "runtime" / "native").string();
        const std::string home = "HOME=" + dir_.path().string();
        const std::string runtime = "XDG_RUNTIME_DIR=" + (dir_.path() / "runtime").string();
        const std::string protocol = "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1";
        std::vector<std::string> args{program,
                                      "-n",
                                      "--daemonize=no",
                                      "--exit-idle-time=-1",
                                      "--use-pid-file=no",
                                      "--disable-shm=yes",
                                      "--log-level=error",
                                      "-L",
                                      "module-null-sink sink_name=test",
                                      "-L",
                                      protocol};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env{home, runtime, "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid_ = 0;
    }
    ~PrivateServer() { Stop(); }

    bool Running() const { return pid_ > 0; }
    std::string Address() const { return "unix:" + socket_; }
    void Stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL); // the server dies, it does not say goodbye
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    testsupport::ScopedTempDir dir_;
    std::string socket_;
    pid_t pid_ = 0;
};

// Plays a 440 Hz tone of the amplitude to the default output until stopped.
class Tone {
public:
    Tone(const std::string& server, float amplitude) {
        thread_ = std::thread([this, server, amplitude] {
            const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 1};
            int error = 0;
            pa_simple* s = pa_simple_new(server.c_str(), "test", PA_STREAM_PLAYBACK, nullptr, "tone", &spec,
                                         nullptr, nullptr, &error);
            if (!s)
                return;
            std::vector<float> chunk(4800);
            std::uint64_t n = 0;
            while (!stop_) {
                for (float& v : chunk)
                    v = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 *
                                                                static_cast<double>(n++) / 48000.0));
                if (pa_simple_write(s, chunk.data(), chunk.size() * sizeof(float), &error) < 0)
                    break;
            }
            pa_simple_free(s);
        });
    }
    ~Tone() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(PulseBackendTest, TheMeterFollowsTheDefaultOutputUntilTheServerEnds) {
    PrivateServer server;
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
        Tone tone(server.Address(), 0.5f);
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
