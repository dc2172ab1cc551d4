/*
 * Works out how long one cycle of the shared effect lasts, from the enabled colours, the speed
 * level and the LED count, for the page's synchronisation timer.
 */
#include "multidevice/ui/SyncPeriod.h"

#include <algorithm>
#include <cstdint>

#include "uikit/SharedLightingTimer.h"

namespace {

constexpr int kSweepMode = 5; // counts as six colours
constexpr int kSweepColours = 6;
constexpr std::int64_t kPerLedMs = 212;
constexpr std::int64_t kPerLedLongMs = 53; // effects of 15 LEDs and more
constexpr int kLongEffect = 15;
constexpr std::int64_t kPerColourMs = 4232;

} // namespace

int SyncColourCount(const PublicLedConfigData& settings, int mode) {
    if (mode == kSweepMode)
        return kSweepColours;
    return static_cast<int>(std::count_if(settings.colours.begin(), settings.colours.end(),
                                          [](const PublicLedColour& c) { return c.enable != 0; }));
}

unsigned SyncPeriodMs(const PublicLedConfigData& settings, int mode) {
    const std::int64_t n = SyncColourCount(settings, mode);
    // Modes other than 5 with zero or one enabled colour need no timer.
    if (mode != kSweepMode && n <= 1)
        return 0;
    const std::int64_t steps = std::max(0, kPublicLedLevelMax - settings.frequencyvalue);
    const std::int64_t leds = std::max(0, settings.led_num);
    std::int64_t period = 0;
    if (mode == 2 || mode == 3)
        period = steps * leds * n * kPerLedMs;
    else if (mode == 4)
        period = steps * leds * n * (leds >= kLongEffect ? kPerLedLongMs : kPerLedMs);
    else
        period = steps * n * kPerColourMs;
    // At top speed steps is 0, and mode 5 would give 0, so it is raised to the floor; the upper
    // bound keeps the value inside int range.
    period = std::clamp<std::int64_t>(period, kSharedLightingMinPeriodMs, 0x7FFFFFFF);
    return static_cast<unsigned>(period);
}
