// Writing the mouse's register image: runs through FindDev::WriteBlock on
// the apply's handle, then one save on that same device.
#include "device/ApplyMessages.h"
#include "device/MouseApply4th.h"
#include "platform/win/MessageQueue.h"

namespace {

class FindDevTarget : public RegisterTarget {
public:
    FindDevTarget(FindDev& dev, hid::Handle handle) : dev_(dev), handle_(handle) {}

    bool WriteRun(std::uint16_t address, const std::uint8_t* data, int length) override {
        return dev_.WriteBlock(handle_, address, data, length) == 1;
    }
    // The save goes to the same device as the runs, never to whichever
    // device happens to be selected by then.
    bool Save() override { return dev_.SaveConfig(handle_) == 1; }

private:
    FindDev& dev_;
    hid::Handle handle_;
};

} // namespace

ApplyResult MouseApply4th::ApplyAll(hid::Handle handle, ApplyProgressSink* sink) {
    const MouseImage built = BuildImage();
    switch (built.status) {
    case MouseImageStatus::Ok:
        break;
    case MouseImageStatus::TooLarge:
        if (m_hMainWnd)
            win::PostMessage(m_hMainWnd, WM_MAX_DATA_WARN, 0, 0);
        return ApplyResult::TooLarge;
    case MouseImageStatus::StreamOverflow:
    case MouseImageStatus::NameTooLong:
        return ApplyResult::BadSettings;
    }
    if (!hid::IsValid(handle))
        return ApplyResult::NoDevice;

    const auto report = [sink](int percent) {
        if (sink)
            sink->OnApplyProgress(percent);
    };
    hid::DeviceLock lock(handle);
    FindDevTarget target(m_FindDev, handle);
    const RegisterWriteResult written = WriteRegisterImage(built.image, built.writeEnd, target, report);
    switch (written) {
    case RegisterWriteResult::Written:
        report(100);
        return ApplyResult::Written;
    case RegisterWriteResult::RunRefused:
        report(0);
        return ApplyResult::DeviceRefused;
    case RegisterWriteResult::SaveRefused:
        report(0);
        return ApplyResult::SaveRefused;
    }
    return ApplyResult::DeviceRefused;
}
