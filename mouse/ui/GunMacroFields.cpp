/*
 * Sets the range rules and text parsing for the three gun-macro fields, and their reads and writes
 * in the macro's step table. GunFieldValue turns typed text into a number within range,
 * NormaliseGunText prints it back, and SetGunField clamps before storing into the same slots that
 * GetGunField reads.
 */
#include "mouse/ui/GunMacroFields.h"

#include <algorithm>

namespace {
constexpr int kGunStep = 1;
constexpr int kFieldLimit = 0xFFFF;
} // namespace

int GunFieldMin(GunField field) {
    return field == GunField::Delay ? 0 : 1;
}

int GunFieldMax(GunField field) {
    return field == GunField::Delay ? kGunDelayMaxMs : kFieldLimit;
}

int GunFieldValue(GunField field, std::wstring_view text) {
    long value = 0;
    // Digits are read up to the first non-digit ("12a3" gives 12). The running min stops overflow,
    // so "99999" for the delay settles at 10000. Empty text stays 0 and is then raised to the
    // field's smallest value.
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = std::min<long>(value * 10 + (c - L'0'), GunFieldMax(field));
    }
    return static_cast<int>(std::clamp<long>(value, GunFieldMin(field), GunFieldMax(field)));
}

std::wstring NormaliseGunText(GunField field, std::wstring_view text) {
    return std::to_wstring(GunFieldValue(field, text));
}

int GetGunField(const MacroInfo& gun, GunField field) {
    const MacroStepTable& t = gun.MacData;
    switch (field) {
    case GunField::Amplitude:
        return t.extVal[kGunStep][1];
    case GunField::Delay:
        return t.macDly[kGunStep];
    case GunField::Repeat:
        return t.macRpt;
    }
    return 0;
}

bool SetGunField(MacroInfo& gun, GunField field, int value) {
    // Clamping before the cast keeps every value within 16 bits, since the largest limit is 65535.
    const auto v = static_cast<std::uint16_t>(std::clamp(value, GunFieldMin(field), GunFieldMax(field)));
    MacroStepTable& t = gun.MacData;
    std::uint16_t* slot = field == GunField::Amplitude ? &t.extVal[kGunStep][1]
                          : field == GunField::Delay   ? &t.macDly[kGunStep]
                                                       : &t.macRpt;
    // An unchanged value is not written again.
    if (*slot == v)
        return false;
    *slot = v;
    return true;
}
