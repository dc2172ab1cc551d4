// The bars of the spectrum view from the peak history: the history under a
// Hamming window, a real FFT of its 106 points, a complex-to-real FFT of
// length 54 over the first 28 of the 54 bins (not normalised), smoothed by
// a centred moving average of 5 points (fewer at the ends).
#pragma once

#include <array>
#include <memory>

#include "mouse/sound/SoundLevel.h"

inline constexpr int kSpectrumBins = kPeakHistory / 2 + 1; // 54
inline constexpr int kSpectrumValues = 54;
using SpectrumValues = std::array<float, kSpectrumValues>;

// Holds the two FFT plans (single precision) and their buffers; made once,
// used for every computation. One calculator serves one thread at a time.
// Where FFTW cannot be loaded the bars stay flat (the reason is logged once
// per calculator); the lighting still follows the level.
class SpectrumCalculator {
public:
    SpectrumCalculator();
    ~SpectrumCalculator();
    SpectrumCalculator(const SpectrumCalculator&) = delete;
    SpectrumCalculator& operator=(const SpectrumCalculator&) = delete;

    SpectrumValues Compute(const PeakHistory& history);

private:
    struct Plans;
    std::unique_ptr<Plans> m_plans;
};

// A centred moving average over 5 points, shortened at both ends.
SpectrumValues Smooth(const SpectrumValues& values);
