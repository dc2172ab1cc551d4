/*
 * Adapts the command channel to RegisterTarget and runs one image transfer through
 * WriteRegisterImage while holding the device's lock. It then maps the outcome to an ApplyResult.
 * DeviceTarget binds every block write and the save to the handle it was built with.
 */
#include "device/RegisterTransfer.h"

namespace {

// The command channel as the target of a transfer to one device.
class DeviceTarget : public RegisterTarget {
public:
    DeviceTarget(FindDev& channel, hid::Handle handle) : channel_(channel), handle_(handle) {}

    bool WriteRun(std::uint16_t address, const std::uint8_t* data, int length) override {
        // The write counts as accepted only when the channel returns exactly 1.
        return channel_.WriteBlock(handle_, address, data, length) == 1;
    }
    bool Save() override { return channel_.SaveConfig(handle_) == 1; }

private:
    FindDev& channel_;
    hid::Handle handle_;
};

} // namespace

RegisterProgress SinkProgress(ApplyProgressSink* sink) {
    // A null sink still yields a callable that does nothing, so callers can invoke the progress
    // function without checking it.
    return [sink](int percent) {
        if (sink)
            sink->OnApplyProgress(percent);
    };
}

ApplyResult WriteImageToDevice(FindDev& channel, hid::Handle handle, const RegisterImage& image, int writeEnd,
                               const RegisterProgress& progress, int runMax) {
    // One register transfer: no other sender gets between its reports.
    hid::DeviceLock lock(handle);
    DeviceTarget target(channel, handle);
    // Starts as DeviceRefused, so an outcome not matched by the switch is reported as a refusal.
    ApplyResult result = ApplyResult::DeviceRefused;
    switch (WriteRegisterImage(image, writeEnd, target, progress, runMax)) {
    case RegisterWriteResult::Written:
        // Success returns before progress(0), which leaves the final report to the caller.
        return ApplyResult::Written;
    case RegisterWriteResult::RunRefused:
        result = ApplyResult::DeviceRefused;
        break;
    case RegisterWriteResult::SaveRefused:
        result = ApplyResult::SaveRefused;
        break;
    }
    // Both failure paths reset the reported progress to 0.
    if (progress)
        progress(0);
    return result;
}
