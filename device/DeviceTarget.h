// The device a page shows, and the one every write from that page goes to.
// A page keeps its device's kind and key (the catalogue's ChipString) from
// the moment it opened it; an apply finds that device's entry in the list
// again (never whichever device is selected by then) and the worker checks,
// before a byte is sent, that the handle it got is the write collection of
// that device.
#pragma once

#include <string>
#include <vector>

#include "device/DeviceKind.h"
#include "device/FindDev.h"
#include "platform/dui/string/CDuiString.h"
#include "platform/hid/Hid.h"

// The key a page knows its device by: the catalogue's ChipString, or where
// the catalogue gives none (Wrenfold's) the product string with VID and PID.
DuiLib::CDuiString EntryKey(const DevEntry& entry);

struct DeviceTarget {
    DeviceKind kind = DeviceKind{0};
    DuiLib::CDuiString key; // EntryKey of the entry
    int index = -1;         // where the page found it in the device list
};

// The present entry of the target's kind and key: the one at its index when
// that still is it, else the first such entry; null when none is present.
const DevEntry* FindTargetEntry(const std::vector<DevEntry>& devices, const DeviceTarget& target);

// What the apply worker checks on the handle it is given.
struct WriteTarget {
    DeviceKind kind = DeviceKind{0};
    int vid = 0;
    int pid = 0;
    std::string device; // the physical device behind the entry's write handle
};

// Taken on the UI thread from the entry the page's target names.
WriteTarget WriteTargetOf(const DevEntry& entry);

// True when the handle is the vendor write collection of that very device
// and the writer is of the device's kind.
[[nodiscard]] bool HandleReaches(hid::Handle handle, const WriteTarget& target, DeviceKind writerKind);
