#include "device/ApplyThread.h"

#include <string>

#include "device/Log.h"
#include "platform/win/Time.h"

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

ApplyResult LegacyApply(MouseApply4th& model, const DevEntry& entry) {
    model.m_DevKind = entry.IsStore;
    model.m_CmdBuf = {7, 0x10, 0, 0, 0, 0, 0, 0};
    const hid::Handle h = g_hDevWr.load();
    if (!hid::IsValid(h))
        return ApplyResult::NoDevice;
    const int keys = model.SendKeyMapCmd();
    model.SendDpiCmd();
    const int m = LegacyModeValue(entry.IsStore, model.m_LedMode, model.m_SpeedReg);
    const auto x = static_cast<std::uint8_t>((m * 16 + m / 256) & 0xFF);
    const bool mode = model.m_FindDev.SendCommand(h, 0x13, 0x7F, x, 0x00, 0x00, 0x20, 0x07);
    bool level = true;
    if (entry.IsStore == 0) {
        const int i = model.m_CurDpi;
        const int v = model.m_DpiCode[i % kMouseDpiLevels];
        level = model.m_FindDev.SendCommand(h, 0x09, static_cast<std::uint8_t>(i),
                                            static_cast<std::uint8_t>((m + 16 * v - 128) & 0xFF));
    }
    return (keys == 1 && mode && level) ? ApplyResult::Written : ApplyResult::DeviceRefused;
}

} // namespace

win::Mutex& ApplyMutex() {
    static win::Mutex mutex;
    return mutex;
}

int LegacyModeValue(int generation, int ledMode, int speed) {
    if (generation != 0)
        return ledMode == 13 ? 0x703 : speed * 256 + ledMode;
    if (ledMode != 0)
        return ledMode == 2 ? 0x602 : ledMode == 13 ? 0x703 : 0;
    return speed == 1 ? 0x301 : 0;
}

ApplyResult ApplyThd(const ApplyJob& job) {
    win::MutexLock lock(ApplyMutex());
    LogInfo("ApplyThd start");
    ApplyResult result = ApplyResult::NoDevice;
    const bool haveEntry = job.devices && job.selected && job.model && *job.selected >= 0 &&
                           *job.selected < static_cast<int>(job.devices->size());
    if (haveEntry) {
        const DevEntry entry = (*job.devices)[*job.selected];
        MouseApply4th& model = *job.model;
        if (entry.IsStore == 4) {
            model.PrepareKeyMap();
            model.PrepareShortcutMacros();
            model.m_CustomIdEn = entry.Exist == 1 ? CustomIdentityFlag(model.m_FindDev, entry.hDevWr) : 0;
            model.m_ForeignId = (entry.Vid != kOwnVid || entry.Pid != kOwnPid) ? 1 : 0;
            LogInfo(("hDevWr=" + std::to_string(entry.hDevWr)).c_str());
            result = entry.Exist == 1 ? model.ApplyAll(entry.hDevWr, job.sink) : ApplyResult::NoDevice;
        } else {
            result = LegacyApply(model, entry);
        }
    }
    LogInfo("ApplyThd end");
    win::Sleep(20);
    if (job.sink)
        job.sink->OnApplyFinished(result);
    return result;
}

ApplyResult WrenfoldApplyThd(const WrenfoldApplyJob& job) {
    ApplyResult result = ApplyResult::NoDevice;
    switch (job.kind) {
    case 1:
        if (job.mouse) {
            job.mouse->PrepareKeyMap();
            job.mouse->PrepareShortcutMacros();
            result = job.mouse->ApplyAll(job.mouseHandle, job.sink);
        }
        break;
    case 2:
        if (job.keyboardWriter)
            result = job.keyboardWriter(job.sink);
        break;
    case 3:
        if (job.padWriter)
            result = job.padWriter(job.sink);
        break;
    default:
        break;
    }
    win::Sleep(20);
    if (job.sink)
        job.sink->OnApplyFinished(result);
    return result;
}

void ApplyWorker::Start(const WrenfoldApplyJob& job) {
    Join();
    thread_ = std::thread([job] { WrenfoldApplyThd(job); });
}

void ApplyWorker::Start(const ApplyJob& job) {
    Join();
    thread_ = std::thread([job] { ApplyThd(job); });
}

void ApplyWorker::Join() {
    if (thread_.joinable())
        thread_.join();
}
