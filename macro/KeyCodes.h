// Key codes of the macro steps: Windows scan codes (extended keys as
// 0xE000 plus the low byte; the mouse buttons as the pseudo scan codes 0xF0
// left, 0xF1 right, 0xF2 middle), HID keyboard usages (page 0x07; 0xFF for a
// key without usage; step codes 241 left, 242 middle, 243 right for the
// mouse buttons) and the names shown for keys.
#pragma once

#include <cstdint>

#include "platform/dui/string/CDuiString.h"

inline constexpr std::uint8_t kNoHidUsage = 0xFF;
inline constexpr std::uint32_t kNoScanCode = 0xFF;

// HID usage of a scan code; 0xFF for every code without one.
std::uint8_t ScanCodeToHidUsage(std::uint32_t scanCode);

// Scan code of a HID usage (only the low byte counts); 0xFF when none.
std::uint32_t HidUsageToScanCode(std::uint32_t usage);

// The text shown for a key: the character the keyboard layout gives the key
// without modifiers (upper-cased), or a fixed name for keys whose character
// is not shown ("Space", "Enter", "Num *", ...), or "Unknown Key".
DuiLib::CDuiString GetKeyDisplayName(std::uint32_t scanCode);

// The fixed name of a scan code, or "Unknown Key" (no layout involved).
DuiLib::CDuiString FixedKeyName(std::uint32_t scanCode);
