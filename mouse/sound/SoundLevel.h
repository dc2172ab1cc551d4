// The loudness of the system's audio as the lighting follows it: a history
// of peak readings (percent of full scale, newest first) and the level from
// 0 (silence) to 11 that it gives.
#pragma once

#include <array>

inline constexpr int kPeakHistory = 106;
using PeakHistory = std::array<int, kPeakHistory>;

inline constexpr int kLoudestLevel = 11;

// Stores a reading (0.0..1.0, as percent, rounded) as the newest entry: it
// goes into entry 0, then entries 0..104 move one place up (entry 105 is
// dropped), so the newest value stands in entries 0 and 1.
void PushPeak(PeakHistory& history, float peak);

// The level of a history: 0 when the sum of its entries without the three
// smallest and the three largest is below 200, else 1..11 by how the newest
// entry stands between the quietest and the loudest of the history.
int SoundLevel(const PeakHistory& history);
