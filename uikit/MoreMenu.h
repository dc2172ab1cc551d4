// The "More" menu of a device page ("mouse_exmenu.xml": import, export,
// reset), opened under the page's button.
#pragma once

#include "platform/dui/UIlib.h"

// Opens the menu with its top-left at the button's left-bottom corner; a
// menu that would reach below the main window's bottom edge (the button
// sits on the page's bottom row) opens above the button instead, its
// bottom-left at the button's top-left. The menu sends its items to `pm`
// and deletes itself when it closes; null when it could not be made.
DuiLib::CMenuWnd* OpenMoreMenu(DuiLib::CPaintManagerUI* pm, DuiLib::HWND mainWnd, DuiLib::CControlUI* button);
