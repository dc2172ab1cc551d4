// The function pages of the key-assignment panel and of the key-selection
// popup: which page of the option group "PopMouseKey" (and of the tab layout
// "MouseKey_switch") a button's function code belongs to, which list holds
// the choice, and the code a list item carries in its name.
#pragma once

#include "platform/dui/string/CDuiString.h"

namespace keypages {

inline constexpr const wchar_t* kPageGroup = L"PopMouseKey";
inline constexpr const wchar_t* kPageSwitch = L"MouseKey_switch";

// Function codes with a meaning of their own on the panel.
inline constexpr int kLeftClickCode = 1;
inline constexpr int kMacroCode = 50;
inline constexpr int kComboCode = 100;
inline constexpr int kFirstGunCode = 150; // 150 + n: gun macro n

// Page positions in the option group, in skin order.
enum KeyPage : int {
    kMousePage = 0,
    kShortCutPage = 1,
    kMacroPage = 2,
    kMediaPage = 3,
    kDpiPage = 4,
    kModePage = 5,
    kLedPage = 6,
    kExtraPage = 7, // "opt_MouseKey_Keyboard" or "opt_MouseKey_Gun", one per skin
};
inline constexpr int kPageCount = 8;

// The function list of a position (null for the macro page and position 7).
const wchar_t* PageList(int position);

// The page a function code opens: 7, 40..47 shortcut; 50 macro; 29..39
// media; 6, 11, 12 DPI; 23..26 profile mode; 16, 21 lighting; 100 and
// 150 and up position 7; every other code the mouse page.
int PageOfCode(int code);

// The code of a function-list item named with a nine-character prefix and
// the code: the digits from the tenth character up to the first "_" or the
// end ("MouseKey_6_" and "MouseKey_6" give 6, "MouseKey_100_x" 100); -1 when
// there are no digits there.
int ItemCode(const DuiLib::CDuiString& itemName);

} // namespace keypages
