// A sound server of the test's own: a pulseaudio with a null sink "test"
// as the default output, on a socket in a private folder, and a tone played
// to it. Where the pulseaudio program is not installed, Running() is false
// (the test skips).
//
//   testsupport::PrivateSoundServer server;
//   if (!server.Running()) GTEST_SKIP() << "no pulseaudio";
//   setenv("PULSE_SERVER", server.Address().c_str(), 1); // or a program's environment
//   testsupport::Tone tone(server.Address(), 0.5f);       // plays until it ends
//   ... wait for tone.Playing() ...
#pragma once

#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "support/ScopedTempDir.h"

namespace testsupport {

// The program of that name in PATH ("" when there is none).
inline std::string FindProgram(const char* name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (std::filesystem::exists(candidate))
            return candidate.string();
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

class PrivateSoundServer {
public:
    PrivateSoundServer() {
        const std::string program = FindProgram("pulseaudio");
        if (program.empty())
            return;
        const std::filesystem::path runtime = dir_.path() / "runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        socket_ = (runtime / "native").string();
        const std::string home = "HOME=" + dir_.path().string();
        const std::string runtimeVariable = "XDG_RUNTIME_DIR=" + runtime.string();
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
        std::vector<std::string> env{home, runtimeVariable, "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid_ = 0;
    }
    ~PrivateSoundServer() { Stop(); }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool Running() const { return pid_ > 0; }
    // The value of PULSE_SERVER that reaches it.
    std::string Address() const { return "unix:" + socket_; }
    void Stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL); // the server dies, it does not say goodbye
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    ScopedTempDir dir_;
    std::string socket_;
    pid_t pid_ = 0;
};

// Plays a 440 Hz tone of the amplitude to the server's default output until
// it ends.
class Tone {
public:
    Tone(const std::string& server, float amplitude) {
        thread_ = std::thread([this, server, amplitude] {
            const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 1};
            int error = 0;
            pa_simple* s = nullptr;
            // A server started a moment ago may not listen yet.
            while (!stop_ && !(s = pa_simple_new(server.c_str(), "test", PA_STREAM_PLAYBACK, nullptr, "tone",
                                                 &spec, nullptr, nullptr, &error)))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!s)
                return;
            playing_ = true;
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
    Tone(const Tone&) = delete;
    Tone& operator=(const Tone&) = delete;

    // Whether the server took the tone's stream.
    bool Playing() const { return playing_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> playing_{false};
    std::thread thread_;
};

} // namespace testsupport
