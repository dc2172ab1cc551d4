// The rule of the seven colour slots' enable boxes, shared by the pad
// page and the shared-lighting page: the last enabled slot cannot be
// switched off, and switching off the chosen slot moves the choice to the
// next enabled slot after it (wrapping from 6 to 0).
#pragma once

#include <array>

inline constexpr int kColourSlotCount = 7;

struct ColourSlotToggle {
    bool refused = false; // the last enabled slot stays on
    bool on = false;      // the slot's new state
    int choice = 0;       // the chosen slot afterwards
};

// Turns slot `slot` on or off in `enables` (0 off, anything else on).
// `choice` is the chosen slot before the change.
ColourSlotToggle ToggleColourSlot(std::array<int, kColourSlotCount>& enables, int slot, bool on, int choice);
