/*
 * Opens the "More" menu under a button and moves it above the button when it would pass the main
 * window's bottom edge.
 */
#include "uikit/MoreMenu.h"

#include "platform/win/Window.h"

using namespace DuiLib;

CMenuWnd* OpenMoreMenu(CPaintManagerUI* pm, HWND mainWnd, CControlUI* button) {
    if (!button)
        return nullptr;
    // The button's rectangle is in the main window's client coordinates, so each corner is turned
    // into screen coordinates.
    const RECT rc = button->GetPos();
    POINT below{rc.left, rc.bottom};
    win::ClientToScreen(mainWnd, &below);
    auto* menu = new CMenuWnd;
    // A menu that cannot be made deletes itself.
    if (!menu->Init(nullptr, L"mouse_exmenu.xml", below, pm, nullptr, eMenuAlignment_Left | eMenuAlignment_Top))
        return nullptr;
    // The menu is sized first so that its window rectangle holds its final height for the check
    // below.
    menu->ResizeMenu();
    RECT placed{};
    RECT main{};
    // If either rectangle cannot be read, the menu stays below the button.
    if (win::GetWindowRect(menu->GetHWND(), &placed) && win::GetWindowRect(mainWnd, &main) &&
        placed.bottom > main.bottom) {
        POINT above{rc.left, rc.top};
        win::ClientToScreen(mainWnd, &above);
        menu->MoveMenu(above, eMenuAlignment_Left | eMenuAlignment_Bottom);
    }
    return menu;
}
