#include "macro/RandomDelay.h"

#include "macro/NumberText.h"
#include "platform/win/Profile.h"
#include "platform/win/ProgramPaths.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

std::atomic<unsigned> g_writes{0};

int ValueOf(std::wstring_view text, int empty) {
    if (text.empty())
        return empty;
    const std::int64_t value = LeadingInteger(text);
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool InRange(int value) {
    return value >= kRandomDelayLow && value <= kRandomDelayHigh;
}

} // namespace

RandomDelayBounds AcceptRandomDelay(std::wstring_view minText, std::wstring_view maxText,
                                    RandomDelayBounds last) {
    RandomDelayBounds next{ValueOf(minText, last.min), ValueOf(maxText, last.max)};
    if (next.max < next.min)
        return last;
    if (!InRange(next.min))
        next.min = last.min;
    if (!InRange(next.max))
        next.max = last.max;
    // A bound restored on its own may cross the other one.
    if (next.max < next.min)
        return last;
    return next;
}

RandomDelaySettings ReadRandomDelaySettings() {
    RandomDelaySettings settings;
    settings.use =
        win::GetPrivateProfileInt(L"Macro", L"UseRandomDelay", 0, win::ProgramPath(kMacroSettingsFile)) != 0;
    settings.bounds.max =
        win::GetPrivateProfileInt(L"Macro", L"MaxRandomDelay", 0, win::ProgramPath(kMacroSettingsFile));
    settings.bounds.min =
        win::GetPrivateProfileInt(L"Macro", L"MinRandomDelay", 0, win::ProgramPath(kMacroSettingsFile));
    return settings;
}

bool WriteRandomDelaySwitch(bool use) {
    const bool written = win::WritePrivateProfileString(L"Macro", L"UseRandomDelay", use ? L"1" : L"0",
                                                        win::ProgramPath(kMacroSettingsFile));
    ++g_writes;
    return written;
}

bool WriteRandomDelayBounds(RandomDelayBounds bounds) {
    const bool max = win::WritePrivateProfileString(L"Macro", L"MaxRandomDelay", std::to_wstring(bounds.max),
                                                    win::ProgramPath(kMacroSettingsFile));
    const bool min = win::WritePrivateProfileString(L"Macro", L"MinRandomDelay", std::to_wstring(bounds.min),
                                                    win::ProgramPath(kMacroSettingsFile));
    ++g_writes;
    return max && min;
}

unsigned RandomDelayWrites() {
    return g_writes.load();
}
