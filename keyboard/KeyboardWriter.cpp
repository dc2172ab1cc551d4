#include "keyboard/KeyboardWriter.h"

#include "device/ApplyMessages.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

constexpr const wchar_t* kProgressWindowTitle = L"popApplyProgress";

// Progress without a sink goes to the progress window, found by its title.
RegisterProgress ProgressTo(ApplyProgressSink* sink) {
    if (sink)
        return SinkProgress(sink);
    return [](int percent) {
        if (win::HWND window = win::FindWindow(nullptr, kProgressWindowTitle))
            win::SendMessage(window, WM_APPLY_PROGRESS, static_cast<win::WPARAM>(percent), 0);
    };
}

} // namespace

ApplyResult KeyboardWriter::ReadIdentity(FindDev& channel, hid::Handle handle) {
    m_IdentityRead = static_cast<bool>(channel.GetDevIdentity(handle, m_Model.m_Pid, m_Model.m_Vid));
    // Without its base the image has nowhere to go: nothing is written.
    const auto base = channel.ReadFeatureWord(handle);
    if (!base)
        return ApplyResult::DeviceRefused;
    m_Base = *base;
    return ApplyResult::Written;
}

BuiltImage KeyboardWriter::BuildImage() {
    KeyboardImage built = m_Model.BuildImage(m_Base);
    m_Model.m_SelColour = built.selectedColour;
    BuiltImage result;
    if (built.status != KeyboardImageStatus::Ok) {
        win::PostMessage(m_Model.m_hOwner, WM_MAX_DATA_WARN, 0, 0);
        result.status =
            built.status == KeyboardImageStatus::TooLarge ? ApplyResult::TooLarge : ApplyResult::BadSettings;
        return result;
    }
    m_Model.m_MacroSizes = built.bodySizes;
    // Runs cut at the keyboard's 8-byte blocks; the save on this keyboard.
    result.transfer = {std::move(built.image), built.end, kKeyboardRunBlock};
    return result;
}

ApplyResult KeyboardWriter::WriteAfterImage(FindDev&, hid::Handle) {
    m_Model.KeepWrittenMode();
    return ApplyResult::Written;
}

std::optional<IdentityAfterImage> KeyboardWriter::IdentityToWrite() const {
    // The ids written are the ones just read from this keyboard; without a
    // name there is nothing to write.
    constexpr IdentityRule kKeyboardIdentity{kKeyboardNameAddress, false, true, nullptr};
    return IdentityAfterImage{kKeyboardIdentity, m_Model.m_KBName, m_Model.m_Pid, m_Model.m_Vid,
                              m_IdentityRead};
}

void KeyboardApply::KeepWrittenMode() {
    m_ModeNibbles = {static_cast<std::uint8_t>(m_Mode & 0xFF), static_cast<std::uint8_t>(m_ModeExtra1 & 0xFF),
                     static_cast<std::uint8_t>(m_ModeExtra2 & 0xFF)};
    m_WrittenModes[m_DevDir.str()] = m_ModeNibbles;
}

ApplyResult KeyboardApply::ApplyAll(hid::Handle handle, ApplyProgressSink* sink) {
    KeyboardWriter writer(*this);
    const ApplyResult result = RunDeviceWrite(writer, m_FindDev, handle, ProgressTo(sink));
    // This object takes what the write left: the ids read, the colour and
    // macro sizes of the image, the mode carried over.
    *this = std::move(writer.Model());
    return result;
}
