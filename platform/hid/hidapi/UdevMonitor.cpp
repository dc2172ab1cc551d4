/*
 * Runs a libudev netlink monitor, filtered to the hidraw subsystem, on a background thread. It
 * reports each add or remove to the callback with the node's sysname, and the callback is called
 * on that thread. The constructor starts the thread only after every setup step succeeds, so
 * running() is false after any failure. The destructor wakes the thread through the eventfd, joins
 * it, and only then releases the monitor and the udev context.
 */
#include "platform/hid/hidapi/UdevMonitor.h"

#include <cstring>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace hid::hidapi {

UdevMonitor::UdevMonitor(NodeCallback cb) : callback_(std::move(cb)) {
    udev_ = udev_new();
    if (!udev_)
        return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_)
        return;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0)
        return;
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    if (stopFd_ < 0)
        return;
    thread_ = std::thread([this] { run(); });
}

UdevMonitor::~UdevMonitor() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        // Writing a nonzero count makes the eventfd readable, which run takes as the stop signal.
        // The join has to come before the unref calls below, because the thread still reads
        // monitor_.
        [[maybe_unused]] const ssize_t n = write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (stopFd_ >= 0)
        close(stopFd_);
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

void UdevMonitor::run() {
    pollfd fds[2] = {{udev_monitor_get_fd(monitor_), POLLIN, 0}, {stopFd_, POLLIN, 0}};
    for (;;) {
        // A failed poll is simply retried.
        if (poll(fds, 2, -1) < 0)
            continue;
        // Stop is checked before udev input, so events still pending when destruction begins are
        // dropped.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        udev_device* dev = udev_monitor_receive_device(monitor_);
        if (!dev)
            continue;
        const char* action = udev_device_get_action(dev);
        const char* name = udev_device_get_sysname(dev);
        if (action && name) {
            // Actions other than add and remove are ignored, as are devices with no action or
            // sysname.
            if (std::strcmp(action, "add") == 0)
                callback_(true, name);
            else if (std::strcmp(action, "remove") == 0)
                callback_(false, name);
        }
        udev_device_unref(dev);
    }
}

} // namespace hid::hidapi
