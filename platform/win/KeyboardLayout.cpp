/*
 * Maps scan codes, virtual keys and key names through one fixed table for the US layout. A
 * process-wide registry holds the layout service in use and answers through an atomic pointer
 * without locking. Installed services are never freed, so references returned by keyboardLayout()
 * stay valid after a later install.
 */
#include "platform/win/KeyboardLayout.h"

#include "platform/win/Messages.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace win {
namespace {

// One row of the table: a scan code, with the 0xE000 part for extended keys, its virtual key and
// its display name.
struct KeyEntry {
    std::uint32_t scan;
    std::uint32_t vk;
    const wchar_t* name;
};

// Where a virtual key has several scan codes, the first entry is the one
// ScanCodeFromVirtualKey gives.
constexpr KeyEntry kUsKeys[] = {
    {0x01, VK_ESCAPE, L"Esc"},
    {0x02, '1', L"1"},
    {0x03, '2', L"2"},
    {0x04, '3', L"3"},
    {0x05, '4', L"4"},
    {0x06, '5', L"5"},
    {0x07, '6', L"6"},
    {0x08, '7', L"7"},
    {0x09, '8', L"8"},
    {0x0A, '9', L"9"},
    {0x0B, '0', L"0"},
    {0x0C, VK_OEM_MINUS, L"-"},
    {0x0D, VK_OEM_PLUS, L"="},
    {0x0E, VK_BACK, L"Backspace"},
    {0x0F, VK_TAB, L"Tab"},
    {0x10, 'Q', L"Q"},
    {0x11, 'W', L"W"},
    {0x12, 'E', L"E"},
    {0x13, 'R', L"R"},
    {0x14, 'T', L"T"},
    {0x15, 'Y', L"Y"},
    {0x16, 'U', L"U"},
    {0x17, 'I', L"I"},
    {0x18, 'O', L"O"},
    {0x19, 'P', L"P"},
    {0x1A, VK_OEM_4, L"["},
    {0x1B, VK_OEM_6, L"]"},
    {0x1C, VK_RETURN, L"Enter"},
    {0x1D, VK_LCONTROL, L"Ctrl"},
    {0x1E, 'A', L"A"},
    {0x1F, 'S', L"S"},
    {0x20, 'D', L"D"},
    {0x21, 'F', L"F"},
    {0x22, 'G', L"G"},
    {0x23, 'H', L"H"},
    {0x24, 'J', L"J"},
    {0x25, 'K', L"K"},
    {0x26, 'L', L"L"},
    {0x27, VK_OEM_1, L";"},
    {0x28, VK_OEM_7, L"'"},
    {0x29, VK_OEM_3, L"`"},
    {0x2A, VK_LSHIFT, L"Shift"},
    {0x2B, VK_OEM_5, L"\\"},
    {0x2C, 'Z', L"Z"},
    {0x2D, 'X', L"X"},
    {0x2E, 'C', L"C"},
    {0x2F, 'V', L"V"},
    {0x30, 'B', L"B"},
    {0x31, 'N', L"N"},
    {0x32, 'M', L"M"},
    {0x33, VK_OEM_COMMA, L","},
    {0x34, VK_OEM_PERIOD, L"."},
    {0x35, VK_OEM_2, L"/"},
    {0x36, VK_RSHIFT, L"Right Shift"},
    {0x37, VK_MULTIPLY, L"Num *"},
    {0x38, VK_LMENU, L"Alt"},
    {0x39, VK_SPACE, L"Space"},
    {0x3A, VK_CAPITAL, L"Caps Lock"},
    {0x3B, VK_F1, L"F1"},
    {0x3C, VK_F2, L"F2"},
    {0x3D, VK_F3, L"F3"},
    {0x3E, VK_F4, L"F4"},
    {0x3F, VK_F5, L"F5"},
    {0x40, VK_F6, L"F6"},
    {0x41, VK_F7, L"F7"},
    {0x42, VK_F8, L"F8"},
    {0x43, VK_F9, L"F9"},
    {0x44, VK_F10, L"F10"},
    {0x45, VK_PAUSE, L"Pause"},
    {0x46, VK_SCROLL, L"Scroll Lock"},
    {0x47, VK_NUMPAD7, L"Num 7"},
    {0x48, VK_NUMPAD8, L"Num 8"},
    {0x49, VK_NUMPAD9, L"Num 9"},
    {0x4A, VK_SUBTRACT, L"Num -"},
    {0x4B, VK_NUMPAD4, L"Num 4"},
    {0x4C, VK_NUMPAD5, L"Num 5"},
    {0x4D, VK_NUMPAD6, L"Num 6"},
    {0x4E, VK_ADD, L"Num +"},
    {0x4F, VK_NUMPAD1, L"Num 1"},
    {0x50, VK_NUMPAD2, L"Num 2"},
    {0x51, VK_NUMPAD3, L"Num 3"},
    {0x52, VK_NUMPAD0, L"Num 0"},
    {0x53, VK_DECIMAL, L"Num Del"},
    {0x56, VK_OEM_102, L"\\"},
    {0x57, VK_F11, L"F11"},
    {0x58, VK_F12, L"F12"},
    {0x64, VK_F13, L"F13"},
    {0x65, VK_F14, L"F14"},
    {0x66, VK_F15, L"F15"},
    {0x67, VK_F16, L"F16"},
    {0x68, VK_F17, L"F17"},
    {0x69, VK_F18, L"F18"},
    {0x6A, VK_F19, L"F19"},
    {0x6B, VK_F20, L"F20"},
    {0x6C, VK_F21, L"F21"},
    {0x6D, VK_F22, L"F22"},
    {0x6E, VK_F23, L"F23"},
    {0x76, VK_F24, L"F24"},
    {0x73, VK_ABNT_C1, L""},
    {0x7E, VK_ABNT_C2, L"Num ,"},
    {0xE010, VK_MEDIA_PREV_TRACK, L""},
    {0xE019, VK_MEDIA_NEXT_TRACK, L""},
    {0xE01C, VK_RETURN, L"Num Enter"},
    {0xE01D, VK_RCONTROL, L"Right Ctrl"},
    {0xE020, VK_VOLUME_MUTE, L""},
    {0xE021, VK_LAUNCH_APP2, L""},
    {0xE022, VK_MEDIA_PLAY_PAUSE, L""},
    {0xE024, VK_MEDIA_STOP, L""},
    {0xE02E, VK_VOLUME_DOWN, L""},
    {0xE030, VK_VOLUME_UP, L""},
    {0xE032, VK_BROWSER_HOME, L""},
    {0xE035, VK_DIVIDE, L"Num /"},
    {0xE036, VK_RSHIFT, L"Right Shift"},
    {0xE037, VK_SNAPSHOT, L"Prnt Scrn"},
    {0xE038, VK_RMENU, L"Right Alt"},
    {0xE045, VK_NUMLOCK, L"Num Lock"},
    {0xE046, VK_CANCEL, L"Break"},
    {0xE047, VK_HOME, L"Home"},
    {0xE048, VK_UP, L"Up"},
    {0xE049, VK_PRIOR, L"Page Up"},
    {0xE04B, VK_LEFT, L"Left"},
    {0xE04D, VK_RIGHT, L"Right"},
    {0xE04F, VK_END, L"End"},
    {0xE050, VK_DOWN, L"Down"},
    {0xE051, VK_NEXT, L"Page Down"},
    {0xE052, VK_INSERT, L"Insert"},
    {0xE053, VK_DELETE, L"Delete"},
    {0xE05B, VK_LWIN, L"Left Windows"},
    {0xE05C, VK_RWIN, L"Right Windows"},
    {0xE05D, VK_APPS, L"Application"},
    {0xE05F, VK_SLEEP, L""},
    {0xE065, VK_BROWSER_SEARCH, L""},
    {0xE066, VK_BROWSER_FAVORITES, L""},
    {0xE067, VK_BROWSER_REFRESH, L""},
    {0xE068, VK_BROWSER_STOP, L""},
    {0xE069, VK_BROWSER_FORWARD, L""},
    {0xE06A, VK_BROWSER_BACK, L""},
    {0xE06B, VK_LAUNCH_APP1, L""},
    {0xE06C, VK_LAUNCH_MAIL, L""},
    {0xE06D, VK_LAUNCH_MEDIA_SELECT, L""},
    {0x54, VK_SNAPSHOT, L"Sys Req"},
};

// Linear search that returns the first row with the scan code. Extended keys match only when the
// code includes the 0xE000 part.
const KeyEntry* FindScan(std::uint32_t scan) {
    for (const auto& e : kUsKeys)
        if (e.scan == scan)
            return &e;
    return nullptr;
}

// Installed services are kept until the process ends, so that references
// handed out earlier never dangle.
struct Registry {
    // Serializes installs only, since readers go through current.
    std::mutex lock;
    // Owns every service ever installed, including those no longer current.
    std::vector<std::unique_ptr<KeyboardLayoutService>> installed;
    // The default service, which lives as long as the registry.
    UsKeyboardLayout us;
    // Read with a plain atomic load, so keyboardLayout() takes no lock.
    std::atomic<KeyboardLayoutService*> current{&us};
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

// Unknown scan codes and rows with an empty name both give "".
std::wstring UsKeyboardLayout::KeyName(std::uint32_t scanCode) {
    const KeyEntry* e = FindScan(scanCode);
    return e ? e->name : L"";
}

// Unknown scan codes give 0.
std::uint32_t UsKeyboardLayout::VirtualKeyFromScanCode(std::uint32_t scanCode) {
    const KeyEntry* e = FindScan(scanCode);
    return e ? e->vk : 0;
}

// Side-neutral modifiers are looked up as their left-hand keys. Example: VK_SHIFT becomes
// VK_LSHIFT and finds the first row with that key.
std::uint32_t UsKeyboardLayout::ScanCodeFromVirtualKey(std::uint32_t vk) {
    switch (vk) {
    case VK_SHIFT:
        vk = VK_LSHIFT;
        break;
    case VK_CONTROL:
        vk = VK_LCONTROL;
        break;
    case VK_MENU:
        vk = VK_LMENU;
        break;
    default:
        break;
    }
    // 0 gives 0 without scanning the table.
    if (vk == 0)
        return 0;
    // The first matching row wins. So VK_SNAPSHOT gives 0xE037 and not 0x54, which is placed last,
    // and VK_RSHIFT gives 0x36 before 0xE036.
    for (const auto& e : kUsKeys)
        if (e.vk == vk)
            return e.scan;
    return 0;
}

KeyboardLayoutService& keyboardLayout() {
    // A reference to whichever service was current at the time of the call.
    return *registry().current.load();
}

void SetKeyboardLayoutService(std::unique_ptr<KeyboardLayoutService> service) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Null switches back to the built-in layout. Services installed earlier stay owned by the
    // registry.
    if (!service) {
        r.current.store(&r.us);
        return;
    }
    // The pointer is published before ownership moves into installed. Both happen under the lock,
    // and the object's address does not change when it moves.
    r.current.store(service.get());
    r.installed.push_back(std::move(service));
}

} // namespace win
