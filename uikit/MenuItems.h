// Items of an open page menu that one program does not offer: hidden by
// name, the menu then sized to the items left.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/dui/UIlib.h"

// Hides the menu's items of those names (names it does not hold are
// passed over) and fits the menu's window to what is still shown.
void HideMenuItems(DuiLib::CMenuWnd& menu, std::initializer_list<std::wstring_view> names);
