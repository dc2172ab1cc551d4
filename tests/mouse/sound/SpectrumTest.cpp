// The 54 bars of the spectrum view from a peak history, against a direct
// computation in double precision (Hamming window, real DFT of 106 points,
// inverse real DFT of length 54 over the first 28 bins without
// normalisation, 5-point moving average shortened at the ends): constant
// sound, sines at known bins, white noise within its bound, and a sine above
// bin 27, which the bars hardly see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "mouse/sound/Spectrum.h"

namespace {

constexpr double kPi = std::numbers::pi;

std::array<double, kPeakHistory> Window() {
    std::array<double, kPeakHistory> w{};
    for (int i = 0; i < kPeakHistory; ++i)
        w[i] = 0.54 - 0.46 * std::cos(2 * kPi * i / (kPeakHistory - 1));
    return w;
}

std::array<double, kSpectrumValues> Reference(const PeakHistory& h) {
    const auto w = Window();
    constexpr int kBins = kSpectrumValues / 2 + 1; // 28
    std::array<std::complex<double>, kBins> X{};
    for (int k = 0; k < kBins; ++k)
        for (int i = 0; i < kPeakHistory; ++i)
            X[k] += h[i] * w[i] * std::polar(1.0, -2 * kPi * k * i / kPeakHistory);
    std::array<double, kSpectrumValues> y{};
    for (int n = 0; n < kSpectrumValues; ++n) {
        // A real inverse transform: the DC and Nyquist bins count once and
        // only by their real part, the others twice.
        double v = X[0].real() + X[kBins - 1].real() * std::cos(kPi * n);
        for (int k = 1; k < kBins - 1; ++k)
            v += 2 * (X[k] * std::polar(1.0, 2 * kPi * k * n / kSpectrumValues)).real();
        y[n] = v;
    }
    std::array<double, kSpectrumValues> out{};
    for (int n = 0; n < kSpectrumValues; ++n) {
        double sum = 0;
        int count = 0;
        for (int j = n - 2; j <= n + 2; ++j)
            if (j >= 0 && j < kSpectrumValues) {
                sum += y[j];
                ++count;
            }
        out[n] = sum / count;
    }
    return out;
}

PeakHistory Sine(double offset, double amplitude, int bin) {
    PeakHistory h{};
    for (int i = 0; i < kPeakHistory; ++i)
        h[i] = static_cast<int>(std::lround(offset + amplitude * std::sin(2 * kPi * bin * i / kPeakHistory)));
    return h;
}

PeakHistory Noise(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> percent(0, 100);
    PeakHistory h{};
    for (int& v : h)
        v = percent(random);
    return h;
}

void ExpectNear(const SpectrumValues& got, const std::array<double, kSpectrumValues>& want,
                const char* what) {
    const double scale = std::max(1.0, *std::max_element(want.begin(), want.end(), [](double a, double b) {
                                      return std::fabs(a) < std::fabs(b);
                                  }));
    for (int n = 0; n < kSpectrumValues; ++n)
        EXPECT_NEAR(got[n], want[n], 1e-4 * std::fabs(scale) + 1e-3) << what << ", bar " << n;
}

TEST(Spectrum, BarsMatchADirectComputation) {
    struct Case {
        const char* what;
        PeakHistory history;
    };
    const Case cases[] = {
        {"silence", PeakHistory{}},
        {"constant 50", Sine(50, 0, 0)},
        {"sine at bin 3", Sine(50, 40, 3)},
        {"sine at bin 10", Sine(50, 40, 10)},
        {"sine at bin 27", Sine(50, 40, 27)},
        {"noise", Noise(1)},
        {"one reading",
         [] {
             PeakHistory h{};
             h[0] = h[1] = 100;
             return h;
         }()},
    };
    SpectrumCalculator calculator;
    for (const Case& c : cases)
        ExpectNear(calculator.Compute(c.history), Reference(c.history), c.what);
    EXPECT_EQ(calculator.Compute(PeakHistory{}), SpectrumValues{}) << "silence gives flat zero bars";
}

TEST(Spectrum, ASineAboveBin27HardlyReachesTheBars) {
    // Only the first 28 bins go into the bars: a sine at bin 40 reaches
    // them only through the window's far side lobes and the rounding of the
    // readings, so it moves them a small part of what the same sine at bin
    // 3 does.
    SpectrumCalculator calculator;
    const SpectrumValues constant = calculator.Compute(Sine(50, 0, 0));
    auto largestChange = [&](const SpectrumValues& bars) {
        double largest = 0;
        for (int n = 0; n < kSpectrumValues; ++n)
            largest = std::max(largest, std::fabs(static_cast<double>(bars[n] - constant[n])));
        return largest;
    };
    const double low = largestChange(calculator.Compute(Sine(50, 40, 3)));
    const double high = largestChange(calculator.Compute(Sine(50, 40, 40)));
    EXPECT_GT(low, 1000.0);
    EXPECT_LT(high, 0.05 * low) << "bin 40 moved the bars by " << high << ", bin 3 by " << low;
}

TEST(Spectrum, WhiteNoiseStaysWithinItsBound) {
    // Each of the 28 bins is at most the windowed sum of the history, 100
    // times the window's sum; a bar adds the DC and Nyquist bins once and
    // the others twice.
    const auto w = Window();
    double windowSum = 0;
    for (double v : w)
        windowSum += v;
    const double bound = 100 * windowSum * (2 * 28 - 2);
    SpectrumCalculator calculator;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const SpectrumValues bars = calculator.Compute(Noise(seed));
        for (float v : bars) {
            ASSERT_TRUE(std::isfinite(v)) << "seed " << seed;
            EXPECT_LE(std::fabs(v), bound) << "seed " << seed;
        }
        // The noise's mean (about 50) dominates the DC bin: the bars stand
        // well above zero on average.
        double mean = 0;
        for (float v : bars)
            mean += v;
        mean /= kSpectrumValues;
        EXPECT_GT(mean, 0.0) << "seed " << seed;
    }
}

TEST(Spectrum, SmoothingShortensAtTheEnds) {
    SpectrumValues v{};
    for (int i = 0; i < kSpectrumValues; ++i)
        v[i] = static_cast<float>(i);
    const SpectrumValues s = Smooth(v);
    EXPECT_FLOAT_EQ(s[0], 1.0f);                    // mean of 0, 1, 2
    EXPECT_FLOAT_EQ(s[1], 1.5f);                    // mean of 0..3
    EXPECT_FLOAT_EQ(s[10], 10.0f);                  // mean of 8..12
    EXPECT_FLOAT_EQ(s[kSpectrumValues - 1], 52.0f); // mean of 51, 52, 53
}

} // namespace
