/*
 * Turns a DPI level's stored value into its shown text, register code and slider position,
 * choosing on every call between two schemes. When the edition allows codes without a gear map and
 * GearMap is empty, the value is a line DPI code handled by DpiValueText.cpp; otherwise it is a
 * gear number looked up in GearMap. So the same stored value changes meaning once a gear map is
 * loaded or cleared. In the gear-map scheme a gear number is its own slider position.
 */
#include "mouse/DpiGears.h"

#include "core/EditionProfile.h"
#include "mouse/DpiValueText.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kCodeWithoutGear = 5;

} // namespace

bool UsesLineDpiCodes(const MouseConfigData& config, const EditionProfile& profile) {
    return profile.dpiCodesWithoutGearMap && config.GearMap.empty();
}

std::wstring DpiGearText(const MouseConfigData& config, const EditionProfile& profile, int gear) {
    if (UsesLineDpiCodes(config, profile))
        return DpiValueText(gear);
    const auto it = config.GearMap.find(gear);
    if (it == config.GearMap.end() || it->second.empty())
        return std::wstring();
    return it->second.front().str();
}

std::uint8_t DpiGearCode(const MouseConfigData& config, const EditionProfile& profile, int gear) {
    if (UsesLineDpiCodes(config, profile))
        return static_cast<std::uint8_t>(NearestDpiStep(gear));
    const auto it = config.GearMap.find(gear);
    if (it == config.GearMap.end() || it->second.size() < 2)
        return kCodeWithoutGear;
    // The second comma field holds the code, and only its low five bits are written: "1600,9"
    // gives 9, and a field of 37 gives 5.
    return static_cast<std::uint8_t>(LeadingInt(it->second[1].str()) & 0x1F);
}

int DpiGearPositions(const MouseConfigData& config, const EditionProfile& profile) {
    // The slider spans the 23 code steps, or one position per gear of the map.
    return UsesLineDpiCodes(config, profile) ? kDpiSliderPositions : config.DpiGearNum;
}

int DpiGearPosition(const MouseConfigData& config, const EditionProfile& profile, int gear) {
    return UsesLineDpiCodes(config, profile) ? DpiSliderPosition(NearestDpiStep(gear)) : gear;
}

int DpiGearAtPosition(const MouseConfigData& config, const EditionProfile& profile, int position) {
    return UsesLineDpiCodes(config, profile) ? DpiCodeAtPosition(position) : position;
}

int HeldDpiGear(const MouseConfigData& config, const EditionProfile& profile, int gear) {
    if (UsesLineDpiCodes(config, profile))
        return NearestDpiStep(gear);
    const int gears = config.DpiGearNum;
    // std::min keeps the lower bound from passing the upper when DpiGearNum is 0, so every gear
    // then gives 0. With 5 gears, 9 gives 5 and 0 gives 1.
    return std::clamp(gear, std::min(1, gears), gears);
}
