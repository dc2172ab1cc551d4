/*
 * A sound server simulated in the process. SimBackend hands out SimMeter objects that share one
 * SimAudio. Each meter times the gap between its own readings and passes it to SimAudio::Read.
 * Under the mutex, Read takes the next queued block, or else that span of the signal, counts the
 * reading and wakes WaitForReadings. While the server is set not running, HasDefaultOutput is
 * false, opening fails and open meters read nullopt.
 */
#include "platform/audio/sim/SimAudio.h"

#include <algorithm>
#include <cmath>

namespace audio::sim {

namespace {

// The largest absolute sample, skipping NaN and infinities and capped at 1. An empty block gives
// 0, and {0.2, -0.7, NaN, 3} gives 1.
float PeakOf(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples)
        if (std::isfinite(s))
            peak = std::max(peak, std::fabs(s));
    return std::min(peak, 1.0f);
}

class SimMeter : public OutputMeter {
public:
    // The first reading measures from construction, so a meter read right after opening takes only
    // a few signal samples.
    explicit SimMeter(std::shared_ptr<SimAudio> sim)
        : m_sim(std::move(sim)), m_last(std::chrono::steady_clock::now()) {}

    // The gap is measured per meter, but every meter advances the one shared signal position by
    // its own gap.
    std::optional<float> ReadPeak() override {
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = now - m_last;
        m_last = now;
        return m_sim->Read(elapsed);
    }

private:
    std::shared_ptr<SimAudio> m_sim;
    std::chrono::steady_clock::time_point m_last;
};

class SimBackend : public Backend {
public:
    explicit SimBackend(std::shared_ptr<SimAudio> sim) : m_sim(std::move(sim)) {}
    const char* Name() const override { return "sim"; }
    bool HasDefaultOutput() override { return m_sim->ServerRunning(); }
    // The meter holds the SimAudio through the shared pointer, so it stays valid for as long as
    // the meter exists.
    std::unique_ptr<OutputMeter> OpenDefaultOutput(std::string* error) override {
        if (!m_sim->ServerRunning()) {
            if (error)
                *error = "no sound server (sim: not running)";
            return nullptr;
        }
        return std::make_unique<SimMeter>(m_sim);
    }

private:
    std::shared_ptr<SimAudio> m_sim;
};

} // namespace

void SimAudio::SetServerRunning(bool running) {
    std::lock_guard lock(m_mutex);
    m_running = running;
}

bool SimAudio::ServerRunning() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

void SimAudio::Play(std::vector<float> block) {
    std::lock_guard lock(m_mutex);
    m_blocks.push_back(std::move(block));
}

void SimAudio::SetSignal(Signal signal) {
    std::lock_guard lock(m_mutex);
    m_signal = std::move(signal);
}

std::size_t SimAudio::BlocksWaiting() const {
    std::lock_guard lock(m_mutex);
    return m_blocks.size();
}

std::uint64_t SimAudio::Readings() const {
    std::lock_guard lock(m_mutex);
    return m_readings;
}

bool SimAudio::WaitForReadings(std::uint64_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    // With a predicate, wait_for returns the predicate's last value, so it is true if the count is
    // reached just as the limit passes.
    return m_read.wait_for(lock, limit, [&] { return m_readings >= count; });
}

std::optional<float> SimAudio::Read(std::chrono::steady_clock::duration elapsed) {
    std::unique_lock lock(m_mutex);
    // While not running, nothing is consumed and the reading is not counted.
    if (!m_running)
        return std::nullopt;
    float peak = 0;
    // A queued block wins over the signal, and exactly one block goes with each reading, whatever
    // the elapsed time.
    if (!m_blocks.empty()) {
        peak = PeakOf(m_blocks.front());
        m_blocks.pop_front();
    } else if (m_signal) {
        // Capping the gap bounds the loop at 48000 samples. For example, 20 ms gives 0.02 * 48000
        // = 960 samples, starting at m_signalPosition.
        const auto capped = std::min<std::chrono::steady_clock::duration>(elapsed, std::chrono::seconds(1));
        // The count is truncated, so a gap shorter than one sample period (about 20.8 µs) takes no
        // samples and reads 0.
        const auto count =
            static_cast<std::uint64_t>(std::chrono::duration<double>(capped).count() * kSampleRate);
        for (std::uint64_t i = 0; i < count; ++i) {
            const float s = m_signal(m_signalPosition++);
            if (std::isfinite(s))
                peak = std::max(peak, std::fabs(s));
        }
        peak = std::min(peak, 1.0f);
    }
    // A reading with neither a block nor a signal still counts, with the value 0.
    ++m_readings;
    // m_readings is already updated, and unlocking first lets woken waiters take the mutex at
    // once.
    lock.unlock();
    m_read.notify_all();
    return peak;
}

std::shared_ptr<Backend> MakeBackend(std::shared_ptr<SimAudio> sim) {
    return std::make_shared<SimBackend>(std::move(sim));
}

} // namespace audio::sim
