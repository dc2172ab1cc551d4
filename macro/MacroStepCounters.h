// The counters of a step table that follow its steps. numXY counts the
// moves (and, where the profile says so, the delay steps of code 253, which
// count against the same limit of 50), numWhl the wheel steps, numCpi the
// DPI steps and numMedia the media steps, each among the steps in use. The
// mouse and keyboard images reserve a macro's room in the device by them.
// (numLed and the code-251 counter count the records of the two record
// tables; they are kept with those records.)
#pragma once

#include <cstdint>

#include "macro/MacroRecords.h"

struct EditionProfile;

// Whether a step of that code counts against the move limit.
bool CountsAsMove(std::uint8_t code, const EditionProfile& profile);

// The number of steps that count against the move limit among the used
// ones: the move steps, and the delay steps when the profile counts them.
int CountMoveSteps(const MacroStepTable& table, const EditionProfile& profile);

// Sets numXY, numWhl, numCpi and numMedia to the steps in use.
void RecountSteps(MacroStepTable& table, const EditionProfile& profile);
