// The random delay of software playback: its switch and bounds in
// res/Set.ini [Macro] (UseRandomDelay, MinRandomDelay, MaxRandomDelay), and
// the check of the bounds as typed into the macro page's two edits: every
// accepted bound lies in 25..10000 ms (unless the last accepted one did
// not) and the minimum never exceeds the maximum.
#pragma once

#include <filesystem>
#include <string_view>

// The user's options, relative to the program folder.
inline const std::filesystem::path kMacroSettingsFile = "./res/Set.ini";

inline constexpr int kRandomDelayLow = 25;
inline constexpr int kRandomDelayHigh = 10000;

struct RandomDelayBounds {
    int min = 0;
    int max = 0;
    bool operator==(const RandomDelayBounds&) const = default;
};

// An empty text stands for the last accepted value; a maximum below the
// minimum restores both; a bound outside the range restores that bound;
// when the bounds then still cross, both are restored.
RandomDelayBounds AcceptRandomDelay(std::wstring_view minText, std::wstring_view maxText,
                                    RandomDelayBounds last);

struct RandomDelaySettings {
    bool use = false;
    RandomDelayBounds bounds;
};
// [Macro] of res/Set.ini; a missing key reads 0.
RandomDelaySettings ReadRandomDelaySettings();
// Writes the switch ("1" or "0"); false when the file could not be written.
bool WriteRandomDelaySwitch(bool use);
// Writes MaxRandomDelay, then MinRandomDelay; false when a write failed.
bool WriteRandomDelayBounds(RandomDelayBounds bounds);
// How many writes of the settings this process has made (a reader that
// keeps the settings reads them again when the count moves).
unsigned RandomDelayWrites();
