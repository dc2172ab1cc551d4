// Interface-level HID access, shaped like the Windows HID API the programs
// were written against: one interface is one top-level collection; handles
// are small integers (-1 and 0 mean "no handle"); feature reports are set
// and got whole; input reports are read blocking, and closing the handle or
// cancelling the read wakes the reader. The transport (real hidraw devices
// or the virtual devices of the sim bus) is chosen once per process from
// the environment: HID_TRANSPORT=hidapi (default) or HID_TRANSPORT=sim.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hid {

using Handle = std::intptr_t;
constexpr Handle kInvalidHandle = -1;

inline bool IsValid(Handle h) {
    return h != kInvalidHandle && h != 0;
}

// One top-level collection of one device.
struct InterfaceInfo {
    std::string path;      // unique per interface; carries VID_xxxx&PID_yyyy
    std::string deviceKey; // the same for every interface of one physical device
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::wstring product; // HID product string
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    std::uint16_t inputReportLength = 0; // including the report id byte
    std::uint16_t outputReportLength = 0;
    std::uint16_t featureReportLength = 0;
};

enum class Access { Query, Read, Write };

// Calls off a blocked read of input reports from another thread, as
// CancelIoEx calls off a waiting ReadFile: the read that waits with the
// token returns false without taking a report, and so does every read with
// it until Reset. A report the read had taken before is still returned, so
// none is lost. One read at a time waits with a token.
class ReadCancel {
public:
    ReadCancel() = default;
    ReadCancel(const ReadCancel&) = delete;
    ReadCancel& operator=(const ReadCancel&) = delete;

    void Cancel();
    void Reset();
    bool Cancelled() const { return cancelled_; }

    // For transports: while it lives, Cancel calls `wake`, which makes the
    // waiting read look at Cancelled() again. A null token is allowed.
    class Waiting {
    public:
        Waiting(ReadCancel* token, std::function<void()> wake);
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        ReadCancel* token_;
    };

private:
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_; // guards wake_
    std::function<void()> wake_;
};

// Arrival or removal of one interface; name has the Windows form
// "\\?\HID#VID_xxxx&PID_yyyy#...".
struct HotplugEvent {
    bool arrival = false;
    std::wstring interfaceName;
};
using HotplugCallback = std::function<void(const HotplugEvent&)>;

// What a transport provides. Implementations: hidapi/ and sim/.
class Transport {
public:
    virtual ~Transport() = default;
    // The transport's name for messages: "hidapi" or "sim".
    virtual const char* Name() const = 0;
    virtual std::vector<InterfaceInfo> Enumerate() = 0;
    virtual Handle Open(const std::string& path, Access access) = 0;
    virtual void Close(Handle h) = 0;
    // data[0] is the report id; returns false when refused or the handle is bad.
    virtual bool SetFeature(Handle h, const std::uint8_t* data, std::size_t length) = 0;
    // data[0] holds the report id on entry; the report replaces data.
    virtual bool GetFeature(Handle h, std::uint8_t* data, std::size_t length) = 0;
    // Blocks until a report arrives (true, *got set) or the handle is closed,
    // the device is gone or `cancel` (may be null) is cancelled (false).
    virtual bool ReadInput(Handle h, std::uint8_t* data, std::size_t length, std::size_t* got,
                           ReadCancel* cancel) = 0;
    // Starts delivering hot-plug events; the callback runs on a transport
    // thread (hidapi: the udev monitor; sim: the thread that plugs).
    virtual void SetHotplugCallback(HotplugCallback cb) = 0;
    // The physical device behind a handle ("" for a bad handle).
    virtual std::string DeviceKeyOf(Handle h) = 0;
    // The interface behind an open handle (attributes, product string,
    // capabilities); false for a bad handle or a device that is gone.
    virtual bool InterfaceOf(Handle h, InterfaceInfo* info) {
        (void)h;
        (void)info;
        return false;
    }
};

// The process-wide transport, chosen from HID_TRANSPORT on first use.
Transport& transport();
// Replaces the process-wide transport (tests); returns the previous one.
std::unique_ptr<Transport> SetTransport(std::unique_ptr<Transport> t);

// Thin free functions over transport(), named after the Windows calls.
std::vector<InterfaceInfo> EnumerateInterfaces();
Handle OpenInterface(const std::string& path, Access access);
void CloseHandle(Handle h);
bool SetFeature(Handle h, const std::uint8_t* data, std::size_t length);
bool GetFeature(Handle h, std::uint8_t* data, std::size_t length);
bool ReadInputReport(Handle h, std::uint8_t* data, std::size_t length, std::size_t* got,
                     ReadCancel* cancel = nullptr);
void SetHotplugCallback(HotplugCallback cb);
// Queries on an open handle, named after the Windows calls
// (HidD_GetAttributes, HidD_GetProductString, HidP_GetCaps).
bool GetAttributes(Handle h, std::uint16_t* vendorId, std::uint16_t* productId);
bool GetProductString(Handle h, std::wstring* product);
bool GetInterfaceInfo(Handle h, InterfaceInfo* info);

// Sending on one physical device is serialised: every sender holds this
// lock for one report or one whole register transfer. It is recursive, so a
// transfer may hold it around the per-run sends that take it again.
class DeviceLock {
public:
    explicit DeviceLock(Handle h);
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    std::shared_ptr<std::recursive_mutex> mutex_;
};

} // namespace hid
