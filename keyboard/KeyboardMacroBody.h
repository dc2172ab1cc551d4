// The body of one macro in the keyboard's macro area: a 2-byte repeat
// header, one entry per step (delay byte and code, with the extra values of
// move, wheel, media, lighting and record steps), pause entries for long
// delays, then the sub-records of the macro's lighting and record steps.
#pragma once

#include <cstdint>
#include <vector>

#include "macro/MacroRecords.h"

struct KBMacroBody {
    bool ok = true;                  // false: a record of the macro is malformed
    std::vector<std::uint8_t> bytes; // header, entries, then sub-records
    int entries = 0;                 // step and pause entries produced
};

// Delay byte and pause bytes of a step whose delay is `delayMs`, the delay
// first cut to maxDelay ms and counted in units of 9 ms; the last step has
// delay byte 1 and no pauses.
struct KBStepDelay {
    std::uint8_t delay = 1;
    std::vector<std::uint8_t> pauses;
};
KBStepDelay KeyboardStepDelay(int delayMs, int maxDelay, bool lastStep);

// The body of a macro whose first byte lands at `start`.
KBMacroBody BuildKeyboardMacroBody(const MacroStepTable& table, int start, int maxDelay);
