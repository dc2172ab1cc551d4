// How closely real software playback keeps its step delays: 1,000 steps of
// 5 ms (250 steps played four times) on the player's own thread, each
// step's synthetic key event stamped by the monotonic clock as it goes
// out. A step's error is its lateness against its due time: the playback's
// start plus 5 ms per step before it. The start is not seen from here, and
// the first step may itself be late, so it is taken from the step that came
// closest to the 5 ms grid (a wait until a due time never ends early, so no
// step is ahead of its due time). The drift is the last step's error, which
// a player that sleeps a fixed time per step would let grow by every
// wake-up's lateness.
#include "macro/MacroPlayback.h"
#include "macro/PlaybackClock.h"
#include "mouse/SoftwareMacroPlayer.h"
#include "platform/win/SyntheticInput.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStepsPerPass = 250;
constexpr int kPasses = 4;
constexpr int kSteps = kStepsPerPass * kPasses;
constexpr int kStepMs = 5;

class StampingInput : public win::SyntheticInputService {
public:
    StampingInput() { m_times.reserve(kSteps); }
    void Key(const win::SyntheticKey&) override {
        const Clock::time_point now = Clock::now();
        std::lock_guard lock(m_mutex);
        m_times.push_back(now);
        m_changed.notify_all();
    }
    void Mouse(const win::SyntheticMouse&) override {}
    std::vector<Clock::time_point> WaitForAll() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_times.size() >= static_cast<std::size_t>(kSteps); });
        return m_times;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Clock::time_point> m_times;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

} // namespace

int main() {
    // No settings file here: no random delay.
    const auto folder = std::filesystem::temp_directory_path() / "brisling-playback-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);

    auto input = std::make_shared<StampingInput>();
    win::SetSyntheticInputService(input);

    MacroStepTable table;
    table.rptType = kLoopCount;
    table.macRpt = kPasses;
    for (int i = 0; i < kStepsPerPass; ++i) {
        const auto at = table.num++;
        table.macVal[at] = 4; // A, pressed and released in turn
        table.macSta[at] = static_cast<std::uint8_t>(i % 2 == 0 ? 1 : 2);
        table.macDly[at] = kStepMs;
    }

    MacroPlayback playback;
    SteadyPlaybackClock clock;
    SoftwareMacroPlayer player(EditionProfile::Of(CurrentEdition()), playback, clock, nullptr);
    player.Start();
    playback.Load(table);
    playback.Press();
    const std::vector<Clock::time_point> times = input->WaitForAll();
    player.Stop();
    win::SetSyntheticInputService(nullptr);

    std::vector<double> errors;
    std::vector<double> intervals;
    for (int k = 0; k < kSteps; ++k) {
        const auto onGrid = times[0] + std::chrono::milliseconds(kStepMs * k);
        errors.push_back(Ms(times[static_cast<std::size_t>(k)] - onGrid));
        if (k > 0)
            intervals.push_back(
                Ms(times[static_cast<std::size_t>(k)] - times[static_cast<std::size_t>(k) - 1]));
    }
    // Against the first step every later step would look early by the
    // first step's own lateness; anchor the grid at the earliest step.
    const double anchor = *std::min_element(errors.begin(), errors.end());
    for (double& error : errors)
        error -= anchor;
    std::printf("software macro playback: %d steps of %d ms against the monotonic clock\n", kSteps, kStepMs);
    std::printf("  step error (lateness against the due time): median %.3f ms, 99th percentile %.3f ms, "
                "max %.3f ms\n",
                Percentile(errors, 0.5), Percentile(errors, 0.99),
                *std::max_element(errors.begin(), errors.end()));
    std::printf("  step interval: median %.3f ms, 99th percentile %.3f ms\n", Percentile(intervals, 0.5),
                Percentile(intervals, 0.99));
    std::printf("  total drift (last step against its due time): %.3f ms over %.0f ms\n", errors.back(),
                static_cast<double>(kStepMs * (kSteps - 1)));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
