/*
 * Helpers shared by both main windows for their popups, caption hit testing and page
 * notifications. The tray menu is the only menu whose pointer leaves this file: OpenTrayMenu
 * returns it, and the caller hands it back to OpenTrayMenu or CloseShellPopups, which destroy its
 * window only while CMenuWnd::IsMenuAlive still reports it. The empty-group menu is created,
 * trimmed and left to itself. IsInCaptionBand turns a screen point into a client point and checks
 * it against the caption rectangle.
 */
#include "shell/MainWndMenus.h"

#include "core/Edition.h"
#include "platform/win/Window.h"

#include <cstddef>
#include <span>

using namespace DuiLib;

namespace {

// Both menus pass the same alignment value to Init, so they open the same way relative to their
// point.
constexpr DWORD kMenuAlignment = 6;
// Pixels taken off the cursor's y. For example, a click at y = 1050 opens the tray menu at y =
// 1000.
constexpr int kTrayMenuLift = 50;

} // namespace

CMenuWnd* OpenTrayMenu(CMenuWnd* open, CPaintManagerUI& pm) {
    // A pointer to a menu that has already closed is only tested here. Its window is not
    // destroyed.
    if (open && CMenuWnd::IsMenuAlive(open))
        win::DestroyWindow(open->GetHWND());
    auto* menu = new CMenuWnd;
    POINT pt{};
    win::GetCursorPos(&pt);
    pt.y -= kTrayMenuLift;
    if (!menu->Init(nullptr, L"tray_menu.xml", pt, &pm, nullptr, kMenuAlignment))
        return nullptr; // a menu that cannot be made deletes itself
    menu->ResizeMenu();
    return menu;
}

void OpenEmptyGroupMenu(CPaintManagerUI& pm, POINT pt) {
    auto* macroTab = static_cast<COptionUI*>(pm.FindControl(L"btn_Mac"));
    auto* tree = static_cast<CContainerUI*>(pm.FindControl(L"tre_Macro_GroupDisplay"));
    // Any failed condition opens nothing. For example, a right click on the tree while the device
    // tab is selected opens nothing, and so does one on a tree that already holds a group. `pt`
    // and GetPos are both client coordinates.
    if (!macroTab || !macroTab->IsSelected() || !tree || !win::PtInRect(tree->GetPos(), pt) ||
        tree->GetCount() > 0)
        return;
    POINT screen{};
    // The menu opens at the cursor in screen coordinates. `pt` is in client coordinates and serves
    // only for the hit test.
    win::GetCursorPos(&screen);
    auto* menu = new CMenuWnd;
    if (!menu->Init(nullptr, L"marco_group_menu.xml", screen, &pm, nullptr, kMenuAlignment))
        return;
    // Nothing that needs a group stays: the imports and the reset. Wrenfold
    // has no password-protected files, so it also hides the protected
    // export and import.
    static constexpr int kHiddenBrisling[] = {0, 1, 3, 4};
    static constexpr int kHiddenWrenfold[] = {0, 1, 3, 4, 5};
    // The indices are item positions in the loaded XML menu, so reordering that file changes which
    // items are hidden.
    const std::span<const int> hidden =
        IsWrenfold() ? std::span<const int>(kHiddenWrenfold) : std::span<const int>(kHiddenBrisling);
    // A missing menu UI or item index is skipped, so a shorter menu hides only the items it has.
    if (CMenuUI* items = menu->GetMenuUI())
        for (const int index : hidden)
            if (CControlUI* item = items->GetItemAt(index))
                item->SetVisible(false);
    menu->ResizeMenu();
}

// Only the type, the sender and the two parameters are set. Every other member keeps TNotifyUI's
// default.
TNotifyUI MakeNotify(const wchar_t* type, WPARAM wParam, LPARAM lParam, CControlUI* sender) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = sender;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return msg;
}

bool IsInCaptionBand(HWND hwnd, CPaintManagerUI& pm, LPARAM lParam, CControlUI** under) {
    POINT pt{win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
    win::ScreenToClient(hwnd, &pt);
    RECT client{};
    win::GetClientRect(hwnd, &client);
    const RECT caption = pm.GetCaptionRect();
    // A caption bottom of -1 stretches the band to the client's bottom. For example, a caption of
    // {0, 0, 0, -1} in a client 600 high accepts every y from 0 to 599.
    const int bottom = caption.bottom == -1 ? client.bottom : caption.bottom;
    *under = pm.FindControl(pt);
    // The left and right limits come from the client rectangle, not from the caption. `under` is
    // filled even when the point lies outside the band.
    return pt.x >= client.left && pt.x < client.right && pt.y >= caption.top && pt.y < bottom;
}

void CloseShellPopups(CMenuWnd*& trayMenu, PopPushSlot& popPush, CTrayIcon& tray) {
    if (trayMenu && CMenuWnd::IsMenuAlive(trayMenu))
        win::DestroyWindow(trayMenu->GetHWND());
    // The pointer is cleared whether or not the menu was alive, so the next OpenTrayMenu receives
    // null.
    trayMenu = nullptr;
    if (CPopPush* push = popPush.Peek())
        win::DestroyWindow(push->GetHWND());
    tray.DeleteTrayIcon();
}
