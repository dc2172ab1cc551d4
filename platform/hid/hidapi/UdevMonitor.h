// Watches hidraw nodes come and go (libudev monitor) on a thread of its
// own; stopped and joined by the destructor.
#pragma once

#include <functional>
#include <string>
#include <thread>

struct udev;
struct udev_monitor;

namespace hid::hidapi {

class UdevMonitor {
public:
    // added is true for "add", false for "remove"; name is "hidrawN".
    using Callback = std::function<void(bool added, const std::string& name)>;

    explicit UdevMonitor(Callback cb);
    ~UdevMonitor();
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    bool running() const { return thread_.joinable(); }

private:
    void run();

    Callback callback_;
    int stopFd_ = -1; // eventfd that wakes the thread to stop
    ::udev* udev_ = nullptr;
    ::udev_monitor* monitor_ = nullptr;
    std::thread thread_;
};

} // namespace hid::hidapi
