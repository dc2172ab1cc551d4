// The lighting modes a mouse offers, as its Config/led.json lists them:
// for each mode number (0 to 13) the list item that stands for it, the
// preview picture and which lighting controls the mode uses.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>

#include "platform/dui/string/CDuiString.h"
#include "uikit/PageJsonFile.h"

inline constexpr int kLedModeCount = 14;
inline constexpr int kLedModeColours = 7;

// One mode of led.json.
struct LedModeEntry {
    DuiLib::CDuiString LedName; // the mode's item of the lighting-mode list
    DuiLib::CDuiString LedGif;  // preview picture under the device's mouseled/
    int LedEn = 0;
    int LedColorTextEn = 0;
    std::array<int, kLedModeColours> LedColor{};
    std::array<int, kLedModeColours> LedColorEn{};
    int LedBrightTextEn = 0;
    int LedBrightSliderEn = 0;
    int LedBrightEn = 0;
    int LedSpeedTextEn = 0;
    int LedSpeedEn = 0;
    int LedSpeedSliderEn = 0;
    int LedSymmeTextEn = 0;
    int LedSymmeEn = 0;
    int LedDirtectTextEn = 0;
    int LedBackwardValEn = 0;
    int LedPositiveValEn = 0;
    int LedTwowayValEn = 0;
    int LedCoverValEn = 0;
    int LedSpeedMax = 0;
    int LedBrightMax = 0;
    bool operator==(const LedModeEntry&) const = default;
};

// Mode number -> entry.
using LedModeTable = std::map<int, LedModeEntry>;

// Reads led.json into `table` (which is replaced only when the file was
// read; the result says why not: Missing when it cannot be opened,
// Malformed when it is no JSON object, *error then saying why). Members whose name is not a mode number (0 to
// 13 in decimal) or whose value is no object are skipped; a key that is missing or holds something other than
// what it should reads as 0 (or an empty text), and the two arrays are padded with zeros or cut to seven
// elements. A mode listed twice keeps its first entry.
pagejson::ReadResult ReadLedTable(const std::filesystem::path& file, LedModeTable& table,
                                  std::string* error = nullptr);

// Writes every entry with all its keys (members and keys ordered by their
// names as text), indented by four spaces and ended by a line end,
// atomically: a failed write keeps the old file.
[[nodiscard]] bool WriteLedTable(const std::filesystem::path& file, const LedModeTable& table,
                                 std::string* error = nullptr);

// Makes each mode's LedEn agree with its bit of the device's mode switches
// (LED_MODE_SW_EN bit i offers mode i); a mode the table lacks gets an empty
// entry when its bit is set. True when anything changed.
bool SyncLedEnable(LedModeTable& table, int modeSwitches);
