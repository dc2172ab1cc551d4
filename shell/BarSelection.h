// Which devices Brisling's device bar holds and which one of them is
// selected: the rule of ResetSummaryUiDev, from the device list alone.
#pragma once

#include "device/FindDev.h"

#include <functional>
#include <vector>

struct BarSelection {
    // Present mice whose key has a selection record, in record order, then
    // list order (each once).
    std::vector<int> present;
    // Every entry that is not present, in list order.
    std::vector<int> absent;
    // The selected entry.
    int selected = 0;
};

// The selected device stays while it is in the bar. Otherwise the
// remembered device is asked for (only then) and taken when it is in the
// bar, else the bar's first device. An empty bar keeps the selection.
BarSelection ChooseBarSelection(const std::vector<DevEntry>& entries, const std::vector<ChipEntry>& records,
                                int selected, const std::function<int()>& remembered);
