// The keyboard's Apply: reads the ids and the base address, builds the
// register image and writes it in runs of at most 8 bytes inside 8-byte
// blocks, saves, and makes the keyboard carry its name and ids.
#include <algorithm>

#include "device/ApplyMessages.h"
#include "keyboard/KeyboardApply.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

constexpr const wchar_t* kProgressWindowTitle = L"popApplyProgress";

// Progress without a sink goes to the progress window, found by its title.
class ProgressReport {
public:
    explicit ProgressReport(ApplyProgressSink* sink) : sink_(sink) {}

    void Percent(int percent) const {
        if (sink_) {
            sink_->OnApplyProgress(percent);
            return;
        }
        if (win::HWND window = win::FindWindow(nullptr, kProgressWindowTitle))
            win::SendMessage(window, WM_APPLY_PROGRESS, static_cast<win::WPARAM>(percent), 0);
    }

    // A success has already shown 100; a failure shows 0.
    ApplyResult Finish(ApplyResult result) const {
        if (sink_)
            sink_->OnApplyFinished(result);
        else if (!Succeeded(result))
            Percent(0);
        return result;
    }

private:
    ApplyProgressSink* sink_;
};

// Sends the runs of the shared image writer to one keyboard, each cut at the
// keyboard's 8-byte blocks, and reports the share of the image written after
// every run it sends.
class KeyboardRunTarget : public RegisterTarget {
public:
    KeyboardRunTarget(FindDev& channel, hid::Handle handle, std::size_t imageBytes, const ProgressReport& progress)
        : channel_(channel), handle_(handle), total_(std::max<std::size_t>(imageBytes, 1)), progress_(progress) {}

    bool WriteRun(std::uint16_t address, const std::uint8_t* data, int length) override {
        int done = 0;
        while (done < length) {
            const int at = address + done;
            const int n = std::min(length - done, kKeyboardRunBlock - at % kKeyboardRunBlock);
            if (!channel_.WriteBlock(handle_, at, data + done, n))
                return false;
            done += n;
            written_ += static_cast<std::size_t>(n);
            progress_.Percent(static_cast<int>(std::min<std::size_t>(100, written_ * 100 / total_)));
        }
        return true;
    }

    // The save goes to the selected device's handle; it is sent only while
    // that is the keyboard the runs went to, so no other device makes this
    // image permanent.
    bool Save() override { return g_hDevWr.load() == handle_ && channel_.SaveConfig() == 1; }

private:
    FindDev& channel_;
    hid::Handle handle_;
    std::size_t total_;
    std::size_t written_ = 0;
    const ProgressReport& progress_;
};

} // namespace

ApplyResult KeyboardApply::ApplyAll(hid::Handle handle, ApplyProgressSink* sink) {
    const ProgressReport progress(sink);
    if (!hid::IsValid(handle))
        return progress.Finish(ApplyResult::NoDevice);
    // One register transfer: no other sender gets between its reports.
    hid::DeviceLock lock(handle);

    const bool identityRead = m_FindDev.GetDevIdentity(handle, m_Pid, m_Vid) != 0;
    const int base = m_FindDev.ReadFeatureWord(handle);

    const KeyboardImage built = BuildImage(base);
    m_SelColour = built.selectedColour;
    if (built.status != KeyboardImageStatus::Ok) {
        win::PostMessage(m_hOwner, WM_MAX_DATA_WARN, 0, 0);
        return progress.Finish(built.status == KeyboardImageStatus::TooLarge ? ApplyResult::TooLarge
                                                                             : ApplyResult::BadSettings);
    }
    m_MacroSizes = built.bodySizes;

    KeyboardRunTarget target(m_FindDev, handle, built.image.size(), progress);
    switch (WriteRegisterImage(built.image, built.end, target)) {
    case RegisterWriteResult::RunRefused:
        return progress.Finish(ApplyResult::DeviceRefused);
    case RegisterWriteResult::SaveRefused:
        return progress.Finish(ApplyResult::SaveRefused);
    case RegisterWriteResult::Written:
        break;
    }

    // The next image's mode nibbles start from the mode just written.
    m_ModeNibbles = {static_cast<std::uint8_t>(m_Mode & 0xFF), static_cast<std::uint8_t>(m_ModeExtra1 & 0xFF),
                     static_cast<std::uint8_t>(m_ModeExtra2 & 0xFF)};

    // The ids written are the ones just read from this keyboard, never
    // stale or zero ones; without a name there is nothing to write.
    if (identityRead && !m_KBName.IsEmpty() &&
        !m_FindDev.WriteDevIdentity(handle, kKeyboardNameAddress, m_KBName, m_Pid, m_Vid))
        return progress.Finish(ApplyResult::DeviceRefused);
    progress.Percent(100);
    return progress.Finish(ApplyResult::Written);
}
