/*
 * Turns a peak history into 54 smoothed bar values. The history is multiplied by a Hamming window
 * and transformed forward into frequency bins. The lower 28 bins are transformed back into 54 real
 * values, and a five-wide moving average smooths them. The FFTW plans and buffers are made once
 * per calculator and reused by every Compute; when FFTW cannot be loaded, Compute returns all
 * zeros.
 */
#include "mouse/sound/Spectrum.h"

#include "core/Log.h"
#include "mouse/sound/FftwLibrary.h"

#include <cmath>
#include <mutex>
#include <numbers>
#include <string>

namespace {

constexpr int kInverseLength = kSpectrumValues;      // 54
// 54 / 2 + 1 = 28 complex bins describe a real signal of length 54.
constexpr int kInverseBins = kInverseLength / 2 + 1; // 28
constexpr int kSmoothRadius = 2;

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& PlannerMutex() {
    // A function-local static, so every calculator in the process shares one planner mutex.
    static std::mutex mutex;
    return mutex;
}

} // namespace

struct SpectrumCalculator::Plans {
    const FftwApi* fftw = nullptr;      // null: FFTW could not be loaded, the bars stay flat
    float* input = nullptr;             // windowed history
    fftwf_complex* bins = nullptr;      // its 54 bins
    fftwf_complex* inverseIn = nullptr; // the first 28 bins (the inverse transform overwrites them)
    float* inverseOut = nullptr;        // 54 values
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    std::array<float, kPeakHistory> window{};
};

SpectrumCalculator::SpectrumCalculator() : m_plans(std::make_unique<Plans>()) {
    Plans& p = *m_plans;
    // Hamming window: entries 0 and 105 are 0.08, rising to nearly 1.0 at entries 52 and 53, so
    // the ends of the history weigh little.
    for (int i = 0; i < kPeakHistory; ++i)
        p.window[i] = static_cast<float>(
            0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * i / static_cast<double>(kPeakHistory - 1)));
    std::string error;
    p.fftw = LoadFftw(&error);
    // Without FFTW the buffers and plans stay null; both the destructor and Compute test fftw
    // before touching them.
    if (!p.fftw) {
        LogError(("Spectrum: " + error).c_str());
        return;
    }
    const FftwApi& fftw = *p.fftw;
    std::lock_guard lock(PlannerMutex());
    p.input = fftw.alloc_real(kPeakHistory);
    p.bins = fftw.alloc_complex(kSpectrumBins);
    p.inverseIn = fftw.alloc_complex(kInverseBins);
    p.inverseOut = fftw.alloc_real(kInverseLength);
    p.forward = fftw.plan_dft_r2c_1d(kPeakHistory, p.input, p.bins, FFTW_ESTIMATE);
    p.inverse = fftw.plan_dft_c2r_1d(kInverseLength, p.inverseIn, p.inverseOut, FFTW_ESTIMATE);
}

SpectrumCalculator::~SpectrumCalculator() {
    Plans& p = *m_plans;
    // Nothing was allocated when FFTW failed to load.
    if (!p.fftw)
        return;
    const FftwApi& fftw = *p.fftw;
    std::lock_guard lock(PlannerMutex());
    fftw.destroy_plan(p.forward);
    fftw.destroy_plan(p.inverse);
    fftw.free(p.input);
    fftw.free(p.bins);
    fftw.free(p.inverseIn);
    fftw.free(p.inverseOut);
}

SpectrumValues SpectrumCalculator::Compute(const PeakHistory& history) {
    Plans& p = *m_plans;
    if (!p.fftw)
        return SpectrumValues{};
    for (int i = 0; i < kPeakHistory; ++i)
        p.input[i] = static_cast<float>(history[i]) * p.window[i];
    p.fftw->execute(p.forward);
    // The inverse transform overwrites its input, so the bins are copied into inverseIn on every
    // call.
    for (int i = 0; i < kInverseBins; ++i) {
        p.inverseIn[i][0] = p.bins[i][0];
        p.inverseIn[i][1] = p.bins[i][1];
    }
    p.fftw->execute(p.inverse);
    SpectrumValues raw{};
    for (int i = 0; i < kInverseLength; ++i)
        raw[i] = p.inverseOut[i];
    return Smooth(raw);
}

SpectrumValues Smooth(const SpectrumValues& values) {
    SpectrumValues out{};
    for (int i = 0; i < kSpectrumValues; ++i) {
        float sum = 0;
        int n = 0;
        // At the edges the averaging window is cut short and the divisor shrinks with it: entry 0
        // averages entries 0..2 with n = 3.
        for (int j = i - kSmoothRadius; j <= i + kSmoothRadius; ++j)
            if (j >= 0 && j < kSpectrumValues) {
                sum += values[j];
                ++n;
            }
        out[i] = sum / static_cast<float>(n);
    }
    return out;
}
