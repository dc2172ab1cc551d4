// Watches hidraw nodes come and go (libudev monitor) on a thread of its
// own; stopped and joined by the destructor.
#pragma once

#include <string>
#include <thread>

#include "platform/hid/hidapi/HidapiParts.h"

struct udev;
struct udev_monitor;

namespace hid::hidapi {

class UdevMonitor : public NodeWatch {
public:
    // added is true for "add", false for "remove"; name is "hidrawN".
    explicit UdevMonitor(NodeCallback cb);
    ~UdevMonitor() override;
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    bool running() const { return thread_.joinable(); }

private:
    void run();

    NodeCallback callback_;
    int stopFd_ = -1; // eventfd that wakes the thread to stop
    ::udev* udev_ = nullptr;
    ::udev_monitor* monitor_ = nullptr;
    std::thread thread_;
};

} // namespace hid::hidapi
