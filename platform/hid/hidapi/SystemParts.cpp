// The real parts: libhidapi-hidraw, /sys/class/hidraw and libudev.
#include <hidapi/hidapi.h>

#include "platform/hid/hidapi/HidapiParts.h"
#include "platform/hid/hidapi/SysfsDevices.h"
#include "platform/hid/hidapi/UdevMonitor.h"

namespace hid::hidapi {

namespace {

// Owns one open hid_device and closes it on destruction. Copying is deleted, so the handle is
// closed once. Each call forwards to the matching hidapi function and returns its result
// unchanged.
class LibraryDevice : public HidrawDevice {
public:
    explicit LibraryDevice(hid_device* device) : device_(device) {}
    ~LibraryDevice() override { hid_close(device_); }
    LibraryDevice(const LibraryDevice&) = delete;
    LibraryDevice& operator=(const LibraryDevice&) = delete;

    int SendFeatureReport(const std::uint8_t* data, std::size_t length) override {
        return hid_send_feature_report(device_, data, length);
    }
    int GetFeatureReport(std::uint8_t* data, std::size_t length) override {
        return hid_get_feature_report(device_, data, length);
    }
    int ReadTimeout(std::uint8_t* data, std::size_t length, int milliseconds) override {
        return hid_read_timeout(device_, data, length, milliseconds);
    }

private:
    hid_device* device_;
};

class Library : public HidrawLibrary {
public:
    // hidapi stays initialised for as long as this object lives. SystemParts holds it through a
    // shared_ptr, so hid_exit runs when the last holder lets go.
    Library() { hid_init(); }
    ~Library() override { hid_exit(); }

    std::unique_ptr<HidrawDevice> Open(const std::string& devicePath) override {
        hid_device* device = hid_open_path(devicePath.c_str());
        // A path that hidapi cannot open yields nullptr rather than a device.
        return device ? std::make_unique<LibraryDevice>(device) : nullptr;
    }
};

class UdevEvents : public NodeEvents {
public:
    std::unique_ptr<NodeWatch> Watch(NodeCallback callback) override {
        // Each Watch starts its own monitor thread. That thread stops when the returned watch is
        // destroyed.
        return std::make_unique<UdevMonitor>(std::move(callback));
    }
};

} // namespace

Parts SystemParts() {
    return Parts{std::make_shared<Library>(), MakeSysfsTree(), std::make_shared<UdevEvents>()};
}

} // namespace hid::hidapi
