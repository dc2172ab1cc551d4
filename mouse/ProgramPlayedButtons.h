// Who plays the macro a mouse button stands for: the mouse itself, from the
// streams its register image holds, or the program's software player. The
// program plays only what the mouse does not, so that no macro plays twice.
//
// The answer comes from the same key-map preparation that builds the image
// (MouseApply4th::PrepareKeyMap and PrepareShortcutMacros): a slot that gets
// a device key code (13 or 14 for a macro, 30 or 31 for a fire macro, 13
// for a shortcut preset) is played by the mouse; a slot left at code 0 (a
// macro in loop mode 5, or any macro while random delays are on, unless it
// is a left-button macro) is left to the program. A mouse of the older
// generations plays no macro itself: every button is the program's.
#pragma once

#include "macro/MacroRecords.h"
#include "mouse/MouseConfigData.h"

#include <array>
#include <vector>

// By button index (btn_MouseKey_Click0 .. 12): true where the program plays.
using ProgramPlayedButtons = std::array<bool, kMouseUiKeys>;

// The buttons of the record's current profile, for a mouse of `generation`
// in the program of `edition`. `groups` are the macro store's groups; the
// preset, left-button and gun lists come from the program folder's files
// and the random-delay switch from res/Set.ini, as an Apply takes them. A
// button without a key slot on the mouse is the program's.
ProgramPlayedButtons ButtonsPlayedByProgram(const MouseConfigData& record, std::vector<MacroGroup> groups,
                                            int generation, const EditionProfile& edition);
