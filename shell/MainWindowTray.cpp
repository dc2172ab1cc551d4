// Both main windows: the way to the tray (or the taskbar) and back.
#include "platform/win/Window.h"
#include "shell/MainWindowBase.h"

using namespace DuiLib;

void MainWindowBase::HideToTray() {
    // Without a notification area the hidden window could be reached again
    // only by a second start: it is minimised instead and keeps running.
    if (!CTrayIcon::Available()) {
        Minimise();
        return;
    }
    m_bHidden = true;
    win::ShowWindow(m_hWnd, win::SW_HIDE);
}

void MainWindowBase::Minimise() {
    if (m_TrayRules.keepRectOnMinimise)
        win::GetWindowRect(m_hWnd, &m_rcMinimised);
    SendMessage(win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
}

void MainWindowBase::RestoreWindow() {
    m_bHidden = false;
    BeforeRestore();
    SendMessage(win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
    if (m_TrayRules.showAfterRestore)
        win::ShowWindow(m_hWnd, win::SW_SHOW);
    win::InvalidateRect(m_hWnd, nullptr, true);
}
