#include "macro/KeyCodes.h"

#include <string>

#include "platform/win/KeyboardLayout.h"
#include "platform/win/Text.h"

namespace {

// Keys whose character is never shown: their fixed name is clearer.
bool ShowsFixedNameOnly(std::uint32_t scanCode) {
    switch (scanCode) {
    case 0x01:
    case 0x0E:
    case 0x0F:
    case 0x1C:
    case 0x37:
    case 0x39:
    case 0x46:
    case 0x4A:
    case 0x4E:
    case 0xE037:
        return true;
    default:
        return false;
    }
}

} // namespace

DuiLib::CDuiString GetKeyDisplayName(std::uint32_t scanCode) {
    // The layout service names a key that produces a character by that one
    // character; longer names belong to keys without one.
    const std::wstring name = win::keyboardLayout().KeyName(scanCode);
    if (name.size() == 1 && name[0] >= 0x20 && name[0] != 0x7F && !ShowsFixedNameOnly(scanCode)) {
        const std::wstring upper = win::ToUpper(name);
        return DuiLib::CDuiString(upper.c_str());
    }
    return FixedKeyName(scanCode);
}
