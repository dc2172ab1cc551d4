// The keyboard's Apply: reads the ids and the base address, builds the
// register image and writes it in runs of at most 8 bytes inside 8-byte
// blocks, saves on the same keyboard, and makes it carry its name and ids.
#include "device/ApplyMessages.h"
#include "device/RegisterTransfer.h"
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

    // A success has already shown 100; a failure shows 0. The outcome
    // itself is the apply worker's to tell the sink.
    ApplyResult Finish(ApplyResult result) const {
        if (!Succeeded(result))
            Percent(0);
        return result;
    }

private:
    ApplyProgressSink* sink_;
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

    // Runs cut at the keyboard's 8-byte blocks; the save on this keyboard.
    const ApplyResult written = WriteImageToDevice(
        m_FindDev, handle, built.image, built.end, [&progress](int percent) { progress.Percent(percent); },
        kKeyboardRunBlock);
    if (!Succeeded(written))
        return written;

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
