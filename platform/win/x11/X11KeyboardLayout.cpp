/*
 * Maps X keycodes to scan codes, virtual keys, key names and a language id for the current
 * keyboard layout. It reads the XKB key map, key names and state into tables under m_mutex. Reload
 * rebuilds them, taking m_mutex before the connection's lock. Lookups try the layout's character
 * keys first and otherwise fall back to m_us. Virtual key to keycode goes through the scan code:
 * VK → scan → keycode.
 */
#include "platform/win/x11/X11KeyboardLayout.h"

#include "platform/win/x11/X11ScanCodes.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <cwctype>
#include <string_view>
#include <vector>

namespace win::x11 {
namespace {

struct LayoutLanguage {
    std::string_view layout;
    std::uint32_t langId;
};

constexpr LayoutLanguage kLanguages[] = {
    {"us", 0x0409}, {"gb", 0x0809}, {"de", 0x0407}, {"fr", 0x040C},  {"es", 0x0C0A}, {"it", 0x0410},
    {"ru", 0x0419}, {"jp", 0x0411}, {"kr", 0x0412}, {"cn", 0x0804},  {"tw", 0x0404}, {"pt", 0x0816},
    {"br", 0x0416}, {"nl", 0x0413}, {"se", 0x041D}, {"no", 0x0414},  {"dk", 0x0406}, {"fi", 0x040B},
    {"pl", 0x0415}, {"cz", 0x0405}, {"hu", 0x040E}, {"tr", 0x041F},  {"ch", 0x0807}, {"be", 0x080C},
    {"ua", 0x0422}, {"gr", 0x0408}, {"il", 0x040D}, {"ara", 0x0401}, {"th", 0x041E}, {"vn", 0x042A},
};

// Only ASCII letters and digits get a virtual key; lower case goes to upper, so 'q' gives 'Q'. Any
// other character gives 0.
std::uint32_t VirtualKeyFromCharacter(wchar_t ch) {
    if (ch >= L'a' && ch <= L'z')
        return static_cast<std::uint32_t>(ch - L'a' + 'A');
    if (ch >= L'A' && ch <= L'Z')
        return static_cast<std::uint32_t>(ch);
    if (ch >= L'0' && ch <= L'9')
        return static_cast<std::uint32_t>(ch);
    return 0;
}

// The layouts of the rules names ("evdev", "pc105", "us,de", ...).
std::vector<std::string> RulesLayouts(Display* display) {
    std::vector<std::string> layouts;
    Atom rules = XInternAtom(display, "_XKB_RULES_NAMES", True);
    if (rules == None)
        return layouts;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), rules, 0, 1024, False, XA_STRING, &type,
                           &format, &count, &after, &data) != Success ||
        !data)
        return layouts;
    std::vector<std::string> fields;
    std::string field;
    for (unsigned long i = 0; i < count; ++i) {
        if (data[i] == 0) {
            fields.push_back(field);
            field.clear();
        } else {
            field += static_cast<char>(data[i]);
        }
    }
    XFree(data);
    if (fields.size() < 3)
        return layouts;
    std::string one;
    for (char c : fields[2] + ",") {
        if (c == ',') {
            layouts.push_back(one);
            one.clear();
        } else {
            one += c;
        }
    }
    return layouts;
}

} // namespace

std::uint32_t LanguageIdFromXkbLayout(const std::string& layout) {
    for (const auto& l : kLanguages)
        if (l.layout == layout)
            return l.langId;
    // A layout not in the table gets the id of the "us" entry.
    return 0x0409;
}

X11KeyboardLayout::X11KeyboardLayout(std::shared_ptr<X11Display> display) : m_display(std::move(display)) {
    Reload();
}

void X11KeyboardLayout::Reload() {
    std::lock_guard guard(m_mutex);
    LoadLocked();
}

