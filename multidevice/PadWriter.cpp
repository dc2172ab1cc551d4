#include "multidevice/PadWriter.h"

ApplyResult PadWriter::ReadIdentity(FindDev& channel, hid::Handle handle) {
    m_IdentityRead = static_cast<bool>(channel.GetDevIdentity(handle, m_Model.m_Pid, m_Model.m_Vid));
    return ApplyResult::Written;
}

BuiltImage PadWriter::BuildImage() {
    BuiltImage result;
    result.transfer = {m_Model.BuildImage(), kPadWriteEnd, kPadRunMax};
    return result;
}

std::optional<IdentityAfterImage> PadWriter::IdentityToWrite() const {
    // The ids come from this pad in this run; without them the name stays.
    constexpr IdentityRule kPadIdentity{kPadNameAddress, false, false,
                                        "pad identity not readable; name not checked\n"};
    return IdentityAfterImage{kPadIdentity, m_Model.m_DevName, m_Model.m_Pid, m_Model.m_Vid, m_IdentityRead};
}

ApplyResult PadApply::ApplyAll(hid::Handle handle, ApplyProgressSink* sink) {
    PadWriter writer(*this);
    const ApplyResult result = RunDeviceWrite(writer, m_FindDev, handle, SinkProgress(sink));
    *this = std::move(writer.Model()); // the ids read from the pad
    return result;
}
