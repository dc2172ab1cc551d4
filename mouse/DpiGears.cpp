#include "mouse/DpiGears.h"

#include "core/Edition.h"
#include "mouse/DpiValueText.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kCodeWithoutGear = 5;

} // namespace

bool UsesLineDpiCodes(const MouseConfigData& config) {
    return IsWrenfold() && config.GearMap.empty();
}

std::wstring DpiGearText(const MouseConfigData& config, int gear) {
    if (UsesLineDpiCodes(config))
        return DpiValueText(gear);
    const auto it = config.GearMap.find(gear);
    if (it == config.GearMap.end() || it->second.empty())
        return std::wstring();
    return it->second.front().str();
}

std::uint8_t DpiGearCode(const MouseConfigData& config, int gear) {
    if (UsesLineDpiCodes(config))
        return static_cast<std::uint8_t>(NearestDpiStep(gear));
    const auto it = config.GearMap.find(gear);
    if (it == config.GearMap.end() || it->second.size() < 2)
        return kCodeWithoutGear;
    return static_cast<std::uint8_t>(LeadingInt(it->second[1].str()) & 0x1F);
}

int DpiGearPositions(const MouseConfigData& config) {
    return UsesLineDpiCodes(config) ? kDpiSliderPositions : config.DpiGearNum;
}

int DpiGearPosition(const MouseConfigData& config, int gear) {
    return UsesLineDpiCodes(config) ? DpiSliderPosition(NearestDpiStep(gear)) : gear;
}

int DpiGearAtPosition(const MouseConfigData& config, int position) {
    return UsesLineDpiCodes(config) ? DpiCodeAtPosition(position) : position;
}

int HeldDpiGear(const MouseConfigData& config, int gear) {
    if (UsesLineDpiCodes(config))
        return NearestDpiStep(gear);
    const int gears = config.DpiGearNum;
    return std::clamp(gear, std::min(1, gears), gears);
}
