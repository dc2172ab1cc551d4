/*
 * Derives a step table's per-kind counters from the steps in use. RecountSteps takes numXY from
 * CountMoveSteps, and the edition profile decides whether delay steps of code 253 count as moves.
 */
#include "macro/MacroStepCounters.h"

#include <algorithm>

#include "core/EditionProfile.h"

namespace {

// Caps num at the array length, so a num of 300 still walks only 275 entries.
int StepsInUse(const MacroStepTable& table) {
    return std::min<int>(table.num, kMacroMaxSteps);
}

} // namespace

bool CountsAsMove(std::uint8_t code, const EditionProfile& profile) {
    return code == kStepMove || (profile.delayStepsCountAsMoves && code == kStepDelay);
}

int CountMoveSteps(const MacroStepTable& table, const EditionProfile& profile) {
    int moves = 0;
    for (int s = 0; s < StepsInUse(table); ++s)
        if (CountsAsMove(table.macVal[s], profile))
            ++moves;
    return moves;
}

void RecountSteps(MacroStepTable& table, const EditionProfile& profile) {
    std::uint16_t wheels = 0, dpis = 0, media = 0;
    for (int s = 0; s < StepsInUse(table); ++s) {
        switch (table.macVal[s]) {
        case kStepWheel:
            ++wheels;
            break;
        case kStepDpi:
            ++dpis;
            break;
        case kStepMedia:
            ++media;
            break;
        default:
            break;
        }
    }
    // Moves come from a second pass through CountMoveSteps, so the move rule lives in CountsAsMove
    // alone; numLed and numExt are not touched.
    table.numXY = static_cast<std::uint16_t>(CountMoveSteps(table, profile));
    table.numWhl = wheels;
    table.numCpi = dpis;
    table.numMedia = media;
}
