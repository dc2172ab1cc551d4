/*
 * Works out which entries the device bar holds, which are absent and which is selected, from the
 * device list and the chip records alone. It asks the remembered callback only when a non-empty
 * bar lacks the current selection.
 */
#include "shell/BarSelection.h"

#include <algorithm>
#include <cstddef>

namespace {

bool InList(const std::vector<int>& list, int index) {
    return std::find(list.begin(), list.end(), index) != list.end();
}

} // namespace

BarSelection ChooseBarSelection(const std::vector<DevEntry>& entries, const std::vector<ChipEntry>& records,
                                int selected, const std::function<int()>& remembered) {
    BarSelection result;
    result.selected = selected;
    // The bar holds the devices this program configures: present mice.
    for (const ChipEntry& record : records)
        for (std::size_t j = 0; j < entries.size(); ++j) {
            const DevEntry& entry = entries[j];
            const int index = static_cast<int>(j);
            if (entry.ChipString == record.ChipString && entry.Exist == 1 &&
                entry.DevType == DeviceKind::Mouse && !InList(result.present, index))
                result.present.push_back(index);
        }
    for (std::size_t j = 0; j < entries.size(); ++j)
        if (entries[j].Exist == 0)
            result.absent.push_back(static_cast<int>(j));
    if (!result.present.empty() && !InList(result.present, selected)) {
        // An empty callback counts as -1, which is never in the bar, so the bar's first device is
        // taken.
        const int chosen = remembered ? remembered() : -1;
        result.selected = InList(result.present, chosen) ? chosen : result.present.front();
    }
    return result;
}
