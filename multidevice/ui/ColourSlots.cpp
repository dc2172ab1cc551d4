#include "multidevice/ui/ColourSlots.h"

#include <algorithm>

ColourSlotToggle ToggleColourSlot(std::array<int, kColourSlotCount>& enables, int slot, bool on, int choice) {
    ColourSlotToggle result;
    result.choice = choice;
    if (slot < 0 || slot >= kColourSlotCount)
        return result;
    enables[static_cast<std::size_t>(slot)] = on ? 1 : 0;
    if (std::none_of(enables.begin(), enables.end(), [](int e) { return e != 0; })) {
        enables[static_cast<std::size_t>(slot)] = 1;
        result.refused = true;
        result.on = true;
        return result;
    }
    result.on = on;
    // Only a slot switched off gives the choice away: switching the chosen
    // slot on keeps it chosen.
    if (!on && slot == choice) {
        for (int step = 1; step < kColourSlotCount; ++step) {
            const int next = (slot + step) % kColourSlotCount;
            if (enables[static_cast<std::size_t>(next)] != 0) {
                result.choice = next;
                break;
            }
        }
    }
    return result;
}
