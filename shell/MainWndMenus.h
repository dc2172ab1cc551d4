// What both main windows do alike with menus, the caption and built
// notifications: the tray icon's menu, the menu of an empty macro group
// tree, the drag band of the caption, and the notification records the
// windows make for pages themselves.
#pragma once

#include "platform/dui/UIlib.h"
#include "uikit/PopPush.h"

// Closes `open` when it is still shown and opens "tray_menu.xml" at the
// cursor, lifted above the taskbar; the new menu, or null when it could not
// be made.
DuiLib::CMenuWnd* OpenTrayMenu(DuiLib::CMenuWnd* open, DuiLib::CPaintManagerUI& pm);

// A right click in the macro group tree while the macro tab is selected and
// the tree holds no group: "marco_group_menu.xml" at the cursor offering
// only what makes sense without a group. `pt` is in client coordinates.
void OpenEmptyGroupMenu(DuiLib::CPaintManagerUI& pm, DuiLib::POINT pt);

DuiLib::TNotifyUI MakeNotify(const wchar_t* type, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                             DuiLib::CControlUI* sender = nullptr);

// Whether a WM_NCHITTEST point (screen coordinates in lParam) lies in the
// caption band; `under` receives the control there. Over a static part of
// the skin the window is dragged.
bool IsInCaptionBand(DuiLib::HWND hwnd, DuiLib::CPaintManagerUI& pm, DuiLib::LPARAM lParam,
                     DuiLib::CControlUI** under);

// The end of a main window's own popups: the tray menu (when it is still
// shown) and the DPI notification window close, the tray icon goes.
void CloseShellPopups(DuiLib::CMenuWnd*& trayMenu, PopPushSlot& popPush, DuiLib::CTrayIcon& tray);
