#include "multidevice/PadWriter.h"

#include "platform/win/Debug.h"

ApplyResult PadWriter::ReadIdentity(FindDev& channel, hid::Handle handle) {
    m_IdentityRead = channel.GetDevIdentity(handle, m_Model.m_Pid, m_Model.m_Vid) != 0;
    return ApplyResult::Written;
}

BuiltImage PadWriter::BuildImage() {
    BuiltImage result;
    result.transfer = {m_Model.BuildImage(), kPadWriteEnd, kPadRunMax};
    return result;
}

ApplyResult PadWriter::WriteAfterImage(FindDev& channel, hid::Handle handle) {
    // The ids come from this pad in this run; without them the name stays.
    if (!m_IdentityRead) {
        win::OutputDebugStringA("pad identity not readable; name not checked\n");
        return ApplyResult::Written;
    }
    if (!channel.WriteDevIdentity(handle, kPadNameAddress, m_Model.m_DevName, m_Model.m_Pid, m_Model.m_Vid))
        return ApplyResult::DeviceRefused;
    return ApplyResult::Written;
}

ApplyResult PadApply::ApplyAll(hid::Handle handle, ApplyProgressSink* sink) {
    PadWriter writer(*this);
    const ApplyResult result = RunDeviceWrite(writer, m_FindDev, handle, SinkProgress(sink));
    *this = std::move(writer.Model()); // the ids read from the pad
    return result;
}
