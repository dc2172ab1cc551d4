#include "mouse/sound/SoundLevel.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Entries dropped at each end of the sorted history for the trimmed sum.
constexpr int kTrimmed = 3;
constexpr int kSilence = 200;

// trunc(k * (v - low) / (high - low)). A history whose loud and quiet ends
// are the same (all readings equal) has no range to scale by: the newest
// value then stands at the bottom of it, or above the top when it is louder.
int Scaled(int k, int v, int low, int high) {
    if (high <= low)
        return v > high ? k + 1 : 0;
    return k * (v - low) / (high - low);
}

} // namespace

void PushPeak(PeakHistory& history, float peak) {
    const float clamped = std::isfinite(peak) ? std::clamp(peak, 0.0f, 1.0f) : 0.0f;
    history[0] = static_cast<int>(std::lround(clamped * 100.0f));
    std::copy_backward(history.begin(), history.end() - 1, history.end());
}

int SoundLevel(const PeakHistory& history) {
    PeakHistory sorted = history;
    std::sort(sorted.begin(), sorted.end());
    const int trimmed = std::accumulate(sorted.begin() + kTrimmed, sorted.end() - kTrimmed, 0);
    if (trimmed < kSilence)
        return 0;
    const int t = trimmed / 100;
    const int current = history[0];
    const int v = t >= 83 ? std::min(history[0], history[1]) : current;
    const int high = (sorted[kPeakHistory - 2] + sorted[kPeakHistory - 1]) / 2;
    const int low = (sorted[0] + sorted[1]) / 2;
    int raw = 0;
    if (t <= 10) {
        raw = current <= high + 3 ? 5 * current / (high + 3) : 0;
    } else if (t <= 25) {
        const int high2 = high + 5;
        raw = v <= high2 ? 1 + Scaled(7, v, low, high2) : 0;
    } else if (t <= 50) {
        raw = v <= high ? 1 + Scaled(9, v, low, high) : 0;
    } else if (t <= 75) {
        raw = v <= high ? 2 + Scaled(8, v, low, high) : 0;
    } else {
        raw = 3 + Scaled(7, v, low, high);
    }
    if (raw <= 1)
        return 1;
    return std::min(raw, kLoudestLevel);
}
