// The DPI gears of one mouse: what a level's stored value shows, where it
// sits on the slider and which register code it writes. A mouse whose
// DeviceFeature.ini has a gear map ([Chip]) uses it in both programs, so one
// stored value means one DPI everywhere; Wrenfold falls back to the line's
// DPI code table (DpiValueText) for a mouse without one.
#pragma once

#include "mouse/MouseConfigData.h"

#include <cstdint>
#include <string>

// Whether the stored values are the line's DPI codes (Wrenfold, no gear map)
// rather than gear numbers of the mouse's gear map.
bool UsesLineDpiCodes(const MouseConfigData& config, const EditionProfile& profile);

// The DPI a gear shows: the gear map's first text, the code table's text, or
// "" for a gear the gear map does not hold.
std::wstring DpiGearText(const MouseConfigData& config, const EditionProfile& profile, int gear);
// The register code a gear writes: the gear map's second field (5 bits), the
// nearest line code, or 5 for a gear without a code.
std::uint8_t DpiGearCode(const MouseConfigData& config, const EditionProfile& profile, int gear);

// The slider: positions 1 to DpiGearPositions.
int DpiGearPositions(const MouseConfigData& config, const EditionProfile& profile);
int DpiGearPosition(const MouseConfigData& config, const EditionProfile& profile, int gear);
int DpiGearAtPosition(const MouseConfigData& config, const EditionProfile& profile, int position);
// A gear held to one the slider can show.
int HeldDpiGear(const MouseConfigData& config, const EditionProfile& profile, int gear);
