/*
 * Install opens one connection shared by the layout and desktop services and a separate one each
 * for synthetic input, hotkeys and raw mouse. It builds every service, then installs those that
 * exist process-wide. The destructor uninstalls them in reverse order.
 */
#include "platform/win/x11/X11Services.h"

namespace win::x11 {
namespace {

// The process-wide layout service forwards to the shared X11 layout, which
// hotkeys and synthetic input use as well.
class SharedLayout : public KeyboardLayoutService {
public:
    // Ownership of the process-wide service is unique, so this wrapper holds a shared reference
    // and forwards each call. Every user then reaches the one layout object that hotkeys and
    // synthetic input also hold.
    explicit SharedLayout(std::shared_ptr<X11KeyboardLayout> layout) : m_layout(std::move(layout)) {}
    std::wstring KeyName(std::uint32_t scanCode) override { return m_layout->KeyName(scanCode); }
    std::uint32_t VirtualKeyFromScanCode(std::uint32_t scanCode) override {
        return m_layout->VirtualKeyFromScanCode(scanCode);
    }
    std::uint32_t ScanCodeFromVirtualKey(std::uint32_t vk) override {
        return m_layout->ScanCodeFromVirtualKey(vk);
    }
    std::uint32_t LayoutId() override { return m_layout->LayoutId(); }

private:
    std::shared_ptr<X11KeyboardLayout> m_layout;
};

} // namespace

std::unique_ptr<X11Services> X11Services::Install(const char* displayName) {
    auto main = X11Display::Open(displayName);
    if (!main)
        return nullptr;
    std::unique_ptr<X11Services> services(new X11Services());
    services->m_layout = std::make_shared<X11KeyboardLayout>(main);
    services->m_desktop = std::make_shared<X11Desktop>(main);
    services->m_input = X11SyntheticInput::Create(X11Display::Open(displayName), services->m_layout);
    if (auto hotkeyDisplay = X11Display::Open(displayName))
        services->m_hotkeys = std::make_shared<X11Hotkeys>(hotkeyDisplay, services->m_layout);
    services->m_rawMouse = X11RawMouse::Create(X11Display::Open(displayName));

    // Installed only after every service is built, so none is ever installed before the layout it
    // uses.
    SetKeyboardLayoutService(std::make_unique<SharedLayout>(services->m_layout));
    SetDesktopServices(services->m_desktop);
    if (services->m_input)
        SetSyntheticInputService(services->m_input);
    if (services->m_hotkeys)
        SetHotkeyService(services->m_hotkeys);
    if (services->m_rawMouse)
        SetRawMouseService(services->m_rawMouse);
    return services;
}

// Clears in reverse order of installation; the layout, which the other services use, goes last.
X11Services::~X11Services() {
    SetRawMouseService(nullptr);
    SetHotkeyService(nullptr);
    SetSyntheticInputService(nullptr);
    SetDesktopServices(nullptr);
    SetKeyboardLayoutService(nullptr);
}

} // namespace win::x11
