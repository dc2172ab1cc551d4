// The physical keys: XKB key names (the positions the server's keymap names,
// "AC01" for the key right of Caps Lock) against the scan codes of the
// programs' tables (set 1, 0xE000 added for extended keys). Pure tables, no
// display needed.
#pragma once

#include <cstdint>
#include <string_view>

namespace win::x11 {

// 0 for a name the table does not know. Names are up to four characters.
std::uint32_t ScanCodeFromXkbName(std::string_view name);
// "" for a scan code without a key name.
std::string_view XkbNameFromScanCode(std::uint32_t scanCode);
// True for the keys whose name and virtual key follow the character the
// layout puts on them (letters, digits, punctuation); the others keep their
// fixed names ("Esc", "Num 7", ...).
bool IsCharacterKey(std::uint32_t scanCode);

} // namespace win::x11
