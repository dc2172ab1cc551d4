/*
 * Keeps a key capture installed for the object's lifetime. The constructor registers Forward bound
 * to the target window and keeps the returned id, which the destructor passes back to remove the
 * capture.
 */
#include "mouse/ui/ComboKeyCapture.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "uikit/BrislingMessages.h"

namespace {
constexpr std::uint32_t kAltGrExtraCtrl = 0x21D;
} // namespace

ComboKeyCapture::ComboKeyCapture(win::HWND target)
    : m_id(win::AddKeyCapture([target](const win::KeyEvent& event) { return Forward(target, event); })) {}

ComboKeyCapture::~ComboKeyCapture() {
    win::RemoveKeyCapture(m_id);
}

bool ComboKeyCapture::Forward(win::HWND target, const win::KeyEvent& event) {
    // This system key-down is dropped without posting anything.
    if (event.message == win::WM_SYSKEYDOWN && event.scanCode == kAltGrExtraCtrl)
        return true;
    win::UINT message = 0;
    if (event.message == win::WM_KEYDOWN || event.message == win::WM_SYSKEYDOWN)
        message = brisling::WM_HOOK_KEYDOWN;
    else if (event.message == win::WM_KEYUP || event.message == win::WM_SYSKEYUP)
        message = brisling::WM_HOOK_KEYUP;
    if (message != 0) {
        // For an extended key, the low byte is kept and 0xE000 is added: scan code 0x1D gives
        // 0xE01D.
        const std::uint32_t scan = event.extended ? 0xE000 + (event.scanCode & 0xFF) : event.scanCode;
        win::PostMessage(target, message, event.vk, static_cast<win::LPARAM>(scan));
    }
    // True for every event, including messages that are neither key-down nor key-up and are
    // therefore not posted.
    return true;
}
