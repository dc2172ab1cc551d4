// The keyboard-layout service: scan codes (set 1, 0xE000 added for
// extended keys, as the programs' tables use them), Windows virtual-key
// codes and key names. The process has one current service; the default is
// a fixed US-layout table that needs no display. A display host installs
// its own service with SetKeyboardLayoutService.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace win {

class KeyboardLayoutService {
public:
    virtual ~KeyboardLayoutService() = default;
    // The key's name as Windows gives it for the layout ("Esc", "A", "Num 7",
    // "Right Ctrl", ";"); "" for an unknown scan code.
    virtual std::wstring KeyName(std::uint32_t scanCode) = 0;
    // 0 for an unknown scan code. Modifiers come out side-specific
    // (VK_LSHIFT, VK_RCONTROL, ...) as a low-level keyboard hook sees them.
    virtual std::uint32_t VirtualKeyFromScanCode(std::uint32_t scanCode) = 0;
    // 0 for an unknown key; the generic VK_SHIFT, VK_CONTROL and VK_MENU give
    // the left key.
    virtual std::uint32_t ScanCodeFromVirtualKey(std::uint32_t vk) = 0;
    // Windows language id of the layout (0x0409 for US English).
    virtual std::uint32_t LayoutId() = 0;
};

// The fixed US table (also usable by other services as a fallback). Keypad
// keys map with Num Lock on (scan 0x47 is VK_NUMPAD7; Home is 0xE047).
// Pause is scan 0x45 and Num Lock 0xE045, as Windows reports them.
class UsKeyboardLayout : public KeyboardLayoutService {
public:
    std::wstring KeyName(std::uint32_t scanCode) override;
    std::uint32_t VirtualKeyFromScanCode(std::uint32_t scanCode) override;
    std::uint32_t ScanCodeFromVirtualKey(std::uint32_t vk) override;
    std::uint32_t LayoutId() override { return 0x0409; }
};

// The current service. A reference stays valid for the life of the process,
// also after another service has been installed.
KeyboardLayoutService& keyboardLayout();
// Installs a service; nullptr goes back to the US table.
void SetKeyboardLayoutService(std::unique_ptr<KeyboardLayoutService> service);

} // namespace win
