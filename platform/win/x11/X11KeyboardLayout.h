// The keyboard-layout service on an X server: X11 keycodes to scan codes by
// the XKB key names of the server's keymap, virtual keys and key names of
// the character keys from the current layout group (the fixed keys keep the
// US table's names), and the layout's Windows language id from the XKB
// rules names.
#pragma once

#include "platform/win/KeyboardLayout.h"
#include "platform/win/x11/X11Display.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace win::x11 {

class X11KeyboardLayout : public KeyboardLayoutService {
public:
    explicit X11KeyboardLayout(std::shared_ptr<X11Display> display);

    std::wstring KeyName(std::uint32_t scanCode) override;
    std::uint32_t VirtualKeyFromScanCode(std::uint32_t scanCode) override;
    std::uint32_t ScanCodeFromVirtualKey(std::uint32_t vk) override;
    std::uint32_t LayoutId() override;

    // 0 for a keycode without a known key.
    std::uint32_t ScanCodeFromKeycode(unsigned keycode);
    std::uint32_t VirtualKeyFromKeycode(unsigned keycode);
    // 0 when the keymap has no key at that position.
    unsigned KeycodeFromScanCode(std::uint32_t scanCode);
    unsigned KeycodeFromVirtualKey(std::uint32_t vk);

    // Reads the keymap and the current group again (after a layout change).
    void Reload();

private:
    struct CharKey {
        std::uint32_t vk = 0;
        wchar_t ch = 0;
    };
    void LoadLocked();

    std::shared_ptr<X11Display> m_display;
    std::mutex m_mutex;
    std::array<std::uint32_t, 256> m_scanOfKeycode{};
    std::map<std::uint32_t, unsigned> m_keycodeOfScan;
    std::map<std::uint32_t, CharKey> m_charKeys; // by scan code
    std::uint32_t m_layoutId = 0x0409;
    UsKeyboardLayout m_us;
};

// The Windows language id of an XKB layout name ("us", "de", "gb", ...);
// 0x0409 for names it does not know.
std::uint32_t LanguageIdFromXkbLayout(const std::string& layout);

} // namespace win::x11
