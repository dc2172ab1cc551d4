// Virtual devices of the product line, for tests and demos.
//
// A Bus holds the virtual devices; SimTransport (ScopedSim.h) serves them
// through the hid::Transport interface. Each device has a vendor read
// collection (usage page 0xFF00, usage 1, input report 6), a vendor write
// collection (usage page 0xFF01, usage 1, feature report 7) and, optionally,
// an ordinary mouse or keyboard collection. Feature report 7 drives a 64 KiB
// register memory:
//   07 18 03 i aLo aHi d n-1   stage byte i of the run at the address
//   07 18 09 00 aLo aHi 00 n-1 commit: staged bytes of the run land in memory
//   07 18 00 ...               close: staged bytes not committed are dropped
//   07 18 05 i aLo aHi 00 n-1  select byte i for the next 8-byte get (byte 1)
//   07 18 10 ...               save: memory is copied to the saved image
// Every other command is accepted and only logged. Gets of report 7 answer
// by length: 8 bytes = the selected register in byte 1 and the profile in
// bits 2..3 of byte 6; 16 bytes = the report word in bytes 14..15; 32 bytes
// = 7 in byte 0 and the generation in byte 16.
//
// Hot-plug events are delivered on the thread that adds, plugs or unplugs
// a device, after the bus has released its lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid/Hid.h"

namespace hid::sim {

using DeviceId = int;

// The ordinary (non-vendor) collection a virtual device carries besides
// the two vendor collections.
enum class Ordinary { None, Mouse, Keyboard };

struct DeviceSpec {
    std::uint16_t vendorId = 0x30FA;
    std::uint16_t productId = 0;
    std::wstring product;
    Ordinary ordinary = Ordinary::Mouse;
    bool vendorRead = true;                 // collection 0xFF00/1 present
    bool vendorWrite = true;                // collection 0xFF01/1 present
    std::uint16_t inputReportLength = 64;   // of the vendor read collection
    std::uint16_t featureReportLength = 65; // of the vendor write collection
    std::uint16_t reportWord = 0;           // bytes 14..15 of the 16-byte get
    std::uint8_t generation = 0;            // byte 16 of the 32-byte get
    int profile = 0;                        // 0..3, bits 2..3 of byte 6 of the 8-byte get
    std::string serial;                     // part of the paths; "" = from the device id

    static DeviceSpec Mouse(std::uint16_t pid, std::wstring product);
    static DeviceSpec Keyboard(std::uint16_t pid, std::wstring product);
    static DeviceSpec Pad(std::uint16_t pid, std::wstring product);
};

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
    Bus();
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // ---- devices ----
    DeviceId AddDevice(const DeviceSpec& spec, bool plugged = true);
    void Unplug(DeviceId id); // open handles die, readers wake, removal events
    void Plug(DeviceId id);   // arrival events; old handles stay dead
    bool IsPlugged(DeviceId id) const;
    std::vector<DeviceId> Devices() const;
    DeviceSpec Spec(DeviceId id) const;
    std::vector<InterfaceInfo> Interfaces(DeviceId id) const;
    // Path of one collection of a device ("" when it has none).
    std::string InterfacePath(DeviceId id, std::uint16_t usagePage, std::uint16_t usage = 1) const;
    std::string DeviceKey(DeviceId id) const;

    // ---- device state ----
    void SetProfile(DeviceId id, int profile);
    void SetReportWord(DeviceId id, std::uint16_t word);
    void SetGeneration(DeviceId id, std::uint8_t generation);
    std::vector<std::uint8_t> Memory(DeviceId id, std::uint16_t address, std::size_t n) const;
    std::vector<std::uint8_t> SavedMemory(DeviceId id, std::uint16_t address, std::size_t n) const;
    void SetMemory(DeviceId id, std::uint16_t address, const std::vector<std::uint8_t>& bytes);

    // ---- faults ----
    // The n-th report (set or get) from now on is refused (1 = the next one).
    void RefuseReport(DeviceId id, int n);
    // Every report for which the predicate holds is refused (bytes as sent).
    void RefuseWhen(DeviceId id, std::function<bool(const std::vector<std::uint8_t>&)> predicate);
    // The device is pulled out when its n-th report from now on arrives
    // (that report already fails): a device that vanishes mid-transfer.
    void UnplugAtReport(DeviceId id, int n);
    void ClearRefusals(DeviceId id);

    // ---- input reports ----
    // Queues an input report for every open handle on the collection
    // (default: the vendor read collection); padded to the input length.
    void InjectInput(DeviceId id, std::vector<std::uint8_t> report, std::uint16_t usagePage = 0xFF00);
    int OpenHandles(DeviceId id) const;
    // Closes every open handle and waits until no reader is left inside
    // ReadInput (the end of a test's sim).
    void CloseAll();

    // ---- report log ----
    std::vector<ReportRecord> ReportLog(DeviceId id) const;
    std::vector<ReportRecord> SetReports(DeviceId id) const; // set reports only, accepted or not
    void ClearLog(DeviceId id);

    // ---- transport side (used by SimTransport) ----
    std::vector<InterfaceInfo> Enumerate() const;
    Handle Open(const std::string& path, Access access);
    void Close(Handle h);
    bool SetFeature(Handle h, const std::uint8_t* data, std::size_t length);
    bool GetFeature(Handle h, std::uint8_t* data, std::size_t length);
    bool ReadInput(Handle h, std::uint8_t* data, std::size_t length, std::size_t* got);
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
    int readers_ = 0; // threads inside ReadInput
    std::map<DeviceId, std::unique_ptr<Device>> devices_;
    std::map<Handle, std::shared_ptr<OpenHandle>> handles_;
    DeviceId nextId_ = 1;
    Handle nextHandle_ = 100;
    std::mutex callbackMutex_;
    HotplugCallback callback_;
};

// Adds the devices described in a JSON file:
//   {"devices": [{"vid": "30FA", "pid": "1441", "product": "Zel_Qor-VX1",
//                 "kind": "mouse" | "keyboard" | "pad", "reportWord": 0,
//                 "generation": 0, "profile": 0, "inputReportLength": 64,
//                 "memory": [{"address": 0, "bytes": [1, 2]}]}]}
// (a top-level array works too; vid/pid as hex text or numbers). Returns
// false with a message when the file is missing or malformed; devices read
// before the fault stay.
bool LoadDevices(Bus& bus, const std::filesystem::path& file, std::string* error = nullptr);

} // namespace hid::sim
