/*
 * Resolves a page's remembered device into the entry to write and the checks the apply worker
 * makes. EntryKey gives the key a page stores, and FindTargetEntry finds the entry with that kind
 * and key again. WriteTargetOf copies what identifies the physical device behind the entry, and
 * HandleReaches compares a handle against that copy before anything is sent.
 */
#include "device/DeviceTarget.h"

#include "device/CommandCodes.h"

#include <cwchar>
#include <iterator>

namespace {

using protocol::kWriteUsagePage;

bool IsTarget(const DevEntry& entry, const DeviceTarget& target) {
    // An entry matches only while it is present (Exist 1) and its write handle is valid. An empty
    // target key never matches, so a target without a key finds nothing.
    return entry.Exist == 1 && entry.DevType == target.kind && !target.key.IsEmpty() &&
           EntryKey(entry) == target.key && hid::IsValid(entry.hDevWr);
}

} // namespace

DuiLib::CDuiString EntryKey(const DevEntry& entry) {
    if (!entry.ChipString.IsEmpty())
        return entry.ChipString;
    // VID and PID are masked to 16 bits, four upper-case hex digits each; VID 0x1A2C with PID 0x4
    // gives "|1A2C|0004".
    wchar_t ids[32];
    std::swprintf(ids, std::size(ids), L"|%04X|%04X", static_cast<unsigned>(entry.Vid & 0xFFFF),
                  static_cast<unsigned>(entry.Pid & 0xFFFF));
    return DuiLib::CDuiString(entry.DevName.str() + ids);
}

const DevEntry* FindTargetEntry(const std::vector<DevEntry>& devices, const DeviceTarget& target) {
    // The remembered index is only a shortcut: when the list has shifted and another entry sits
    // there, the scan below still finds the first matching entry.
    if (target.index >= 0 && target.index < static_cast<int>(devices.size()) &&
        IsTarget(devices[static_cast<std::size_t>(target.index)], target))
        return &devices[static_cast<std::size_t>(target.index)];
    for (const DevEntry& entry : devices)
        if (IsTarget(entry, target))
            return &entry;
    return nullptr;
}

WriteTarget WriteTargetOf(const DevEntry& entry) {
    WriteTarget target;
    target.kind = entry.DevType;
    target.vid = entry.Vid;
    target.pid = entry.Pid;
    target.device = hid::transport().DeviceKeyOf(entry.hDevWr);
    return target;
}

bool HandleReaches(hid::Handle handle, const WriteTarget& target, DeviceKind writerKind) {
    // The match needs the vendor write usage page, the same VID and PID, and the same physical
    // device key, so a second device of the same model is rejected.
    if (writerKind != target.kind || !hid::IsValid(handle) || target.device.empty())
        return false;
    hid::InterfaceInfo info;
    if (!hid::GetInterfaceInfo(handle, &info))
        return false;
    return info.usagePage == kWriteUsagePage && info.vendorId == target.vid && info.productId == target.pid &&
           hid::transport().DeviceKeyOf(handle) == target.device;
}
