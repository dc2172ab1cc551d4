// A sound server in the process, for tests and benchmarks: what "plays" is
// handed in as samples (-1..1), either one block per reading or as a signal
// that plays for as long as the meter is read. The server can be made to
// not answer, or to end while meters are open.
//
//   auto sim = std::make_shared<audio::sim::SimAudio>();
//   auto previous = audio::SetBackend(audio::sim::MakeBackend(sim));
//   sim->Play(std::vector<float>(4800, 0.5f)); // the next reading: 0.5
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/Audio.h"

namespace audio::sim {

class SimAudio {
public:
    static constexpr int kSampleRate = 48000;
    // Sample n of an endless signal.
    using Signal = std::function<float(std::uint64_t n)>;

    // False: no server answers (no default output, meters cannot open) and
    // open meters report their source gone.
    void SetServerRunning(bool running);
    bool ServerRunning() const;
    // One block of samples for one reading, in the order given; a reading
    // with no block waiting takes the signal.
    void Play(std::vector<float> block);
    // The signal played when no block waits: a reading takes the samples of
    // the time since the previous reading (at most one second of them).
    // Empty: silence.
    void SetSignal(Signal signal);
    std::size_t BlocksWaiting() const;
    // Readings taken so far by all meters.
    std::uint64_t Readings() const;
    // Waits until that many readings were taken; false when the limit passed.
    bool WaitForReadings(std::uint64_t count, std::chrono::milliseconds limit);

    // What a meter does for one reading (the time since its previous one).
    std::optional<float> Read(std::chrono::steady_clock::duration elapsed);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_read;
    bool m_running = true;
    std::deque<std::vector<float>> m_blocks;
    Signal m_signal;
    std::uint64_t m_signalPosition = 0; // next sample of the signal
    std::uint64_t m_readings = 0;
};

std::shared_ptr<Backend> MakeBackend(std::shared_ptr<SimAudio> sim);

} // namespace audio::sim
