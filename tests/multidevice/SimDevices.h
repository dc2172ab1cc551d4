// Virtual devices of the product line opened for writing, for the lighting
// writer tests, and a sink that records the progress of an apply.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/Edition.h"
#include "device/ApplyProgress.h"
#include "device/FindDev.h"
#include "platform/hid/Hid.h"
#include "support/RegisterSim.h"
#include "support/ScopedEdition.h"

namespace testdevices {

struct OpenDevice {
    hid::sim::DeviceId id = 0;
    hid::Handle handle = hid::kInvalidHandle;
};

// A device added to the bus with its vendor write collection open.
inline OpenDevice AddOpen(testsupport::RegisterBus& bus, const RegisterDeviceSpec& description) {
    OpenDevice device;
    device.id = bus.AddDevice(description);
    device.handle = hid::OpenInterface(bus.InterfacePath(device.id, 0xFF01), hid::Access::Write);
    return device;
}

// A present entry of the device list for an open device.
inline DevEntry Entry(DeviceKind kind, const OpenDevice& device, const wchar_t* name, const wchar_t* folder) {
    DevEntry entry;
    entry.DevType = kind;
    entry.Exist = 1;
    entry.hDevWr = device.handle;
    entry.DevName = name;
    entry.DevFolder = folder;
    return entry;
}

// The set reports of a device as hex texts, in order.
inline std::vector<std::string> SentHex(testsupport::RegisterBus& bus, hid::sim::DeviceId id) {
    std::vector<std::string> sent;
    for (const auto& record : bus.SetReports(id))
        sent.push_back(hid::sim::ToHex(record.bytes));
    return sent;
}

// Milliseconds between two logged reports.
inline double MsBetween(const hid::sim::ReportRecord& earlier, const hid::sim::ReportRecord& later) {
    return std::chrono::duration<double, std::milli>(later.time - earlier.time).count();
}

struct RecordingSink : ApplyProgressSink {
    std::vector<int> percents;
    std::vector<ApplyResult> results;
    void OnApplyProgress(int percent) override { percents.push_back(percent); }
    void OnApplyFinished(ApplyResult result) override { results.push_back(result); }
};

// Wrenfold's channel timing for the whole test; the edition and the
// selected device's handle restored afterwards.
class WrenfoldSim {
public:
    WrenfoldSim() : selected_(g_hDevWr.load()) {}
    ~WrenfoldSim() { g_hDevWr = selected_; }
    testsupport::RegisterBus& bus() { return sim_.bus(); }

private:
    testsupport::ScopedEdition edition_{Edition::Wrenfold};
    hid::Handle selected_;
    testsupport::RegisterSim sim_;
};

} // namespace testdevices
