// A virtual HID bus for tests and demos.
//
// A Bus holds virtual devices (VirtualDevice.h); the sim transport
// (SimTransport.h) serves them through the hid::Transport interface. Each
// top-level collection of a device's report descriptor is one interface.
// A feature report reaches the device when the interface carries its report
// id and the bus does not refuse it on request; every report is logged with
// its time and result. Input reports are injected by the caller and reach
// every open handle of the interface; a read called off (hid::ReadCancel)
// leaves them to the next read. A device can be unplugged (its open
// handles die, blocked readers wake) and plugged again (old handles stay
// dead; new opens work).
//
// Hot-plug events are delivered on the thread that adds, plugs or unplugs
// a device, after the bus has released its lock. Devices are called under
// the bus's lock and must not call back into the bus.
//
// A report the device leaves unanswered (VirtualDevice::LeavesUnanswered)
// holds its sender as a host holds a transfer that gets no answer: until
// the host gives it up (kUnansweredLimit) or the device is pulled out, and
// then it fails. Meanwhile the bus serves every other sender, reader and
// device, as separate devices on a real host are served.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid/Hid.h"
#include "platform/hid/sim/VirtualDevice.h"

namespace hid::sim {

using DeviceId = int;

struct ReportRecord {
    enum class Type { SetFeature, GetFeature };
    Type type = Type::SetFeature;
    std::chrono::steady_clock::time_point time;
    std::vector<std::uint8_t> bytes; // as sent; for a get the answer (or the request when refused)
    bool accepted = true;
    std::uint16_t usagePage = 0; // collection the report went to
};

// "07 18 03 00" style text of report bytes (upper-case hex, space separated).
std::string ToHex(const std::vector<std::uint8_t>& bytes);

class Bus {
public:
    // How long a host waits for the answer to a transfer before it gives it
    // up (the USB core's limit for a control transfer, which every feature
    // report is).
    static constexpr std::chrono::milliseconds kUnansweredLimit{5000};

    Bus();
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // ---- devices ----
    // Adds a device; its interfaces come from the description's report
    // descriptor. A description without a serial gets the device id.
    DeviceId AddDevice(const DeviceDescription& description, std::shared_ptr<VirtualDevice> device,
                       bool plugged = true);
    DeviceId AddDevice(MadeDevice made, bool plugged = true);
    void Unplug(DeviceId id); // open handles die, readers wake, removal events
    void Plug(DeviceId id);   // arrival events; old handles stay dead
    bool IsPlugged(DeviceId id) const;
    std::vector<DeviceId> Devices() const;
    DeviceDescription Description(DeviceId id) const;
    std::vector<InterfaceInfo> Interfaces(DeviceId id) const;
    // Path of one collection of a device ("" when it has none).
    std::string InterfacePath(DeviceId id, std::uint16_t usagePage, std::uint16_t usage = 1) const;
    std::string DeviceKey(DeviceId id) const;

    // ---- faults ----
    // The n-th report (set or get) from now on is refused (1 = the next one).
    void RefuseReport(DeviceId id, int n);
    // Every report for which the predicate holds is refused (bytes as sent).
    void RefuseWhen(DeviceId id, std::function<bool(const std::vector<std::uint8_t>&)> predicate);
    // The device is pulled out when its n-th report from now on arrives
    // (that report already fails): a device that vanishes mid-transfer.
    void UnplugAtReport(DeviceId id, int n);
    void ClearRefusals(DeviceId id);
    // How long an unanswered report holds its sender on this bus (tests
    // that need not wait for a real host's limit).
    void SetUnansweredLimit(std::chrono::milliseconds limit);

    // ---- input reports ----
    // Queues an input report for every open handle on the collection with
    // the given usage page; padded to the collection's input length. The
    // number of handles it was queued for.
    int InjectInput(DeviceId id, std::vector<std::uint8_t> report, std::uint16_t usagePage);
    int OpenHandles(DeviceId id) const;
    // Waits until exactly `count` threads wait in ReadInput on the device's
    // handles; false when that did not come within the limit.
    bool WaitForReaders(DeviceId id, int count, std::chrono::milliseconds limit) const;
    // Closes every open handle and waits until no reader is left inside
    // ReadInput (the end of a test's sim).
    void CloseAll();

    // ---- report log ----
    std::vector<ReportRecord> ReportLog(DeviceId id) const;
    std::vector<ReportRecord> SetReports(DeviceId id) const; // set reports only, accepted or not
    void ClearLog(DeviceId id);

    // ---- transport side (used by the sim transport) ----
    std::vector<InterfaceInfo> Enumerate() const;
    Handle Open(const std::string& path, Access access);
    void Close(Handle h);
    bool SetFeature(Handle h, const std::uint8_t* data, std::size_t length);
    bool GetFeature(Handle h, std::uint8_t* data, std::size_t length);
    bool ReadInput(Handle h, std::uint8_t* data, std::size_t length, std::size_t* got, ReadCancel* cancel);
    void SetHotplugCallback(HotplugCallback cb);
    std::string DeviceKeyOf(Handle h) const;
    bool InterfaceOf(Handle h, InterfaceInfo* info) const;

private:
    struct Device;
    struct OpenHandle;

    Device& device(DeviceId id);
    const Device& device(DeviceId id) const;
    std::shared_ptr<OpenHandle> handle(Handle h) const;
    // Counts a report; true when it is refused. May pull the device out
    // (removal events are then added to *removals).
    bool refuse(Device& d, const std::vector<std::uint8_t>& bytes, std::vector<HotplugEvent>* removals);
    void unplugLocked(Device& d, std::vector<HotplugEvent>* removals);
    bool feature(Handle h, std::uint8_t* data, std::size_t length, ReportRecord::Type type);
    void deliver(const std::vector<HotplugEvent>& events);
    std::vector<HotplugEvent> events(const Device& d, bool arrival) const;

    mutable std::mutex mutex_;
    std::condition_variable inputArrived_;
    std::condition_variable readerLeft_;
    std::condition_variable devicePulled_; // a device was unplugged
    mutable std::condition_variable readersChanged_;
    std::chrono::milliseconds unansweredLimit_ = kUnansweredLimit;
    int readers_ = 0;                   // threads inside ReadInput
    std::map<DeviceId, int> readersOn_; // the same, by device
    std::map<DeviceId, std::unique_ptr<Device>> devices_;
    std::map<Handle, std::shared_ptr<OpenHandle>> handles_;
    DeviceId nextId_ = 1;
    Handle nextHandle_ = 100;
    std::mutex callbackMutex_;
    HotplugCallback callback_;
};

} // namespace hid::sim
