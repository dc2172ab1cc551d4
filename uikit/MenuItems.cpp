/*
 * Hides the named items of an open menu and then resizes it.
 */
#include "uikit/MenuItems.h"

#include <algorithm>

using namespace DuiLib;

void HideMenuItems(CMenuWnd& menu, std::initializer_list<std::wstring_view> names) {
    if (CMenuUI* items = menu.GetMenuUI())
        for (int i = 0; i < items->GetCount(); ++i) {
            CControlUI* item = items->GetItemAt(i);
            const CDuiString name = item->GetName();
            // Names must match exactly, case included. ResizeMenu still runs when the menu has no
            // item list.
            if (std::find(names.begin(), names.end(), std::wstring_view(name.str())) != names.end())
                item->SetVisible(false);
        }
    menu.ResizeMenu();
}
