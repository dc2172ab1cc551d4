// The controls that the key panel (in the mouse page) and the key-selection
// popup (a window of its own) have in common, found by name in a paint
// manager: the function pages, their lists and the colour options that mark
// a macro key. A control that the skin lacks is skipped.
#pragma once

#include <optional>

#include "mouse/MouseConfigData.h"
#include "platform/dui/UIlib.h"

namespace keypanel {

using DuiLib::CPaintManagerUI;

// A control of a class, by name; null when missing or of another class.
template <class T> T* Find(CPaintManagerUI* pm, const wchar_t* name, const wchar_t* interfaceName) {
    DuiLib::CControlUI* c = pm ? pm->FindControl(name) : nullptr;
    return c ? static_cast<T*>(c->GetInterface(interfaceName)) : nullptr;
}
DuiLib::CControlUI* Control(CPaintManagerUI* pm, const wchar_t* name);
DuiLib::COptionUI* Option(CPaintManagerUI* pm, const wchar_t* name);
DuiLib::CListUI* List(CPaintManagerUI* pm, const wchar_t* name);
DuiLib::CComboUI* Combo(CPaintManagerUI* pm, const wchar_t* name);
DuiLib::CEditUI* Edit(CPaintManagerUI* pm, const wchar_t* name);

void SetText(CPaintManagerUI* pm, const wchar_t* name, const DuiLib::CDuiString& text);
void SetVisible(CPaintManagerUI* pm, const wchar_t* name, bool visible);
void SetEnabled(CPaintManagerUI* pm, const wchar_t* name, bool enabled);
bool IsSelected(CPaintManagerUI* pm, const wchar_t* name);

// The page option at a position of the group "PopMouseKey" (skin order).
DuiLib::COptionUI* PageOptionAt(CPaintManagerUI* pm, int position);
// The position of the selected page option; -1 when none is selected.
int SelectedPage(CPaintManagerUI* pm);
// Selects the page option at a position (with or without its notification)
// and shows the same page of "MouseKey_switch".
void OpenPage(CPaintManagerUI* pm, int position, bool notify);

// Writes the key-name table's name of each function-list item's code as
// the item's text.
void NameFunctionItems(CPaintManagerUI* pm, const MouseConfigData& config);

// Selects, without notification, the item of the code's function list that
// carries the code in its name (nothing when the code has no list).
void SelectCodeItem(CPaintManagerUI* pm, int code);
// The code of the selected item of a page's function list; nothing when the
// page has no list or none of its items is selected.
std::optional<int> SelectedItemCode(CPaintManagerUI* pm, int position);

// The macro page's two drop lists and the rows the panel fills them with
// (one per macro group, one per macro of the chosen group). The rows are
// made at run time, so no layout file names them.
inline constexpr const wchar_t* kMacroGroupList = L"macrogrp_list_layout";
inline constexpr const wchar_t* kMacroList = L"macro_list_layout";
inline constexpr const wchar_t* kMacroGroupRow = L"mac_grp_list_items";
inline constexpr const wchar_t* kMacroRow = L"mac_list_items";
inline constexpr const wchar_t* kMacroListControls[] = {kMacroGroupList, kMacroList, kMacroGroupRow, kMacroRow};

// The seven colour options "<prefix>0" .. "<prefix>6" that mark a macro key.
inline constexpr int kMarkColours = 7;
// Selects the option numbered by index (nothing outside 0..6).
void SelectMarkColour(CPaintManagerUI* pm, const wchar_t* prefix, int index);
// Hides the options, or shows them in the colours of the lighting colour
// buttons "btn_MouseLed_ColVal0" .. 6 (background and selected background).
void ShowMarkColours(CPaintManagerUI* pm, const wchar_t* prefix, bool show);
// The left-button macro switch "opt_leftmacro" and its colour options
// "opt_leftmaccor0" .. 6 (layouts of register-image devices carry them).
inline constexpr const wchar_t* kLeftMacroOption = L"opt_leftmacro";
inline constexpr const wchar_t* kLeftMacroColour = L"opt_leftmaccor";
// Shows the switch as the key entry has it (with notification); with
// `toggle` and the switch visible the entry's LeftValEn is inverted. Then
// selects the entry's marking colour and shows the colours while the
// switch is on and the lighting follows the profile colours. True when
// LeftValEn changed. Nothing happens without the switch or the entry.
bool SyncLeftMacroSwitch(CPaintManagerUI* pm, MouseKeyRecord* entry, const MouseConfigData& config,
                         bool toggle);
// Selects the entry's marking colour and shows the colours while the
// switch is selected (hidden when the lighting does not follow profiles).
void ShowLeftMacroColours(CPaintManagerUI* pm, const MouseKeyRecord* entry, const MouseConfigData& config);

// The number in an option name after the prefix ("opt_gunmaccor3" gives 3);
// -1 when the name has no digit there.
int MarkColourNumber(const DuiLib::CDuiString& name, std::size_t prefixLength);

} // namespace keypanel
