// Writing the mouse's register image: runs through FindDev::WriteBlock on
// the apply's handle, then one save on that same device.
#include "device/ApplyMessages.h"
#include "device/MouseApply4th.h"
#include "device/RegisterTransfer.h"
#include "platform/win/MessageQueue.h"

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

    const RegisterProgress report = SinkProgress(sink);
    const ApplyResult result = WriteImageToDevice(m_FindDev, handle, built.image, built.writeEnd, report);
    if (Succeeded(result))
        report(100);
    return result;
}
