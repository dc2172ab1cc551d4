// The settings of a gun macro as the key panel edits them. A gun macro is a
// macro whose loop mode says fire (2) or cycle (0), whose repeat count is
// the cycle count, and whose step 1 (counted from 0) carries the recoil
// amplitude (second extra value) and the delay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "macro/MacroRecords.h"

enum class GunField {
    Amplitude, // "edit_GunMacAmp": 1 .. 65535
    Delay,     // "edit_GunMacDel": 0 .. 10000 ms (the device's delay limit)
    Repeat,    // "edit_GunMacDelVal": 1 .. 65535
};

inline constexpr int kGunDelayMaxMs = 10000;
inline constexpr std::uint8_t kGunCycleMode = 0;
inline constexpr std::uint8_t kGunFireMode = 2;

// The smallest and largest value of a field.
int GunFieldMin(GunField field);
int GunFieldMax(GunField field);

// The text an edit shows after the user typed `text`: the leading digits
// without leading zeros, raised to the field's smallest and cut to its
// largest value ("" gives "1" for the amplitude and the count, "0" for the
// delay; "007" gives "7"; "99999" gives "10000" for the delay).
std::wstring NormaliseGunText(GunField field, std::wstring_view text);
// The value of an edit's text within the field's range.
int GunFieldValue(GunField field, std::wstring_view text);

// Reads and writes a field of a gun macro (step 1 holds amplitude and delay).
int GetGunField(const MacroInfo& gun, GunField field);
// True when the value changed; the value is kept within the field's range.
bool SetGunField(MacroInfo& gun, GunField field, int value);