void X11KeyboardLayout::LoadLocked() {
    // Tables are cleared first; if XkbGetMap fails they stay empty, while m_layoutId keeps its
    // previous value.
    m_scanOfKeycode.fill(0);
    m_keycodeOfScan.clear();
    m_charKeys.clear();
    auto displayLock = m_display->lock();
    Display* display = m_display->get();
    XkbDescPtr desc = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (!desc)
        return;
    XkbGetNames(display, XkbKeyNamesMask | XkbKeyAliasesMask, desc);
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    const int group = state.group;

    if (desc->names && desc->names->keys) {
        // Keycodes above 255 are skipped.
        for (int kc = desc->min_key_code; kc <= desc->max_key_code && kc < 256; ++kc) {
            // XKB key names sit in fixed-length fields that need not be NUL-terminated, hence
            // strnlen.
            const std::string name(desc->names->keys[kc].name,
                                   strnlen(desc->names->keys[kc].name, XkbKeyNameLength));
            std::uint32_t scan = ScanCodeFromXkbName(name);
            // A key the table knows only by an alias.
            for (int a = 0; scan == 0 && a < desc->names->num_key_aliases; ++a) {
                const XkbKeyAliasRec& alias = desc->names->key_aliases[a];
                if (std::string(alias.real, strnlen(alias.real, XkbKeyNameLength)) == name)
                    scan =
                        ScanCodeFromXkbName(std::string(alias.alias, strnlen(alias.alias, XkbKeyNameLength)));
            }
            if (scan == 0 || name.empty())
                continue;
            m_scanOfKeycode[static_cast<std::size_t>(kc)] = scan;
            m_keycodeOfScan.emplace(scan, static_cast<unsigned>(kc));
            if (!IsCharacterKey(scan))
                continue;
            const int groups = XkbKeyNumGroups(desc, kc);
            if (groups <= 0)
                continue;
            // A key with fewer groups than the active group index uses group 0. Level 0 is the
            // symbol with no modifiers.
            const int g = group < groups ? group : 0;
            const KeySym sym = XkbKeySymEntry(desc, kc, 0, g);
            const std::uint32_t code = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(sym));
            // Control characters and DEL carry no printable character, so such keys get no entry.
            if (code == 0 || code < 0x20 || code == 0x7F)
                continue;
            CharKey key;
            key.ch = static_cast<wchar_t>(code);
            key.vk = VirtualKeyFromCharacter(key.ch);
            m_charKeys[scan] = key;
        }
    }
    const auto layouts = RulesLayouts(display);
    m_layoutId = 0x0409;
    if (!layouts.empty())
        m_layoutId = LanguageIdFromXkbLayout(layouts[group < static_cast<int>(layouts.size()) ? group : 0]);
    XkbFreeKeyboard(desc, 0, True);
}

std::wstring X11KeyboardLayout::KeyName(std::uint32_t scanCode) {
    {
        std::lock_guard guard(m_mutex);
        auto it = m_charKeys.find(scanCode);
        if (it != m_charKeys.end())
            return std::wstring(1, static_cast<wchar_t>(std::towupper(it->second.ch)));
    }
    return m_us.KeyName(scanCode);
}

std::uint32_t X11KeyboardLayout::VirtualKeyFromScanCode(std::uint32_t scanCode) {
    {
        std::lock_guard guard(m_mutex);
        auto it = m_charKeys.find(scanCode);
        // A character key with no virtual key (vk 0) falls through to m_us.
        if (it != m_charKeys.end() && it->second.vk != 0)
            return it->second.vk;
    }
    return m_us.VirtualKeyFromScanCode(scanCode);
}

std::uint32_t X11KeyboardLayout::ScanCodeFromVirtualKey(std::uint32_t vk) {
    {
        std::lock_guard guard(m_mutex);
        // Linear search: the first scan code, in key order, whose character maps to vk wins.
        for (const auto& [scan, key] : m_charKeys)
            if (key.vk == vk)
                return scan;
        // A letter or digit the layout puts elsewhere is not at its US place.
        const bool alnum = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
        if (alnum && !m_charKeys.empty()) {
            const std::uint32_t usScan = m_us.ScanCodeFromVirtualKey(vk);
            auto it = m_charKeys.find(usScan);
            // For example, on a layout whose key at the US 'Q' place yields a non-Latin letter (vk
            // 0), vk 'Q' gives 0 instead of that key's scan code.
            if (it != m_charKeys.end() && it->second.vk != vk)
                return 0;
        }
    }
    return m_us.ScanCodeFromVirtualKey(vk);
}

std::uint32_t X11KeyboardLayout::LayoutId() {
    std::lock_guard guard(m_mutex);
    return m_layoutId;
}

std::uint32_t X11KeyboardLayout::ScanCodeFromKeycode(unsigned keycode) {
    std::lock_guard guard(m_mutex);
    // Keycodes outside the table give 0.
    return keycode < m_scanOfKeycode.size() ? m_scanOfKeycode[keycode] : 0;
}

std::uint32_t X11KeyboardLayout::VirtualKeyFromKeycode(unsigned keycode) {
    const std::uint32_t scan = ScanCodeFromKeycode(keycode);
    // Takes m_mutex twice in turn, never nested.
    return scan ? VirtualKeyFromScanCode(scan) : 0;
}

unsigned X11KeyboardLayout::KeycodeFromScanCode(std::uint32_t scanCode) {
    std::lock_guard guard(m_mutex);
    auto it = m_keycodeOfScan.find(scanCode);
    return it == m_keycodeOfScan.end() ? 0 : it->second;
}

unsigned X11KeyboardLayout::KeycodeFromVirtualKey(std::uint32_t vk) {
    const std::uint32_t scan = ScanCodeFromVirtualKey(vk);
    // 0 when either step finds no key; Grab treats that as a failed registration.
    return scan ? KeycodeFromScanCode(scan) : 0;
}

} // namespace win::x11
