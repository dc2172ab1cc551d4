#include "mouse/MouseWriter.h"

#include "device/ApplyMessages.h"
#include "platform/win/MessageQueue.h"

namespace {

constexpr int kOwnVid = 0x30FA;
constexpr int kOwnPid = 0x1040;

// Custom-identity flag of a register-image mouse, from the ids read from the
// device itself just now: off for the line's own 30FA/1040, on for any other
// device, and off when the ids could not be read (nothing unread or zero is
// ever written as an identity).
int CustomIdentityFlag(FindDev& channel, hid::Handle handle) {
    int pid = 0, vid = 0;
    if (!channel.GetDevIdentity(handle, pid, vid) || pid <= 0 || vid <= 0)
        return 0;
    return pid == kOwnPid ? (vid != kOwnVid ? 1 : 0) : 1;
}

// The mouse's identity write: the ids must be real ones (never unread or
// zero), and without a name nothing is written.
constexpr IdentityRule kMouseIdentity{kMouseNameAddress, true, true, nullptr};

} // namespace

ApplyResult MouseImageWriter::ReadIdentity(FindDev& channel, hid::Handle handle) {
    if (!m_Model.Edition().mouseIdentityAfterImage) {
        m_Model.m_CustomIdEn = CustomIdentityFlag(channel, handle);
        return ApplyResult::Written;
    }
    // The image carries no identity; the identity write after the save
    // takes these ids.
    m_Model.m_CustomIdEn = 0;
    m_IdentityRead = static_cast<bool>(channel.GetDevIdentity(handle, m_Pid, m_Vid));
    return ApplyResult::Written;
}

std::optional<IdentityAfterImage> MouseImageWriter::IdentityToWrite() const {
    if (!m_Model.Edition().mouseIdentityAfterImage)
        return std::nullopt;
    return IdentityAfterImage{kMouseIdentity, m_Model.DEV_STRING, m_Pid, m_Vid, m_IdentityRead};
}

BuiltImage MouseImageWriter::BuildImage() {
    MouseImage built = m_Model.BuildImage();
    BuiltImage result;
    switch (built.status) {
    case MouseImageStatus::Ok:
        result.transfer = {std::move(built.image), built.writeEnd};
        break;
    case MouseImageStatus::TooLarge:
        if (m_Model.m_hMainWnd)
            win::PostMessage(m_Model.m_hMainWnd, WM_MAX_DATA_WARN, 0, 0);
        result.status = ApplyResult::TooLarge;
        break;
    case MouseImageStatus::StreamOverflow:
    case MouseImageStatus::NameTooLong:
        result.status = ApplyResult::BadSettings;
        break;
    }
    return result;
}

MouseCommandWriter::MouseCommandWriter(MouseApply4th model, int generation) : m_Model(std::move(model)) {
    m_Model.m_DevKind = generation;
}

ApplyResult MouseCommandWriter::Write(FindDev& channel, hid::Handle handle, const ImageTransfer&,
                                      const RegisterProgress&) {
    const int generation = m_Model.m_DevKind;
    // Every command is checked: one refused report fails the apply.
    const int keys = m_Model.SendKeyMapCmd(channel, handle);
    const bool dpi = m_Model.SendDpiCmd(channel, handle);
    const int m = LegacyModeValue(generation, m_Model.m_LedMode, m_Model.m_SpeedReg);
    const auto x = static_cast<std::uint8_t>((m * 16 + m / 256) & 0xFF);
    const bool mode = channel.SendCommand(handle, 0x13, 0x7F, x, 0x00, 0x00, 0x20, 0x07);
    bool level = true;
    if (generation == 0) {
        const int i = m_Model.m_CurDpi;
        const int v = m_Model.m_DpiCode[i % kMouseDpiLevels];
        level = channel.SendCommand(handle, 0x09, static_cast<std::uint8_t>(i),
                                    static_cast<std::uint8_t>((m + 16 * v - 128) & 0xFF));
    }
    return (keys == 1 && dpi && mode && level) ? ApplyResult::Written : ApplyResult::DeviceRefused;
}

bool TakesRegisterImage(const EditionProfile& edition, int generation) {
    return edition.everyMouseByImage || generation == kRegisterImageGeneration;
}

ApplyJob MakeMouseApplyJob(MouseApply4th& model, const DevEntry& entry, ApplyProgressSink* sink) {
    ApplyJob job(model.Edition());
    job.sink = sink;
    if (TakesRegisterImage(model.Edition(), entry.IsStore)) {
        model.PrepareKeyMap();
        model.PrepareShortcutMacros();
        job.writer = std::make_unique<MouseImageWriter>(model);
    } else {
        job.writer = std::make_unique<MouseCommandWriter>(model, entry.IsStore);
    }
    // Every generation is written through the entry's own handle, never
    // through whichever device is selected by the time the worker runs.
    job.handle = entry.Exist == 1 ? entry.hDevWr : hid::kInvalidHandle;
    if (entry.Exist == 1)
        job.target = WriteTargetOf(entry);
    return job;
}

int LegacyModeValue(int generation, int ledMode, int speed) {
    if (generation != 0)
        return ledMode == 13 ? 0x703 : speed * 256 + ledMode;
    if (ledMode != 0)
        return ledMode == 2 ? 0x602 : ledMode == 13 ? 0x703 : 0;
    return speed == 1 ? 0x301 : 0;
}
